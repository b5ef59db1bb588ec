/*
 * Checks the exact text that the report writers produce, from single fields and dates up to the
 * report, user and expense sections, and the cleaning of a title for use as a file name. Most
 * tests hand a callback to Written, which opens a fresh file, runs the callback, closes the file
 * and returns its raw bytes. That file lies in a folder created by support::Prefix, so a Prefix
 * must be alive before Written runs. The writers replace characters in the caller's own strings,
 * so some tests compare the objects afterwards as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/registry.h"
#include "receiver/core/app_exception.h"
#include "receiver/core/expense_item.h"
#include "receiver/core/expense_report.h"
#include "receiver/core/report_file.h"
#include "receiver/core/user_info.h"
#include "report_test_support.h"

namespace {

using support::Written;

TEST(WriteField, EncodesKeyLinesAndFields) {
  support::Prefix prefix;
  struct Case {
    const char* name;
    const char* key;
    std::optional<std::string> value;
    const char* terminator;
    bool quote;
    std::string expected;
  } cases[] = {
      {"quoted key line", "Purpose", "Sales", "\n", true, "Purpose, \"Sales\"\r\n"},
      {"absent value keeps key, comma and space", "Location", std::nullopt, "\n", true, "Location, \r\n"},
      {"empty text gives two quotes", "<Future:>", "", "\n", true, "<Future:>, \"\"\r\n"},
      {"quote and line feed replaced, carriage return and comma kept", "Location", "Joe's \"Bar\"\nMain St,\r 5", "\n",
       true, "Location, \"Joe's 'Bar';Main St,\r 5\"\r\n"},
      {"unquoted values are replaced too", "K", "a\nb", "\n", false, "K, a;b\r\n"},
      {"expense field", nullptr, "x", ", ", true, "\"x\", "},
      {"no terminator", nullptr, "1", "", false, "1"},
      {"nothing at all", nullptr, std::nullopt, ", ", false, ", "},
  };
  // The reference is not const because WriteField replaces characters in the text it is given. An
  // absent value goes in as a null pointer, which differs from empty text: the first writes no
  // value, the second two quotes.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(
        Written([&](CReportFile* f) { WriteField(f, c.key, c.value ? &*c.value : nullptr, c.terminator, c.quote); }),
        c.expected);
  }
}

TEST(WriteField, ReplacesInTheCallersTextAndCutsQuotedValuesAt1021) {
  support::Prefix prefix;
  std::string value = "say \"hi\"\nbye";
  Written([&](CReportFile* f) { WriteField(f, "K", &value, "\n", true); });
  EXPECT_EQ(value, "say 'hi';bye");

  // Index 1020 holds the 1021st character, so substr(0, 1021) ends with the X. A limit one too low
  // would lose the X, one too high would let the Y through.
  std::string longText(1500, 'd');
  longText[1020] = 'X';  // the last character kept
  longText[1021] = 'Y';  // the first one cut
  std::string quoted = Written([&](CReportFile* f) {
    std::string copy = longText;
    WriteField(f, nullptr, &copy, ", ", true);
  });
  EXPECT_EQ(quoted, "\"" + longText.substr(0, 1021) + "\", ");
  std::string unquoted = Written([&](CReportFile* f) {
    std::string copy = longText;
    WriteField(f, nullptr, &copy, "", false);
  });
  EXPECT_EQ(unquoted, longText);

  WriteField(nullptr, "K", &value, "\n", true);  // no file: nothing happens
}

TEST(ReportFileOutput, EveryLineFeedBecomesCarriageReturnLineFeed) {
  support::Prefix prefix;
  // The translation does not look at what precedes a line feed, so text that already has "\r\n"
  // comes out as "\r\r\n". Code that writes lines has to end them with "\n" alone.
  EXPECT_EQ(Written([](CReportFile* f) { f->Write("a\nb\r\nc\n\n"); }), "a\r\nb\r\r\nc\r\n\r\n");
}

TEST(ReportFileOutput, OpeningInAMissingFolderThrowsTheFileException) {
  support::Prefix prefix;
  try {
    CReportFile file("C:\\Missing\\x.txt");
    ADD_FAILURE() << "opened";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("C:\\Missing\\x.txt"), std::string::npos);
  }
}

TEST(FormatDateField, ShortDateSpaceTimeBetweenHashes) {
  support::Prefix prefix;
  const std::int32_t when = support::Local(2000, 7, 11, 20, 37, 17);
  EXPECT_EQ(FormatDateField(when, plat::RegionalSettings{}), "#7/11/00 8:37:17 PM#");

  plat::RegionalSettings dayFirst;
  dayFirst.shortDate = "dd/MM/yyyy";
  dayFirst.timeFormat = "HH:mm:ss";
  EXPECT_EQ(FormatDateField(when, dayFirst), "#11/07/2000 20:37:17#");

  // Zero and negative times count as no date and give empty text, without the hashes.
  EXPECT_EQ(FormatDateField(0, {}), "");
  EXPECT_EQ(FormatDateField(-1, {}), "");
}

TEST(FormatDateField, ReportFileUsesTheRegistrysRegionalSettings) {
  support::Prefix prefix;
  ASSERT_TRUE(plat::RegSetString(plat::RegRoot::CurrentUser, "Control Panel\\International", "sShortDate", "d.M.yyyy"));
  const std::int32_t when = support::Local(2000, 7, 11, 20, 37, 17);
  const std::string path = std::string(support::kWorkFolder) + "\\r.txt";
  {
    // Opened directly and not through Written, which passes default regional settings and would
    // leave the registry out.
    CReportFile file(path);
    WriteDateField(&file, "EarliestDate", when, "\n");
    WriteDateField(&file, "LatestDate", 0, "\n");
    file.Close();
  }
  EXPECT_EQ(prefix.Read(path), "EarliestDate, #11.7.2000 8:37:17 PM#\r\nLatestDate, \r\n");
}

// The title is cut to 63 characters first and cleaned afterwards, so the result can be shorter: a
// slash, 62 x and yyy make 66 characters, the cut leaves the slash and the x, and cleaning takes
// the slash. Dots and spaces are dropped at the front but not at the end, and 0x7f stays although
// lower control characters go.
TEST(GetTitleForFile, CleansAndCutsTheTitle) {
  const std::string seventy(70, 't');
  struct Case {
    Text title;
    std::string expected;
  } cases[] = {
      {std::nullopt, "No title"},
      {"Trip: NY/Boston", "Trip NYBoston"},
      {"a/b\\c:d*e?f\"g<h>i|j", "abcdefghij"},
      {"Trip\nNY\r\tBoston\x01\x1f\x7f", "TripNYBoston\x7f"},
      {"\n\n", "No title"},
      // Nothing left, or only what names no visible file: a visible name.
      {"", "No title"},
      {"/\\:*?\"<>|", "No title"},
      {".", "No title"},
      {"..", "No title"},
      {"...", "No title"},
      {"   ", "No title"},
      {" . /.", "No title"},
      {".hidden", "hidden"},
      {" .. Trip .", "Trip ."},
      {seventy, std::string(63, 't')},
      // Cut first, then cleaned: 62 characters remain.
      {"/" + std::string(62, 'x') + "yyy", std::string(62, 'x')},
  };
  for (const Case& c : cases) {
    CExpenseReport report;
    report.Title = c.title;
    EXPECT_EQ(report.GetTitleForFile(), c.expected) << c.title.value_or("(none)");
  }
}

TEST(ReportSection, WritesFourteenKeyLines) {
  support::Prefix prefix;
  CExpenseReport report;
  report.Type = 5;
  report.Advances = 12.5;
  report.Location = "Bo\"ston\n";
  report.Submitted = 2;
  report.Reimbursed = -1;
  report.NumberSelected = 3;
  report.EarliestDate = support::Local(2000, 7, 11, 20, 37, 17);
  report.Expenses = 4;
  EXPECT_EQ(Written([&](CReportFile* f) { report.WriteToFile(f); }),
            "FmtVersionNum, 3\r\n"
            "ReportType, \"Invalid\"\r\n"
            "CashAdvance, 12.500000\r\n"
            "Location, \"Bo'ston;\"\r\n"
            "Purpose, \r\n"
            "Submitted, 2\r\n"
            "Reimbursed, -1\r\n"
            "NumSelected, 3\r\n"
            "EarliestDate, #7/11/00 8:37:17 PM#\r\n"
            "LatestDate, \r\n"
            "<futureData1>, Null\r\n"
            "<futureData2>, Null\r\n"
            "<futureData3>, Null\r\n"
            "TotalExpenses, 4\r\n");
  EXPECT_EQ(*report.Location, "Bo'ston;");  // replaced in the object itself
  report.WriteToFile(nullptr);
}

TEST(ReportFileOutput, WithoutAFileNothingIsWrittenOrReplaced) {
  // The text holds a line feed and quotes, which a real write would replace. Finding it unchanged
  // shows that a null file is noticed before any replacement.
  std::string value = "a\n\"b\"";
  WriteField(nullptr, "K", &value, "\n", true);
  CExpenseReport report;
  report.Location = value;
  report.WriteToFile(nullptr);
  CUserInfo user;
  user.Name = value;
  user.WriteToFile(nullptr);
  CExpenseItem item;
  item.Cat = 99;  // would throw if the line were written
  item.Des = value;
  EXPECT_NO_THROW(item.WriteToFile(nullptr, nullptr));
  EXPECT_EQ(value, "a\n\"b\"");
  EXPECT_EQ(report.Location, value);
  EXPECT_EQ(user.Name, value);
  EXPECT_EQ(item.Des, value);
}

// A user with two built-in categories, one custom category and two currencies. HomeCountryIndex -1
// selects the USD entry by its Index, not by its place in the table, where it comes second.
CUserInfo SmallUser() {
  CUserInfo user;
  user.Name = "Pat";
  user.Company = "";
  user.DistanceMultiplier = 0.0;
  user.ReimbursementRate = 0.325;
  user.HomeCountryIndex = -1;
  // The names given here are not written. The position picks the name from the built-in table, so
  // entry 0 comes out as Breakfast and entry 1 as Car Repair.
  user.Categories = {{"ignored", " "}, {std::nullopt, "n\"1"}};
  user.MiscCategories = {{"Gym\nFees", 1, " ", 1.0}};
  CCurrencyEntry usd{-1, "USD", "$", " ", 1.0};
  CCurrencyEntry eur{2, "Euro", std::nullopt, " ", 0.9};
  user.Currencies = {eur, usd};
  return user;
}

TEST(UserSection, WritesKeyLinesTablesAndPlaceholder) {
  support::Prefix prefix;
  CUserInfo user = SmallUser();
  // NumCategories covers both lists, 2 built-in plus 1 custom, and the numbering runs on from one
  // to the other. The Euro entry's absent prefix is written as two quotes, unlike an absent value
  // on a key line, which leaves nothing after the comma and space.
  EXPECT_EQ(Written([&](CReportFile* f) { user.WriteToFile(f); }),
            "Name, \"Pat\"\r\n"
            "Comp, \"\"\r\n"
            "Dept, \r\n"
            "Addr, \r\n"
            "City, \r\n"
            "Region, \r\n"
            "PostalCode, \r\n"
            "CompPhone, \r\n"
            "DirPhone, \r\n"
            "EmpID, \r\n"
            "MailStop, \r\n"
            "Email, \r\n"
            "Division, \r\n"
            "<Future:>, \"\"\r\n"
            "<Future:>, \"\"\r\n"
            "<Future:>, \"\"\r\n"
            "<Future:>, \"\"\r\n"
            "DistanceMultiplier, 0.000000\r\n"
            "DistanceLabel, \r\n"
            "DistanceLabelShort, \r\n"
            "CityLabel, \r\n"
            "RegionLabel, \r\n"
            "PostalCodeLabel, \r\n"
            "MileageRate, 0.325000\r\n"
            // Index -1 widened with its sign matches HomeCountryIndex -1.
            "HomeCurrency, \"USD\"\r\n"
            "ClassifyBy, \r\n"
            "NumCategories, 3\r\n"
            // Built-in names come from the 20-name table; table texts are
            // written as they stand, line feed and quote included.
            "0, \"Breakfast\", \" \"\r\n"
            "1, \"Car Repair\", \"n\"1\"\r\n"
            "2, \"Gym\r\nFees\", \" \"\r\n"
            "NumCurrencies, 2\r\n"
            "2, \"Euro\", \"\", \" \", 0.900000\r\n"
            "-1, \"USD\", \"$\", \" \", 1.000000\r\n"
            "<futureIndex>, 1\r\n"
            "0, \"<place holder>\", \"<place holder>\"\r\n");
}

TEST(UserSection, HomeCurrencyLineLeftOutWithoutAMatchingEntry) {
  support::Prefix prefix;
  CUserInfo user = SmallUser();
  user.HomeCountryIndex = 65535;  // not -1 once widened with its sign
  std::string text = Written([&](CReportFile* f) { user.WriteToFile(f); });
  EXPECT_EQ(text.find("HomeCurrency"), std::string::npos);
  // The neighbouring lines now touch, so the key is dropped altogether and not written with an
  // empty value.
  EXPECT_NE(text.find("MileageRate, 0.325000\r\nClassifyBy, \r\n"), std::string::npos);
}

TEST(UserSection, TwentyBuiltInAndThreeCustomCategoriesNumberedZeroToTwentyTwo) {
  support::Prefix prefix;
  CUserInfo user;
  for (int i = 0; i < 20; ++i) user.Categories.push_back({"x", " "});
  for (const char* name : {"Gym", "Gym", "Toll"}) user.MiscCategories.push_back({name, 1, "#", 1.0});
  auto lines = support::Lines(Written([&](CReportFile* f) { user.WriteToFile(f); }));
  // This finds the count line, so category n stands at at[n + 1] and the currency count follows at
  // at[24].
  auto at = std::find(lines.begin(), lines.end(), "NumCategories, 23");
  ASSERT_NE(at, lines.end());
  ASSERT_GE(lines.end() - at, 24);
  EXPECT_EQ(at[1], "0, \"Breakfast\", \" \"");
  EXPECT_EQ(at[20], "19, \"Tips\", \" \"");
  EXPECT_EQ(at[21], "20, \"Gym\", \"#\"");
  EXPECT_EQ(at[23], "22, \"Toll\", \"#\"");
  EXPECT_EQ(at[24], "NumCurrencies, 0");
}

// Writes single expense lines for a user with two currencies. The texts of lunch_ are present but
// empty and come out as two quotes, where absent ones would leave nothing between the separators.
class ExpenseLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // This member is static and outlives the test, so TearDown puts the old value back to keep
    // later tests from seeing 2.
    saved_ = CUserInfo::m_PDAType;
    CUserInfo::m_PDAType = 2;
    user_.Currencies = {{0, "", " ", " ", 1.0}, {1, "Euro", "E", " ", 0.9}};
    lunch_.Date = support::Local(2000, 7, 11, 12, 30, 0);
    lunch_.Cat = 9;
    lunch_.Cur = 0;
    lunch_.XRate = 1.0;
    lunch_.Amt = 12.5;
    lunch_.Des = "";
    lunch_.Rcpt = 1;
    lunch_.Fldr = "";
    lunch_.Paid = "";
    lunch_.Found = 1;
    lunch_.Details = CExpenseDetails{"", "", ""};
    lunch_.Mileage = CMileage{};
  }
  void TearDown() override { CUserInfo::m_PDAType = saved_; }

  std::string Line(CExpenseItem& item) {
    return Written([&](CReportFile* f) { item.WriteToFile(f, &user_); });
  }

  support::Prefix prefix_;
  std::int16_t saved_ = 0;
  CUserInfo user_;
  CExpenseItem lunch_;
};

TEST_F(ExpenseLine, TheLunchExample) {
  EXPECT_EQ(Line(lunch_),
            "#7/11/00 12:30:00 PM#, \"Lunch\", , 1.000000, 12.500000, \"\", 1, \"\", "
            "\"\", 0, \"Business\", 1, \"\", \"\", \"\", 0.000000, 0.000000, "
            "0.000000, 0.000000, , , , , , \r\n");
}

TEST_F(ExpenseLine, FieldsOfAFullItem) {
  CExpenseItem item;
  item.Cat = 3;  // ignored: custom category
  item.Misc = CMiscCategory{"Gym \"A\""};
  item.Cur = 1;
  item.XRate = 0.95;
  item.Amt = -3.25;
  item.Des = std::string(1500, 'z');
  item.Fldr = "F";
  item.Paid = "Visa\nGold";
  item.Bus = 1;
  item.Type = 2;
  item.Found = 2;
  item.Details = CExpenseDetails{"L", std::nullopt, "D"};
  item.Mileage = CMileage{1.5, 0.325, 98.0, 99.5};
  EXPECT_EQ(Line(item), ", \"Gym 'A'\", \"Euro\", 0.950000, -3.250000, \"" + std::string(1021, 'z') +
                            "\", 0, \"F\", \"Visa;Gold\", 1, \"Personal\", 2, \"L\", , "
                            "\"D\", 1.500000, 0.325000, 98.000000, 99.500000, , , , , , "
                            "\r\n");
}

TEST_F(ExpenseLine, MissingSubRecordsAndOddCodesWriteEmptyFieldsAndInvalid) {
  CExpenseItem item;
  item.Type = 9;
  // The detail and mileage fields keep their places when the sub-records are missing, so the
  // columns after them do not shift. The unset category comes out as Breakfast, the first built-in
  // name.
  EXPECT_EQ(Line(item),
            ", \"Breakfast\", , 0.000000, 0.000000, , 0, , , 0, \"Invalid\", 0, "
            ", , , , , , , , , , , , \r\n");
}

TEST_F(ExpenseLine, CustomCategoryWithoutANameIsUnknown) {
  for (Text name : {Text(""), Text()}) {
    lunch_.Misc = CMiscCategory{name};
    // With position 0, rfind can match only at the start of the line, so this is a starts-with
    // test and the rest of the line is ignored.
    EXPECT_EQ(Line(lunch_).rfind("#7/11/00 12:30:00 PM#, \"Unknown custom category\", , 1.000000, ", 0), 0u);
  }
}

// Fields go out one by one, so a failed lookup leaves the earlier ones in the file and no line
// end. A bad category stops the line after the date, a bad currency after the category. Index 20
// is the first one past the 20 built-in names, and without a user not even currency 0 can be
// found.
TEST_F(ExpenseLine, AFailedLookupCutsTheLineShort) {
  struct Case {
    std::int16_t cat, cur;
    const CUserInfo* user;
    std::string written;
    const char* error;
  } cases[] = {
      {9, 7, &user_, "#7/11/00 12:30:00 PM#, \"Lunch\", ", "Expense received with no currency on file"},
      {9, 0, nullptr, "#7/11/00 12:30:00 PM#, \"Lunch\", ", "Expense received with no currency on file"},
      {20, 0, &user_, "#7/11/00 12:30:00 PM#, ", "Invalid category index"},
  };
  for (const Case& c : cases) {
    lunch_.Cat = c.cat;
    lunch_.Cur = c.cur;
    std::string error;
    std::string written = Written([&](CReportFile* f) {
      // Caught inside the callback so that Written still closes the file and returns the part
      // already written.
      try {
        lunch_.WriteToFile(f, c.user);
      } catch (const CAppException& e) {
        error = e.GetMessageText();
      }
    });
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace

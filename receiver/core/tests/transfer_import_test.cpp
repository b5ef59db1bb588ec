/*
 * Writes transfer files with the conduit's writer, imports them and compares the resulting user,
 * items and report with what went in. Run does both steps, while RunFile imports a file that is
 * already there, such as a good one that a test has damaged through Rewrite. Successive imports in
 * a test share the fixture's result members, which shows whether a failed import leaves the
 * earlier results alone. The last group pins the host's time zone and checks date conversion
 * against fixed numbers of seconds.
 */
#include "receiver/core/transfer_import.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/testing/fault_plan.h"
#include "platform/testing/test_prefix.h"
#include "receiver/core/report_file.h"
#include "report_test_support.h"
#include "transfer_fixture.h"

namespace {

using fixture::MakeExpense;

class TransferImport : public ::testing::Test {
 protected:
  void SetUp() override {
    // An import leaves 2 in this static member, so the old value is saved here and put back in
    // TearDown for the tests that follow.
    saved_ = CUserInfo::m_PDAType;
    plat::CreateFolder("C:\\Drop");
  }
  void TearDown() override { CUserInfo::m_PDAType = saved_; }

  static std::string PathOf(std::string_view name) { return "C:\\Drop\\" + std::string(name); }

  // `name` serves both as the file's name in the folder and as the name given to the import, which
  // can become the report's title.
  std::uint16_t Run(const fixture::Transfer& transfer, std::string_view name = "Trip") {
    EXPECT_EQ(fixture::WriteTransfer(transfer, PathOf(name)), 0);
    return RunFile(name);
  }
  std::uint16_t RunFile(std::string_view name) {
    return ImportTransferFile(name, PathOf(name), user_, items_, report_);
  }
  std::string Bytes(std::string_view name) { return plat::test::ReadHostFile(plat::HostPath(PathOf(name))); }
  void Rewrite(std::string_view name, const std::string& bytes) {
    plat::test::WriteHostFile(plat::HostPath(PathOf(name)), bytes);
  }

  plat::test::TestPrefix prefix_;
  std::int16_t saved_ = 0;
  std::unique_ptr<CUserInfo> user_;
  std::vector<CExpenseItem> items_;
  std::unique_ptr<CExpenseReport> report_;
};

TEST_F(TransferImport, NoExpenseRecordGives301WhateverTheReadingGave) {
  fixture::Transfer empty;
  // A well-formed file without expenses gives the same 301 as the broken and the missing one
  // below, so this code takes precedence over the reader's own.
  EXPECT_EQ(Run(empty, "Empty"), 301);

  // The final marker broken: the reader reports 259, but no expense came.
  std::string bytes = Bytes("Empty");
  // Makes sure that the byte changed next belongs to the final marker, which becomes TERB.
  ASSERT_EQ(bytes.substr(bytes.size() - 4), "TERM");
  bytes.back() = 'B';
  Rewrite("Broken", bytes);
  EXPECT_EQ(RunFile("Broken"), 301);

  EXPECT_EQ(RunFile("Missing"), 301);  // cannot be opened
  EXPECT_FALSE(user_ || report_);
}

std::size_t Find(const std::string& haystack, std::string_view needle, int nth) {
  std::size_t at = std::string::npos;
  // `at` starts as npos, the largest value, so at + 1 wraps to 0 and the first search begins at
  // the start of the text.
  for (int i = 0; i < nth; ++i) at = haystack.find(needle, at + 1);
  return at;
}

TEST_F(TransferImport, AReadingFailureAfterAnExpenseGivesItsCodeAndStoresNothing) {
  fixture::Transfer transfer;
  transfer.expenses = {MakeExpense("Lunch", 2000, 7, 11), MakeExpense("Taxi", 2000, 7, 12)};
  ASSERT_EQ(Run(transfer, "Good"), 0);
  ASSERT_EQ(items_.size(), 2u);
  CExpenseReport* kept = report_.get();
  const std::string bytes = Bytes("Good");

  // The marker of the 14th record (the second ExpenseRecord) broken.
  std::string corrupt = bytes;
  std::size_t marker = Find(corrupt, "TERM", 14);
  ASSERT_NE(marker, std::string::npos);
  corrupt[marker + 3] = 'B';
  Rewrite("Corrupt", corrupt);
  EXPECT_EQ(RunFile("Corrupt"), 259);

  Rewrite("Cut", bytes.substr(0, bytes.size() - 7));  // inside the last text
  EXPECT_EQ(RunFile("Cut"), 257);

  // Memory for the first expense's first text is refused.
  {
    // The same file was imported without error above, so the 258 comes from the refused
    // allocation. The plan goes out of scope before the checks that follow.
    plat::test::FaultPlan plan("alloc 2");
    EXPECT_EQ(RunFile("Good"), 258);
  }

  // Comparing the pointer shows more than equal contents would: the report object was not even
  // replaced by a new one.
  EXPECT_EQ(report_.get(), kept);  // the earlier import's objects stay
  EXPECT_EQ(items_.size(), 2u);
}

TEST_F(TransferImport, TitleFromHeaderThenFileNameThenLabel) {
  const std::string name40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
  // The first title found wins. A file name of 40 characters is cut to 31, here the 26 letters and
  // 01234, while a header title of 32 is kept whole.
  struct Case {
    std::string headerTitle, fileName, expected;
  } cases[] = {
      {"Boston Trip", "BostonTrip", "Boston Trip"},
      {"", "TripToBoston", "TripToBoston"},
      {"", name40, name40.substr(0, 31)},
      {std::string(32, 'T'), "X", std::string(32, 'T')},  // a full-width title
  };
  for (const Case& c : cases) {
    fixture::Transfer transfer;
    fixture::SetText(transfer.header.title, c.headerTitle);
    transfer.expenses = {MakeExpense("Lunch", 2000, 7, 11)};
    ASSERT_EQ(Run(transfer, c.fileName), 0);
    EXPECT_EQ(report_->Title, c.expected);
  }

  fixture::Transfer transfer;
  transfer.expenses = {MakeExpense("Lunch", 2000, 7, 11)};
  ASSERT_EQ(fixture::WriteTransfer(transfer, PathOf("Anon")), 0);
  // Called directly because Run would use the empty name for the path as well.
  ASSERT_EQ(ImportTransferFile("", PathOf("Anon"), user_, items_, report_), 0);
  EXPECT_EQ(report_->Title, "ReportTitle");
}

TEST_F(TransferImport, CurrencyTableListsHomeFirstThenEachOtherOnceInOrderOfUse) {
  fixture::Transfer transfer;
  auto euro1 = MakeExpense("Lunch", 2000, 7, 11, 12, 0, 0, "Euro");
  // Rates are whole numbers with a count of decimals: 9 with 1 is 0.9, and 95 with 2 is 0.95. The
  // table keeps 0.9 from the first Euro expense, while the third item has its own 0.95.
  euro1.record.exchangeRate = 9;
  euro1.record.exchangeRateDecimals = 1;
  euro1.Text(ts::TextCurrencyPrefix) = "E";
  auto usd = MakeExpense("Lunch", 2000, 7, 12);
  auto euro2 = MakeExpense("Lunch", 2000, 7, 13, 12, 0, 0, "Euro");
  euro2.record.exchangeRate = 95;
  euro2.record.exchangeRateDecimals = 2;
  auto usd2 = MakeExpense("Taxi", 2000, 7, 14, 12, 0, 0, "usd");  // case counts
  transfer.expenses = {euro1, usd, euro2, usd2};
  ASSERT_EQ(Run(transfer), 0);

  const auto& table = user_->Currencies;
  ASSERT_EQ(table.size(), 3u);
  struct Want {
    std::int16_t index;
    const char* name;
    const char* prefix;
    double rate;
  } want[] = {{0, "USD", "$", 1.0}, {1, "Euro", "E", 0.9}, {2, "usd", "", 1.0}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(table[i].Index, want[i].index);
    EXPECT_EQ(table[i].Name, want[i].name);
    EXPECT_EQ(table[i].Prefix, want[i].prefix);
    EXPECT_EQ(table[i].Suffix, " ");
    EXPECT_DOUBLE_EQ(table[i].DefRate, want[i].rate);
  }
  std::vector<int> curs;
  for (const CExpenseItem& item : items_) curs.push_back(item.Cur);
  // USD has index 0 as the home currency although Euro is used first. Euro gets 1, and usd, being
  // a different text, gets 2.
  EXPECT_EQ(curs, (std::vector<int>{1, 0, 1, 2}));
  EXPECT_DOUBLE_EQ(items_[2].XRate, 0.95);
  EXPECT_EQ(user_->HomeCountryIndex, 0);
}

TEST_F(TransferImport, HomeCurrencyRateFromTheFirstExpenseInIt) {
  fixture::Transfer transfer;
  auto other = MakeExpense("Lunch", 2000, 7, 11, 12, 0, 0, "Yen");
  auto first = MakeExpense("Lunch", 2000, 7, 12);
  // 125 with 2 decimals gives the table rate 1.25. Neither the Yen expense before it nor the later
  // USD expense with rate 2 affects it.
  first.record.exchangeRate = 125;
  first.record.exchangeRateDecimals = 2;
  auto second = MakeExpense("Lunch", 2000, 7, 13);
  second.record.exchangeRate = 2;
  transfer.expenses = {other, first, second};
  ASSERT_EQ(Run(transfer), 0);
  EXPECT_DOUBLE_EQ(user_->Currencies[0].DefRate, 1.25);

  transfer.expenses = {other};  // home currency unused
  ASSERT_EQ(Run(transfer), 0);
  EXPECT_DOUBLE_EQ(user_->Currencies[0].DefRate, 1.0);
  EXPECT_EQ(user_->Currencies.size(), 2u);
}

TEST_F(TransferImport, RatesAmountsAndMileage) {
  // Rates and amounts are divided by ten for each decimal, so 12345 with 2 gives 123.45, and a
  // negative count scales nothing. A rate of 0 becomes 1.0. Odometer readings are in tenths, 980
  // being 98.0, and mileage rates in thousandths. Miles are the distance between the readings in
  // either order, so 995 to 980 gives 1.5. In the last row the negative reading stays at -20.0,
  // while the miles agree with the raw values: |-20 - 30| / 10 = 5.0.
  struct Case {
    std::int32_t rate;
    std::int8_t rateDecimals;
    std::int32_t amount;
    std::int16_t amountDecimals;
    std::int32_t od1, od2, perMile;
    double xrate, amt, wantOd1, wantOd2, miles, wantPerMile;
  } cases[] = {
      {15000, 4, 12345, 2, 980, 995, 325, 1.5, 123.45, 98.0, 99.5, 1.5, 0.325},
      {0, 3, 12345, 0, 995, 980, 0, 1.0, 12345.0, 99.5, 98.0, 1.5, 0.0},
      {15, 0, 12345, -1, 0, 0, 1, 15.0, 12345.0, 0.0, 0.0, 0.0, 0.001},
      {15, -1, -250, 1, -20, 30, -5, 15.0, -25.0, -20.0, 3.0, 5.0, -0.005},
  };
  fixture::Transfer transfer;
  for (const Case& c : cases) {
    auto e = MakeExpense("Mileage", 2000, 7, 11);
    e.record.exchangeRate = c.rate;
    e.record.exchangeRateDecimals = c.rateDecimals;
    e.record.amount = c.amount;
    e.record.amountDecimals = c.amountDecimals;
    e.record.odometerStart = c.od1;
    e.record.odometerEnd = c.od2;
    e.record.mileageRate = c.perMile;
    transfer.expenses.push_back(e);
  }
  ASSERT_EQ(Run(transfer), 0);
  ASSERT_EQ(items_.size(), std::size(cases));
  for (std::size_t i = 0; i < items_.size(); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    const CExpenseItem& item = items_[i];
    EXPECT_DOUBLE_EQ(item.XRate, c.xrate);
    EXPECT_DOUBLE_EQ(item.Amt, c.amt);
    ASSERT_TRUE(item.Mileage);
    EXPECT_DOUBLE_EQ(item.Mileage->Od1, c.wantOd1);
    EXPECT_DOUBLE_EQ(item.Mileage->Od2, c.wantOd2);
    EXPECT_DOUBLE_EQ(item.Mileage->Miles, c.miles);
    EXPECT_DOUBLE_EQ(item.Mileage->PerMile, c.wantPerMile);
  }
}

TEST_F(TransferImport, BuiltInAndCustomCategoriesByExactName) {
  fixture::Transfer transfer;
  auto lunch = MakeExpense("Lunch", 2000, 7, 11);
  lunch.record.categoryIndex = 9;
  auto lower = MakeExpense("lunch", 2000, 7, 11);
  // The index from the record is kept in Cat even when the name matches no built-in one and the
  // item becomes custom.
  lower.record.categoryIndex = 4;
  auto misc = MakeExpense("Misc.", 2000, 7, 11);  // a 20-name table entry
  transfer.expenses = {lunch,
                       lower,
                       MakeExpense("Gym", 2000, 7, 12),
                       misc,
                       MakeExpense("Gym", 2000, 7, 13),
                       MakeExpense("", 2000, 7, 14),
                       MakeExpense("Miscellaneous", 2000, 7, 15)};
  ASSERT_EQ(Run(transfer), 0);

  EXPECT_FALSE(items_[0].Misc);
  EXPECT_EQ(items_[0].Cat, 9);
  ASSERT_TRUE(items_[1].Misc);
  EXPECT_EQ(items_[1].Misc->Name, "lunch");
  EXPECT_EQ(items_[1].Cat, 4);
  EXPECT_FALSE(items_[3].Misc);
  ASSERT_TRUE(items_[5].Misc);  // an empty category text is no built-in name
  EXPECT_EQ(items_[5].Misc->Name, "");

  std::vector<std::pair<std::string, int>> misc_entries;
  for (const auto& entry : user_->MiscCategories) {
    misc_entries.emplace_back(*entry.Name, entry.Ser);
    EXPECT_EQ(entry.Num, " ");
    EXPECT_DOUBLE_EQ(entry.PerDiem, 1.0);
  }
  // Each expense with a custom category gets its own entry, so Gym appears twice, and Ser counts
  // these entries from 1. Lunch and Misc. are built-in names and take no number.
  EXPECT_EQ(misc_entries, (std::vector<std::pair<std::string, int>>{
                              {"lunch", 1}, {"Gym", 2}, {"Gym", 3}, {"", 4}, {"Miscellaneous", 5}}));
  ASSERT_EQ(user_->Categories.size(), 20u);
  EXPECT_EQ(user_->Categories[7].Name, "Grocery");
  EXPECT_EQ(user_->Categories[7].Num, " ");
  EXPECT_EQ(CUserInfo::m_PDAType, 2);
}

TEST_F(TransferImport, ReportSummaryAndFlags) {
  fixture::Transfer transfer;
  fixture::SetText(transfer.header.location, "NY");
  transfer.header.cashAdvance = 12345;
  transfer.header.submitted = 1;
  transfer.header.reimbursed = 2;
  auto a = MakeExpense("Lunch", 2000, 7, 12, 20, 37, 17);
  a.record.selected = 1;
  a.record.hasReceipt = 1;
  a.record.companyPaid = 1;
  a.record.expenseType = 2;
  a.Text(ts::TextDescription) = "desc";
  a.Text(ts::TextFolder) = "fold";
  a.Text(ts::TextPaymentType) = "Visa";
  a.Text(ts::TextDetailLocation) = "loc";
  a.Text(ts::TextDetailName) = "who";
  a.Text(ts::TextDetailDescription) = "why";
  auto b = MakeExpense("Taxi", 2000, 7, 10, 8, 0, 0);
  b.record.selected = 0;
  auto c = MakeExpense("Taxi", 2000, 7, 15, 8, 0, 0);
  c.record.selected = 2;
  // The records are not in date order: the second one has the earliest date, so the report must
  // compare dates and not just take the first.
  transfer.expenses = {a, b, c};
  ASSERT_EQ(Run(transfer), 0);

  // Only the value 1 counts as selected, so 1, 0 and 2 give a count of one, while the third item
  // still keeps its 2 in Found.
  EXPECT_EQ(report_->NumberSelected, 1);
  EXPECT_EQ(report_->Expenses, 3);
  EXPECT_EQ(report_->EarliestDate, support::Local(2000, 7, 10, 8, 0, 0));
  EXPECT_EQ(report_->LatestDate, support::Local(2000, 7, 15, 8, 0, 0));
  EXPECT_DOUBLE_EQ(report_->Advances, 123.45);
  EXPECT_EQ(report_->Location, "NY");
  EXPECT_EQ(report_->Purpose, "");  // present, empty
  EXPECT_EQ(report_->Submitted, 1);
  EXPECT_EQ(report_->Reimbursed, 2);
  EXPECT_EQ(report_->Type, 0);

  const CExpenseItem& item = items_[0];
  EXPECT_EQ(item.Date, support::Local(2000, 7, 12, 20, 37, 17));
  EXPECT_EQ(item.Found, 1);
  EXPECT_EQ(items_[2].Found, 2);
  EXPECT_EQ(item.Rcpt, 1);
  EXPECT_EQ(item.Bus, 1);
  EXPECT_EQ(item.Type, 2);
  EXPECT_EQ(item.Des, "desc");
  EXPECT_EQ(item.Fldr, "fold");
  EXPECT_EQ(item.Paid, "Visa");
  ASSERT_TRUE(item.Details);
  EXPECT_EQ(item.Details->Loc, "loc");
  EXPECT_EQ(item.Details->Name, "who");
  EXPECT_EQ(item.Details->Desc, "why");
  // A record without detail texts still gets a Details object, and the texts inside it are empty,
  // not absent.
  ASSERT_TRUE(items_[1].Details);
  EXPECT_EQ(items_[1].Details->Loc, "");
}

TEST_F(TransferImport, UserInformationAndLabels) {
  struct Case {
    std::string name, expected;
  } cases[] = {{"", "UserName"}, {std::string(30, 'N'), std::string(30, 'N')}};
  for (const Case& c : cases) {
    fixture::Transfer transfer;
    fixture::SetText(transfer.user.userName, c.name);
    fixture::SetText(transfer.user.company, "Acme");
    fixture::SetText(transfer.user.employeeId, "E-7");
    transfer.user.mileageRate = 325;
    transfer.expenses = {MakeExpense("Lunch", 2000, 7, 11)};
    ASSERT_EQ(Run(transfer), 0);
    EXPECT_EQ(user_->Name, c.expected);
  }
  EXPECT_EQ(user_->Company, "Acme");
  EXPECT_EQ(user_->EmpID, "E-7");
  EXPECT_EQ(user_->Department, "");
  // Department above is present but empty, whereas these two have no value at all. The report file
  // shows the difference: two quotes for the first, nothing for the others.
  EXPECT_FALSE(user_->Division || user_->Email);
  EXPECT_DOUBLE_EQ(user_->ReimbursementRate, 0.325);
  EXPECT_EQ(user_->DistanceLabel, "Miles");
  EXPECT_EQ(user_->DistanceLabelShort, "Miles");
  EXPECT_EQ(user_->CityLabel, "City");
  EXPECT_EQ(user_->RegionLabel, "State");
  EXPECT_EQ(user_->PostalCodeLabel, "Zip Code");
  EXPECT_EQ(user_->ClassifyBy, "Client");
  EXPECT_EQ(user_->DistanceMultiplier, 0.0);
}

}  // namespace

namespace {

// Runs the body with the host's time zone set to US Eastern (daylight saving
// from the first Sunday in April to the last Sunday in October, as in 2000).
class EasternTime : public ::testing::Test {
 protected:
  void SetUp() override {
    // When TZ is not set, saved_ stays without a value, so TearDown can tell this from an empty TZ
    // and removes the variable.
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    setenv("TZ", "EST5EDT,M4.1.0,M10.5.0", 1);
    // Makes the C library read the changed variable, since functions such as localtime_r need not
    // do so themselves.
    tzset();
  }
  void TearDown() override {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  std::optional<std::string> saved_;
};

// 20:37:17 is 00:37:17 UTC on the next day in July but 01:37:17 in January, so a fixed offset
// would fail one of the cases. The expected seconds are written out because support::Local would
// itself rest on a time zone conversion.
TEST_F(EasternTime, HandheldDatesAreLocalTimeWithDaylightSavingAsTheDateHasIt) {
  struct Case {
    int year, month, day, hour, minute, second;
    std::int32_t utc;     // seconds since 1970 UTC
    const char* written;  // the report file's date field, default settings
  } cases[] = {
      {2000, 7, 11, 20, 37, 17, 963362237, "#7/11/00 8:37:17 PM#"},  // EDT, UTC-4
      {2000, 1, 10, 20, 37, 17, 947554637, "#1/10/00 8:37:17 PM#"},  // EST, UTC-5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    ts::ExpenseRecord record;
    record.year = static_cast<std::int16_t>(c.year);
    record.month = static_cast<std::int16_t>(c.month);
    record.day = static_cast<std::int16_t>(c.day);
    record.hour = static_cast<std::int16_t>(c.hour);
    record.minute = static_cast<std::int16_t>(c.minute);
    record.second = static_cast<std::int16_t>(c.second);
    EXPECT_EQ(ExpenseTime(record), c.utc);
    // Checks the way back: the same seconds must print with the hour that the record held.
    EXPECT_EQ(FormatDateField(c.utc, plat::RegionalSettings{}), c.written);
  }
}

}  // namespace

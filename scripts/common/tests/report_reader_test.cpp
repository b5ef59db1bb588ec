/*
 * Checks the report reader from the bottom up: splitting text into items, decimal parsing and
 * rounding, then whole report files, the selection of expenses, amounts and the small text and
 * date helpers. File tests build a ReportText, write it to the report folder and open it; opening
 * fills the header and currencies in the shared gState and leaves the reader before the first
 * expense. Each further read then replaces gState.expense, which the amount and detail functions
 * work from. Options must be in gState before the selection or amount that uses them is asked for.
 * Failures to open end in ScriptEnd after a message box, while failures among the expenses only
 * set ReadFailed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "platform/registry.h"
#include "report_builder.h"
#include "script_fixture.h"
#include "scripts/common/item_reader.h"
#include "scripts/common/report_reader.h"

namespace script::test {
namespace {

// Fixture for tests that go through a real file on disk.
class ReaderTest : public ScriptFixture {
 protected:
  // Replaces an earlier file of the same title. The selection options and ReadFailed are left to
  // the caller; tests that read to the end and then open another report clear ReadFailed first.
  void Open(const ReportText& report, const std::string& title = "Trip") {
    WriteReportFile(title, report.Build());
    gState.ReportFileName = title + ".txt";
    OpenReportFile();
  }
  // Descriptions of the expenses that pass the selection, in order.
  std::vector<std::string> Selected() {
    // Reads to the end, so the report must be opened again before it can be read a second time.
    std::vector<std::string> got;
    while (ReadNextSelectedExpense() && !gState.ReadFailed) got.push_back(gState.expense.Description);
    return got;
  }
};

TEST(ItemReaderTest, SplitsItemsAcrossCommasAndLineEnds) {
  // A comma or any of the three line ends closes an item. Two commas in a row give an empty item,
  // and so does a comma right before a line end. Text after a closing quote is dropped, so "x"junk
  // gives x, and the comma inside "b, c" does not split it.
  ItemReader r("a ,  \"b, c\" , #1/2/03#,,\r\n  12.5  \r\"x\"junk,last,\n\nend,");
  const std::vector<std::pair<ItemKind, std::string>> expected = {
      {ItemKind::Bare, "a"}, {ItemKind::Quoted, "b, c"}, {ItemKind::Date, "1/2/03"}, {ItemKind::Empty, ""},
      {ItemKind::Empty, ""}, {ItemKind::Bare, "12.5"},   {ItemKind::Quoted, "x"},    {ItemKind::Bare, "last"},
      {ItemKind::Empty, ""}, {ItemKind::Empty, ""},      {ItemKind::Bare, "end"},    {ItemKind::Empty, ""}};
  for (const auto& [kind, text] : expected) {
    const auto item = r.Next();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->kind, kind) << text;
    EXPECT_EQ(item->text, text);
  }
  // The comma after end left one more empty item, read in the loop; only then is the text used up.
  // Past that point Next returns nothing.
  EXPECT_TRUE(r.AtEnd());
  EXPECT_FALSE(r.Next());
}

TEST(ItemReaderTest, QuotedTextRunsAcrossLineEndsAndSkipLineTakesWholeLines) {
  // A lone carriage return ends a bare item but stays part of a quoted one. SkipLine drops the
  // rest of the current line with its items unread. Unlike a final comma, a final line end leaves
  // no empty item behind.
  ItemReader r("\"one\rtwo\", 3\r\nskip, \"me\"\r\nnext\r\n");
  EXPECT_EQ(r.Next()->text, "one\rtwo");
  EXPECT_EQ(r.Next()->text, "3");
  EXPECT_TRUE(r.SkipLine());
  EXPECT_EQ(r.Next()->text, "next");
  EXPECT_TRUE(r.AtEnd());
  EXPECT_FALSE(r.SkipLine());
}

TEST(FixedPointTest, ParsesDecimalTextExactlyWithTiesToEven) {
  // Results are in units of 1/10000. 0.00005 is half a unit and goes to the even 0, and 0.00015 is
  // one and a half and goes to 2. Such ties exist in the decimal text but not in a double, which
  // cannot hold 0.00015 exactly. The largest 64-bit value is 922337203685477.5807; one unit more
  // gives no result, as does text that is not a number.
  const std::vector<std::pair<const char*, std::optional<std::int64_t>>> cases = {
      {"12.500000", 125000},
      {"10.005000", 100050},
      {"0.00005", 0},
      {"0.00015", 2},
      {"0.000150001", 2},
      {"0.000149999", 1},
      {"-0.00015", -2},
      {"-3.250000", -32500},
      {"7", 70000},
      {"1e3", 10000000},
      {".5", 5000},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"1.2.3", std::nullopt},
      {"922337203685477.5807", INT64_MAX},
      {"922337203685477.5808", std::nullopt},
      {"99999999999999999999999", std::nullopt}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseFixed4(text), expected) << text;
}

// Reference: the exact decimal expansion of a double ("%.*f" prints every
// digit), rounded by hand with decimal digits only.
std::string ExactDecimal(double v) {
  // No double needs more than 1074 decimals, so 1100 print it without rounding. The buffer leaves
  // room for about 98 characters before the decimals, far more than the values here take.
  char buf[1200];
  std::snprintf(buf, sizeof buf, "%.1100f", v);
  return buf;
}

// q rounded to 4 places (ties to even), in units of 1/10000.
long long ReferenceFixed4(double q) {
  // Works on the digits as text. For 0.09375 the whole part and four decimals give 937 and the
  // rest starts with 5 and has only zeros after it: a tie, and 937 is odd, so the result is 938.
  // For 0.03125 the 312 is even and stays.
  std::string s = ExactDecimal(q);
  const bool negative = s[0] == '-';
  // The sign is taken off first and put back at the end, so ties go to even alike on both sides of
  // zero.
  if (negative) s.erase(0, 1);
  const auto dot = s.find('.');
  long long units = std::stoll(s.substr(0, dot) + s.substr(dot + 1, 4));
  const std::string rest = s.substr(dot + 5);
  const bool tie = rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string::npos;
  if (rest[0] > '5' || (rest[0] == '5' && !tie) || (tie && units % 2 == 1)) ++units;
  return negative ? -units : units;
}

// Units of 1/10000 to cents with halves up: floor(units / 100 + 0.5).
long long ReferenceCents(long long units) {
  // Integer division cuts toward zero, so a negative number with a remainder needs one taken off
  // to get the floor. -100050 becomes -100000 and gives -1000 cents; -100051 becomes -100001 and
  // gives -1001.
  const long long n = units + 50;
  return n / 100 - (n % 100 != 0 && n < 0 ? 1 : 0);
}

TEST(FixedPointTest, RoundingMatchesExactDecimalArithmetic) {
  // Binary ties at the fourth place (k/32) go to even; cents halves go up.
  EXPECT_EQ(RoundToFixed4(0.03125), 312);
  // 937.5 units, a tie that goes up to the even 938; 0.03125 is 312.5 units and stays at 312.
  EXPECT_EQ(RoundToFixed4(0.09375), 938);
  EXPECT_EQ(RoundToFixed4(-0.15625), -1562);
  // 1000.5 cents go up to 1001. The negative half below also goes up, to -1000 cents, so cents are
  // not rounded symmetrically as the fourth place is.
  EXPECT_EQ(RoundCentsHalfUp(100050), 10.01);
  EXPECT_EQ(RoundCentsHalfUp(-100050), -10.0);
  EXPECT_EQ(RoundCentsHalfUp(-100051), -10.01);
  // Some of these are exact ties in binary, such as 0.15625; others, such as 0.00005, lie just
  // beside one and must follow the value the double holds. 0.125 and 0.015 come to half cents in
  // the second step.
  const std::vector<double> edges = {66.66666666666667,
                                     0.03125,
                                     0.09375,
                                     -0.15625,
                                     0.3125,
                                     0.00005,
                                     0.00015,
                                     0.00025,
                                     1.00005,
                                     2.5e-5,
                                     -0.3125,
                                     -10.005,
                                     10.005,
                                     0.125,
                                     0.135,
                                     1234567.89505,
                                     1e-20,
                                     123456789.12345,
                                     0.015,
                                     0.025,
                                     -0.015,
                                     1.0 / 3,
                                     2.0 / 3};
  for (double q : edges) {
    const auto fixed = RoundToFixed4(q);
    ASSERT_TRUE(fixed) << q;
    EXPECT_EQ(*fixed, ReferenceFixed4(q)) << ExactDecimal(q).substr(0, 30);
    // The result is an amount in a double. Multiplying by 100 and rounding to a whole number lets
    // cents be compared as integers.
    EXPECT_EQ(std::llround(RoundCentsHalfUp(*fixed) * 100), ReferenceCents(*fixed)) << ExactDecimal(q).substr(0, 30);
  }
  // A fixed seed gives the same numbers on each run, so a failure can be repeated.
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    // Amounts with at most 4 places over rates with 6, as the files hold them.
    const double amount = static_cast<double>(static_cast<long long>(random() % 200000000) - 100000000) / 10000.0;
    // Adding 1 keeps the rate above 0. Rates run from 0.000001 to 5, and amounts stay within 10000
    // either way, so the quotient is at most 1e10 and its units fit in 64 bits.
    const double rate = static_cast<double>(random() % 5000000 + 1) / 1000000.0;
    const double q = amount / rate;
    const auto fixed = RoundToFixed4(q);
    ASSERT_TRUE(fixed);
    // Stops at the first mismatch, with the amount and rate that gave it.
    ASSERT_EQ(*fixed, ReferenceFixed4(q)) << amount << " / " << rate;
    ASSERT_EQ(std::llround(RoundCentsHalfUp(*fixed) * 100), ReferenceCents(*fixed)) << amount << " / " << rate;
  }
  // Values too large for 64-bit units, and infinity, give no result instead of a wrapped number.
  EXPECT_FALSE(RoundToFixed4(1e300));
  EXPECT_FALSE(RoundToFixed4(std::numeric_limits<double>::infinity()));
}

TEST_F(ReaderTest, ReadsHeaderSlotsCurrenciesAndStopsAtTheFirstExpense) {
  ReportText report;
  report.headerValues[2] = "";  // "Location, " with nothing: no value
  ExpenseLine e;
  e.description = "first";
  report.expenses = {e.Build()};
  Open(report);
  EXPECT_EQ(gState.FormatVersion, 3);
  EXPECT_EQ(gState.HeaderValues[0], Value(std::string("Expense")));
  EXPECT_EQ(gState.HeaderValues[1], Value(250.0));
  EXPECT_EQ(gState.HeaderValues[2], Value(EmptyValue{}));
  EXPECT_EQ(gState.HeaderValues[7], Value(ScriptDate{1999, 3, 1}));
  EXPECT_EQ(gState.HeaderValues[8], Value(ScriptDate{1999, 3, 4}));
  EXPECT_EQ(gState.HeaderValues[9], Value(std::string("Null")));
  EXPECT_EQ(gState.HeaderValues[13], Value(std::string("Ann Smith")));
  // An empty text in quotes is a text value; slot 2, where the line had nothing after the comma,
  // is EmptyValue.
  EXPECT_EQ(gState.HeaderValues[26], Value(std::string("")));
  EXPECT_EQ(gState.HeaderValues[36], Value(0.31));
  EXPECT_EQ(gState.HeaderValues[38], Value(std::string("Project")));
  ASSERT_EQ(gState.Currencies.size(), 2u);
  EXPECT_EQ(gState.Currencies[1].name, "Euro");
  EXPECT_EQ(gState.Currencies[1].suffix, "EUR");
  EXPECT_EQ(gState.Currencies[1].defaultRate, 0.9);
  EXPECT_EQ(CurrencyLabel("US Dollar"), "$");
  EXPECT_EQ(CurrencyLabel("Euro"), "EUR");
  // Currency names are compared with their case, and an unknown name has an empty label.
  EXPECT_EQ(CurrencyLabel("euro"), "");
  ASSERT_TRUE(ReadNextSelectedExpense());
  EXPECT_EQ(gState.expense.Description, "first");
  EXPECT_TRUE(MessageTexts().empty());
}

// Uses ReadExpense, which applies no selection, so the personal, unselected second expense is
// returned too.
TEST_F(ReaderTest, ReadsEveryFieldOfAnExpense) {
  ReportText report;
  report.expenses = {
      // The receiver's own example line, then one with every field filled.
      "#7/11/00 12:30:00 PM#, \"Lunch\", , 1.000000, 12.500000, \"\", 1, \"\", \"\", 0, \"Business\", 1, \"\", \"\", "
      "\"\", 0.000000, 0.000000, 0.000000, 0.000000, , , , , , ",
      "#12/31/99 11:59:59 PM#, \"Mileage\", \"Euro\", 0.900000, -3.250000, \"To client\", 0, \"None\", \"Visa\", 1, "
      "\"Personal\", 0, \"Here\", \"Bob\", \"Talk\", 120.000000, 0.310000, 1000.000000, 1120.000000, , , , , , "};
  Open(report);
  ASSERT_TRUE(ReadExpense());
  const Expense& e = gState.expense;
  EXPECT_EQ(e.ExpenseDate, (ScriptDate{2000, 7, 11}));
  EXPECT_EQ(e.Category, "Lunch");
  // The first line has nothing between the commas for its currency, which reads as an empty name
  // and not as a failure.
  EXPECT_EQ(e.Currency, "");
  EXPECT_EQ(e.Amount, 125000);
  EXPECT_TRUE(e.HasReceipt);
  EXPECT_TRUE(e.Selected);
  ASSERT_TRUE(ReadExpense());
  EXPECT_EQ(e.ExpenseDate, (ScriptDate{1999, 12, 31}));
  EXPECT_EQ(e.Currency, "Euro");
  EXPECT_EQ(e.ExchangeRate, 0.9);
  EXPECT_EQ(e.Amount, -32500);
  EXPECT_EQ(e.Description, "To client");
  EXPECT_FALSE(e.HasReceipt);
  EXPECT_EQ(e.Folder, "");
  EXPECT_EQ(e.PaymentType, "Visa");
  EXPECT_TRUE(e.CompanyPaid);
  EXPECT_EQ(e.ExpenseType, "Personal");
  EXPECT_FALSE(e.Selected);
  EXPECT_EQ(e.DetailLocation, "Here");
  EXPECT_EQ(e.DetailName, "Bob");
  EXPECT_EQ(e.DetailDescription, "Talk");
  EXPECT_EQ(e.Miles, 120);
  EXPECT_EQ(e.RatePerMile, 0.31);
  EXPECT_EQ(e.OdometerStart, 1000);
  EXPECT_EQ(e.OdometerEnd, 1120);
  // Reading the last expense does not yet count as a failure; the next attempt does.
  EXPECT_FALSE(gState.ReadFailed);
  EXPECT_FALSE(ReadExpense());
  EXPECT_TRUE(gState.ReadFailed);
}

// Only the exact word "None" means no folder. Other case or a trailing space makes it an ordinary
// folder name.
TEST_F(ReaderTest, FolderNoneReadsAsEmptyOnlyWhenExact) {
  ReportText report;
  for (const char* folder : {"None", "none", "None "}) {
    ExpenseLine e;
    e.folder = folder;
    report.expenses.push_back(e.Build());
  }
  Open(report);
  std::vector<std::string> folders;
  while (ReadExpense()) folders.push_back(gState.expense.Folder);
  EXPECT_EQ(folders, (std::vector<std::string>{"", "none", "None "}));
}

// All blocks have a count of 0, so opening succeeds and the first read meets the end of the file.
TEST_F(ReaderTest, EmptyExpenseBlockFailsTheFirstRead) {
  ReportText report;
  report.categories.clear();
  report.currencies.clear();
  Open(report);
  EXPECT_TRUE(gState.Currencies.empty());
  EXPECT_FALSE(ReadNextSelectedExpense());
  EXPECT_TRUE(gState.ReadFailed);
}

TEST_F(ReaderTest, AnUndatedExpenseIsLeftOutAndNamed) {
  // Undated: one that passes the selection (named), one that does not (not
  // named), one last in the file.
  ReportText report;
  ExpenseLine undated, unselected, last;
  // An empty item where the date belongs, which leaves Dated false.
  undated.date = unselected.date = last.date = "";
  undated.description = "no day";
  unselected.type = "Personal";
  ExpenseLine dated;
  dated.description = "dated";
  report.expenses = {undated.Build(), unselected.Build(), dated.Build(), last.Build()};
  Open(report);
  // One call passes over both the undated and the unselected expense.
  ASSERT_TRUE(ReadNextSelectedExpense());
  EXPECT_EQ(gState.expense.Description, "dated");
  EXPECT_TRUE(gState.expense.Dated);
  // The undated expense at the end is still named before the read reports that nothing is left.
  // The message numbers count lines in the file, so it is expense 4 although only one expense was
  // returned.
  EXPECT_FALSE(ReadNextSelectedExpense());
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{"Expense 1 (Lunch, \"no day\") has no date and is left out of the workbook.",
                                      "Expense 4 (Lunch, \"\") has no date and is left out of the workbook."}));
}

TEST_F(ReaderTest, AnItemThatDoesNotFitStopsReading) {
  ReportText report;
  ExpenseLine bad;
  // Quoted text where a number belongs. The number of lines still matches the header, so opening
  // succeeds and the mismatch is met only when this expense is read. The good line after it is not
  // reached.
  bad.amount = "\"twelve\"";
  report.expenses = {ExpenseLine{}.Build(), bad.Build(), ExpenseLine{}.Build()};
  Open(report);
  EXPECT_TRUE(ReadNextSelectedExpense());
  EXPECT_FALSE(ReadNextSelectedExpense());
  EXPECT_TRUE(gState.ReadFailed);
  EXPECT_TRUE(MessageTexts().empty());
}

// One pair of options with the descriptions that must pass, in file order.
struct SelectionCase {
  const char* useExpenses;
  const char* useExpenseType;
  std::vector<std::string> passing;
};

// Option texts are compared without regard to case or trailing spaces, while the type in the file
// must match exactly: "business" and "Invalid" count as personal under PERSONAL-ALL but belong to
// neither of its two parts. An unknown option such as "OTHER" acts like BUSINESS-REIMBURSABLE,
// which takes business expenses the company has not paid.
TEST_F(ReaderTest, SelectsByBothOptions) {
  // description = type / company paid / selected
  const std::vector<std::tuple<const char*, const char*, const char*>> expenses = {
      {"Business", "0", "1"}, {"Business", "1", "1"}, {"Deductible", "0", "1"}, {"Personal", "1", "1"},
      {"Invalid", "0", "1"},  {"Business", "0", "0"}, {"business", "0", "1"}};
  auto name = [](const auto& t) { return std::string(std::get<0>(t)) + "/" + std::get<1>(t) + "/" + std::get<2>(t); };
  const std::vector<SelectionCase> cases = {
      {"ALL", "BUSINESS-ALL", {"Business/0/1", "Business/1/1", "Business/0/0"}},
      {"ALL", "BUSINESS-REIMBURSABLE", {"Business/0/1", "Business/0/0"}},
      {"ALL", "BUSINESS-NONREIMBURSABLE", {"Business/1/1"}},
      {"ALL", "PERSONAL-ALL", {"Deductible/0/1", "Personal/1/1", "Invalid/0/1", "business/0/1"}},
      {"ALL", "PERSONAL-DEDUCTIBLE", {"Deductible/0/1"}},
      {"ALL", "PERSONAL-NONDEDUCTIBLE", {"Personal/1/1"}},
      {"ALL",
       "ALL",
       {"Business/0/1", "Business/1/1", "Deductible/0/1", "Personal/1/1", "Invalid/0/1", "Business/0/0",
        "business/0/1"}},
      {"ALL", "business-all ", {"Business/0/1", "Business/1/1", "Business/0/0"}},
      {"ALL", "OTHER", {"Business/0/1", "Business/0/0"}},
      {"SELECTED", "BUSINESS-ALL", {"Business/0/1", "Business/1/1"}},
      {"SELECTED",
       "ALL",
       {"Business/0/1", "Business/1/1", "Deductible/0/1", "Personal/1/1", "Invalid/0/1", "business/0/1"}},
  };
  ReportText report;
  for (const auto& t : expenses) {
    ExpenseLine e;
    e.type = std::get<0>(t);
    e.companyPaid = std::get<1>(t);
    e.selected = std::get<2>(t);
    // The description spells out the three properties, so a mismatch can be read straight from the
    // failure text.
    e.description = name(t);
    report.expenses.push_back(e.Build());
  }
  for (const auto& c : cases) {
    gState.UseExpenses = c.useExpenses;
    gState.UseExpenseType = c.useExpenseType;
    // The case before read to the end of the file and may have left this set, which would stop
    // Selected after its first read.
    gState.ReadFailed = false;
    Open(report);
    EXPECT_EQ(Selected(), c.passing) << c.useExpenses << " " << c.useExpenseType;
  }
}

TEST_F(ReaderTest, LastExpenseIsReturnedWhenItPassesAndEndIsFoundAfterIt) {
  ReportText report;
  ExpenseLine passing, skipped;
  passing.description = "last";
  skipped.type = "Personal";
  report.expenses = {passing.Build()};
  Open(report);
  // The last expense is returned as an ordinary one; the end of the file is noticed by the call
  // after it.
  EXPECT_TRUE(ReadNextSelectedExpense());
  EXPECT_EQ(gState.expense.Description, "last");
  EXPECT_FALSE(gState.ReadFailed);
  EXPECT_FALSE(ReadNextSelectedExpense());
  EXPECT_TRUE(gState.ReadFailed);

  // A last expense that does not pass ends the reading at the end of file.
  report.expenses = {skipped.Build()};
  gState.ReadFailed = false;
  Open(report);
  // Returns false with ReadFailed still clear, because the end was reached while skipping. Callers
  // must go by the return value, as ReadFailed alone does not tell that reading is over.
  EXPECT_FALSE(ReadNextSelectedExpense());
  EXPECT_FALSE(gState.ReadFailed);
}

TEST_F(ReaderTest, MileageRulesOfOlderVersions) {
  ExpenseLine mileage, other;
  mileage.category = "Mileage";
  mileage.amount = "37.200000";
  mileage.miles = "1234.000000";
  mileage.od1 = "5000.000000";
  mileage.od2 = "6234.000000";
  mileage.perMile = "0.310000";
  // Copied after the figures are set, so the two expenses differ in their category alone.
  other = mileage;
  other.category = "Mileage ";  // compared exactly
  struct Expect {
    const char* version;
    double miles, od1, od2;
    std::int64_t amount;
  };
  // For mileage, version 1 has the amount multiplied by ten, 37.2 to 372, and version 2 has the
  // miles and odometer readings divided by ten, 1234 to 123.4. Version 3 is taken as written.
  for (const Expect& x : {Expect{"1", 1234, 5000, 6234, 3720000}, Expect{"2", 123.4, 500, 623.4, 372000},
                          Expect{"3", 1234, 5000, 6234, 372000}}) {
    ReportText report;
    report.version = x.version;
    report.expenses = {mileage.Build(), other.Build()};
    Open(report);
    ASSERT_TRUE(ReadExpense());
    EXPECT_DOUBLE_EQ(gState.expense.Miles, x.miles) << x.version;
    EXPECT_DOUBLE_EQ(gState.expense.OdometerStart, x.od1);
    EXPECT_DOUBLE_EQ(gState.expense.OdometerEnd, x.od2);
    EXPECT_EQ(gState.expense.Amount, x.amount);
    // The rate per mile is not scaled in any of the three versions.
    EXPECT_EQ(gState.expense.RatePerMile, 0.31);
    ASSERT_TRUE(ReadExpense());
    // "Mileage " with its trailing space is not the mileage category, so its figures stay as
    // written in each version.
    EXPECT_EQ(gState.expense.Miles, 1234);
    EXPECT_EQ(gState.expense.Amount, 372000);
  }
}

// The warning does not stop the script: the file is still opened and its expense read, with the
// amount unchanged.
TEST_F(ReaderTest, NewerVersionIsReportedAndReadAsVersion3) {
  ReportText report;
  report.version = "4";
  report.expenses = {ExpenseLine{}.Build()};
  Open(report);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{
                                "The Tallystrand Receiver is a newer version than this VB script and may not work "
                                "correctly.  Please update this VB script to version 4"}));
  EXPECT_EQ(plat::test::MessageBoxes()[0].caption, "Tallystrand Test Script");
  EXPECT_TRUE(ReadNextSelectedExpense());
  EXPECT_EQ(gState.expense.Amount, 125000);
}

TEST_F(ReaderTest, FileThatCannotBeReadEndsTheScriptWithItsPath) {
  // The path is shown as it was put together, with the step up from the Scripts folder left in it.
  const std::string path = kInstallFolder + "Scripts\\..\\Expense Reports\\Missing.txt";
  gState.ReportFileName = "Missing.txt";
  EXPECT_THROW(OpenReportFile(), ScriptEnd);

  // More categories than the reader keeps: the rest is read as the next block.
  ReportText report;
  report.categories.clear();
  // One more than the limit of 200. The last category line is then met where the reader expects a
  // count, which gives the type mismatch below.
  for (int i = 0; i < 201; ++i) report.categories.push_back(std::to_string(i) + ", \"C\", \"\"");
  WriteReportFile("Long", report.Build());
  gState.ReportFileName = "Long.txt";
  EXPECT_THROW(OpenReportFile(), ScriptEnd);

  // A file that ends inside the header.
  WriteReportFile("Short", "FmtVersionNum, 3\r\nReportType, \"Expense\"\r\n");
  gState.ReportFileName = "Short.txt";
  EXPECT_THROW(OpenReportFile(), ScriptEnd);

  // The boxes add up over the test, one for each failed opening in order.
  const auto boxes = plat::test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].caption, "Error opening Expense Report file: ");
  EXPECT_EQ(boxes[0].text, plat::SystemErrorText(ENOENT) + "\r\n" + path);
  EXPECT_EQ(boxes[1].text, "Type mismatch\r\n" + kInstallFolder + "Scripts\\..\\Expense Reports\\Long.txt");
  EXPECT_EQ(boxes[2].text, "Input past end of file\r\n" + kInstallFolder + "Scripts\\..\\Expense Reports\\Short.txt");
}

// A file shorter than its header says is refused before any expense is
// read, like a file that cannot be read; one that holds them all is read.
TEST_F(ReaderTest, AFileWithFewerExpensesThanItsCountIsRefused) {
  ReportText report;
  for (int i = 0; i < 3; ++i) report.expenses.push_back(ExpenseLine{}.Build());
  // The header of this text says three expenses, and the cuts below leave that count as it is.
  const std::string whole = report.Build();
  // The three lines are alike, so this length fits any of them.
  const std::string lastLine = ExpenseLine{}.Build() + "\r\n";
  // A missing final line end does no harm, since the last item is already complete. Cutting 40
  // characters reaches back into the rate per mile, so the last expense has too few items.
  // Removing one line or all three leaves whole lines but too few of them.
  const struct {
    const char* what;
    std::string text;
    bool refused;
  } cases[] = {
      {"whole", whole, false},
      {"without its last line end", whole.substr(0, whole.size() - 2), false},
      {"cut inside the last line", whole.substr(0, whole.size() - 40), true},
      {"the last line missing", whole.substr(0, whole.size() - lastLine.size()), true},
      {"only the header", whole.substr(0, whole.size() - 3 * lastLine.size()), true},
  };
  // Boxes from earlier cases stay in the list, so the expected number grows with each refusal and
  // must not grow for a file that is read.
  int refused = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteReportFile("Cut", c.text);
    gState.ReportFileName = "Cut.txt";
    if (c.refused) {
      ++refused;
      EXPECT_THROW(OpenReportFile(), ScriptEnd);
    } else {
      OpenReportFile();
      int read = 0;
      while (ReadNextSelectedExpense()) ++read;
      EXPECT_EQ(read, 3);
    }
    const auto boxes = plat::test::MessageBoxes();
    ASSERT_EQ(boxes.size(), static_cast<std::size_t>(refused));
    if (c.refused) {
      EXPECT_EQ(boxes.back().caption, "Error opening Expense Report file: ");
      EXPECT_EQ(boxes.back().text,
                "Input past end of file\r\n" + kInstallFolder + "Scripts\\..\\Expense Reports\\Cut.txt");
    }
  }
}

// 200 categories and 195 currencies still fit. The expense read at the end shows that both blocks
// were used up to their last line and the reader did not lose its place.
TEST_F(ReaderTest, ExactlyTheLimitsOfCategoriesAndCurrenciesAreRead) {
  ReportText report;
  report.categories.clear();
  for (int i = 0; i < 200; ++i) report.categories.push_back(std::to_string(i) + ", \"C\", \"\"");
  report.currencies.clear();
  for (int i = 0; i < 195; ++i)
    report.currencies.push_back(std::to_string(i) + ", \"K" + std::to_string(i) + "\", \"\", \"\", 1.000000");
  report.expenses = {ExpenseLine{}.Build()};
  Open(report);
  EXPECT_EQ(gState.Currencies.size(), 195u);
  EXPECT_EQ(gState.Currencies.back().name, "K194");
  EXPECT_TRUE(ReadNextSelectedExpense());
}

TEST_F(ReaderTest, DatesAreReadInTheRegionalShortDateOrder) {
  // Set before opening, because the dates in the header are read with it too.
  ASSERT_TRUE(
      plat::RegSetString(plat::RegRoot::CurrentUser, "Control Panel\\International", "sShortDate", "dd/MM/yyyy"));
  ReportText report;
  // Day first: this is March 1, where month first would make it January 3. The expense date below
  // is July 11 by the same rule.
  report.headerValues[7] = "#01/03/1999 09:00:00#";
  ExpenseLine e;
  e.date = "#11/07/2000 20:37:17#";
  report.expenses = {e.Build()};
  Open(report);
  EXPECT_EQ(gState.HeaderValues[7], Value(ScriptDate{1999, 3, 1}));
  ASSERT_TRUE(ReadExpense());
  EXPECT_EQ(gState.expense.ExpenseDate, (ScriptDate{2000, 7, 11}));
  EXPECT_FALSE(IsMonthFirstDateOrder());
}

class AmountTest : public ReaderTest {
 protected:
  // Writes and opens a new report with one expense for each call. The expense stays current
  // afterwards, so a test can ask for its amount again. The currency option is set after the read,
  // since it matters only to ExpenseAmount.
  double Amount(const char* amount, const char* rate, const char* currency) {
    ReportText report;
    ExpenseLine e;
    e.amount = amount;
    e.rate = rate;
    report.expenses = {e.Build()};
    Open(report);
    EXPECT_TRUE(ReadExpense());
    gState.UseWhichCurrency = currency;
    return ExpenseAmount();
  }
};

TEST_F(AmountTest, HomeAmountsAreRoundedToCentsForeignAmountsKept) {
  // 66.66666... is first rounded to 66.6667 and then to cents.
  EXPECT_EQ(Amount("100.000000", "1.500000", "HOME"), 66.67);
  EXPECT_EQ(Amount("10.005000", "1.000000", "HOME"), 10.01);
  // The foreign amount keeps its four places; the same figure in home currency gains half a cent.
  EXPECT_EQ(Amount("10.005000", "1.000000", "FOREIGN"), 10.005);
  EXPECT_EQ(Amount("-10.005000", "1.000000", "HOME"), -10.0);  // halves go up
  EXPECT_EQ(Amount("1.000000", "3.200000", "HOME"), 0.31);     // 0.3125 exactly
  EXPECT_EQ(Amount("0.000050", "1.000000", "HOME"), 0.0);      // 0.00005 ties to even at 4 places
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(AmountTest, ZeroExchangeRateIsReportedOnceNamingTheExpense) {
  EXPECT_EQ(Amount("12.500000", "0.000000", "HOME"), 0.0);
  // The amount is 0 again, but the list below still holds a single message.
  EXPECT_EQ(ExpenseAmount(), 0.0);  // asked again for the same expense
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{"Expense 1 (3/2/99, Lunch, \"\") has an exchange rate of 0; its amount cannot be "
                                      "converted to the home currency and is counted as 0."}));
  // The foreign amount needs no rate, so a rate of 0 does not affect it.
  gState.UseWhichCurrency = "FOREIGN";
  EXPECT_EQ(ExpenseAmount(), 12.5);
}

TEST_F(ReaderTest, Predicates) {
  struct Case {
    const char* category;
    const char* location;
    const char* name;
    const char* detail;
    bool expected;
  };
  // Entertainment needs no details. The three meals need at least one detail that is not blank,
  // and other categories do not count even with details. A trailing space in the category is
  // ignored, but its case is not.
  for (const Case& c :
       {Case{"Lunch", "  ", "", " ", false}, Case{"Lunch ", "Cafe", "", "", true}, Case{"Dinner", "", "", "talk", true},
        Case{"Breakfast", "", "Bob", "", true}, Case{"Entertainment", "", "", "", true},
        Case{"lunch", "Cafe", "", "", false}, Case{"Taxi", "Cafe", "", "", false}}) {
    // The expense is filled in directly, as the function looks at nothing but the current one.
    gState.expense.Category = c.category;
    gState.expense.DetailLocation = c.location;
    gState.expense.DetailName = c.name;
    gState.expense.DetailDescription = c.detail;
    EXPECT_EQ(IsEntertainmentDetail(), c.expected) << c.category << "|" << c.location;
  }

  for (const auto& [picture, monthFirst] : std::vector<std::pair<const char*, bool>>{
           {"M/d/yy", true}, {"dd.MM.yyyy", false}, {"yyyy-MM-dd", true}, {"d/M/yy", false}}) {
    ASSERT_TRUE(plat::RegSetString(plat::RegRoot::CurrentUser, "Control Panel\\International", "sShortDate", picture));
    // The regional settings are kept once read; without the reset the earlier picture would still
    // be used. For yyyy-MM-dd the answer is month first, because the month comes before the day.
    gState.regional.reset();
    EXPECT_EQ(IsMonthFirstDateOrder(), monthFirst) << picture;
  }

  // Both parts are trimmed, and the comma is put in only when both have text left.
  EXPECT_EQ(AppendWithComma(std::string(" Paris "), std::string("Lyon")), "Paris, Lyon");
  EXPECT_EQ(AppendWithComma(std::nullopt, std::string(" Lyon")), "Lyon");
  EXPECT_EQ(AppendWithComma(std::string("Paris"), std::nullopt), "Paris");
  EXPECT_EQ(AppendWithComma(std::string("  "), std::string("  ")), "");
  std::string b = "  Lyon  ";
  EXPECT_EQ(AppendWithComma(std::string("Paris"), b), "Paris, Lyon");
  EXPECT_EQ(b, "Lyon");  // a variable is trimmed in place

  // Everything from the first dot on is cut, not just the last extension, and the variable itself
  // is changed. A name without a dot stays as it is.
  std::string s = "Monthly.exe.bak";
  EXPECT_EQ(StripExtension(s), "Monthly");
  EXPECT_EQ(s, "Monthly");
  std::string none = "Monthly";
  EXPECT_EQ(StripExtension(none), "Monthly");
}

TEST_F(ReaderTest, DateSerialsWeekdaysAndTexts) {
  // Day 0 is December 30, 1899, so the first day of 1900 is 2, and earlier days are negative.
  EXPECT_EQ(DateToSerial({1899, 12, 30}), 0);
  EXPECT_EQ(DateToSerial({1900, 1, 1}), 2);
  EXPECT_EQ(DateToSerial({1999, 12, 31}), 36525);
  EXPECT_EQ(SerialToDate(36525), (ScriptDate{1999, 12, 31}));
  // Weekdays count from Sunday as 1.
  EXPECT_EQ(Weekday({1999, 12, 31}), 6);  // a Friday
  EXPECT_EQ(Weekday({1899, 12, 30}), 7);  // a Saturday
  EXPECT_EQ(DateText({1999, 1, 15}, "MMM yyyy"), "Jan 1999");
  EXPECT_EQ(LongDateText({1999, 12, 31}), "Friday, December 31, 1999");
  // Goes there and back from 1897 to 2119, across the zero day and across 1900, which has no
  // February 29.
  for (long s = -1000; s < 80000; s += 7) EXPECT_EQ(DateToSerial(SerialToDate(s)), s);
}

}  // namespace
}  // namespace script::test

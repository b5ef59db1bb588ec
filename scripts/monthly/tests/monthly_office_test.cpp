// The Monthly program run as the receiver runs it (from the Scripts folder,
// the report title on its command line, unattended), each result checked on
// the saved workbook read back through a second office.
#include <gtest/gtest.h>

#include <string>

#include "platform/registry.h"
#include "platform/testing/test_prefix.h"
#include "script_run.h"
#include "variant_printer.h"

namespace script::test {
namespace {

// Gives each test a template and an options file under the names that monthly::Info() lists. A
// test fills a ReportText, calls Run and checks the cells of the workbook that comes back, so a
// change to the page layout constants has to be followed here by hand: the cell addresses are
// literals.
class MonthlyRunTest : public ScriptRunFixture {
 protected:
  void SetUp() override {
    ScriptRunFixture::SetUp();
    UseTemplate(MONTHLY_TEMPLATE_PATH);
    WriteScriptsFile("Monthly.dat", plat::test::ReadHostFile(MONTHLY_OPTIONS_PATH));
  }

  // Whatever host file is given, it is stored as Monthly.xlt, so a second call replaces the
  // template SetUp put there. It has to come before Run, as
  // FilledRateCellKeepsTheFormsMileageFormula does it.
  void UseTemplate(const char* hostPath) { WriteScriptsFile("Monthly.xlt", plat::test::ReadHostFile(hostPath)); }

  // Writes the report, runs the program on it and opens what it saved.
  excel::Workbook Run(const ReportText& report, bool expectFailure = false) {
    // The short name and the report title turn up again in the name of the saved output, such as
    // "March report - Monthly.pdf"; tests that open the PDF rely on both.
    return RunProgram(MONTHLY_PROGRAM_PATH, "Monthly", "March report", report, expectFailure);
  }

  static std::string Line(ExpenseLine e) { return e.Build(); }
  static ExpenseLine Expense(const std::string& date, const std::string& category, const std::string& amount) {
    return ExpenseOn(date, category, amount);
  }
};

// One day that reaches the totals row, the entertainment listing and the travel list at once. The
// three expenses stay in one DayTotals until the day is flushed at the end of the run, so they
// share row 9.
TEST_F(MonthlyRunTest, ThreeExpensesOfOneDay) {
  ReportText report;
  ExpenseLine lunch = Expense("3/3/99", "Lunch", "12.500000");
  lunch.location = "Union Oyster House";
  lunch.name = "J. Doe";
  lunch.folder = "Acme deal";
  lunch.detail = "Contract review";
  lunch.description = "Lunch with client";
  ExpenseLine taxi = Expense("3/3/99", "Taxi", "8.000000");
  ExpenseLine mileage = Expense("3/3/99", "Mileage", "37.200000");
  mileage.miles = "120.000000";
  mileage.description = "Client visit";
  mileage.location = "Cambridge";
  report.expenses = {Line(lunch), Line(taxi), Line(mileage)};

  excel::Workbook book = Run(report);
  // The expected order has the newest page in front and the template last.
  EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Mar 1999", "Template"}));
  // Compared as "not Visible", so that any hidden state of the sheet passes.
  EXPECT_NE(book.Worksheets("Template").Visible(), excel::XlSheetVisibility::Visible);
  excel::Worksheet page = book.Worksheets("Mar 1999");

  // One employee-paid day row, every total in its column.
  EXPECT_EQ(page.Range("A9").Value(), Day(1999, 3, 3));
  EXPECT_EQ(page.Range("A9").NumberFormat(), "m/d/yy");
  // A total at index i goes to column 3 + i: miles at index 0 to C, Taxi at 2 to E, Lunch at 7 to
  // J. The row is written as one block, so unused categories hold 0 rather than nothing. N lies
  // past the block's last column M and is the form's own sum: 37.2 + 8 + 12.5 = 57.7, without the
  // 120 miles.
  const std::pair<const char*, double> row9[] = {{"C9", 120}, {"D9", 37.2}, {"E9", 8}, {"F9", 0},
                                                 {"G9", 0},   {"H9", 0},    {"I9", 0}, {"J9", 12.5},
                                                 {"K9", 0},   {"L9", 0},    {"M9", 0}, {"N9", 57.7}};
  for (const auto& [cell, value] : row9) EXPECT_NEAR(page.Range(cell).Value().Number(), value, 1e-9) << cell;
  // rfind with start position 0 can match only at the very beginning, so the result is 0 exactly
  // when the text starts with "=".
  EXPECT_NE(page.Range("D9").Formula().rfind('=', 0), 0u) << "the report's rate is in force: D holds the amount";
  EXPECT_TRUE(page.Range("A10").Value().IsEmpty());
  // All company totals of the day are zero, so HasEntry keeps that block's first row unwritten.
  EXPECT_TRUE(page.Range("A23").Value().IsEmpty());

  // The lunch has details: listed under meals and entertainment.
  EXPECT_EQ(page.Range("A42").Value(), Day(1999, 3, 3));
  EXPECT_EQ(page.Range("A42").NumberFormat(), "m/d/yy");
  EXPECT_EQ(page.Range("B42").Value(), excel::Variant("Union Oyster House"));
  // Name and folder share one cell, joined by AppendWithComma; the description and the detail have
  // cells of their own in K and H.
  EXPECT_EQ(page.Range("C42").Value(), excel::Variant("J. Doe, Acme deal"));
  EXPECT_EQ(page.Range("H42").Value(), excel::Variant("Contract review"));
  EXPECT_EQ(page.Range("K42").Value(), excel::Variant("Lunch with client"));
  EXPECT_EQ(page.Range("N42").Value(), excel::Variant(12.5));
  EXPECT_TRUE(page.Range("A43").Value().IsEmpty());
  EXPECT_TRUE(page.Range("A58").Value().IsEmpty());  // the taxi is no "other" expense

  // The mileage expense is travel.
  EXPECT_EQ(page.Range("P2").Value(), Day(1999, 3, 3));
  // The travel text joins description, location and detail description. The last is not set here,
  // and no comma may be left behind for it.
  EXPECT_EQ(page.Range("Q2").Value(), excel::Variant("Client visit, Cambridge"));
  EXPECT_TRUE(page.Range("P3").Value().IsEmpty());

  // Header, rate from the report, totals and summary.
  EXPECT_EQ(page.Range("C3").Value(), excel::Variant("Ann Smith"));
  EXPECT_EQ(page.Range("L3").Value(), excel::Variant("Sales"));
  EXPECT_EQ(page.Range("H5").Value(), excel::Variant("Boston"));
  EXPECT_EQ(page.Range("L5").Value(), excel::Variant(250.0));
  // The page's own dates: its first and last day, not the report's.
  EXPECT_EQ(page.Range("C6").Value(), Day(1999, 3, 3));
  EXPECT_EQ(page.Range("H6").Value(), Day(1999, 3, 3));
  // Checks the length alone: a plain "m/d/yy" has 6 characters and would fail.
  EXPECT_GE(page.Range("H6").NumberFormat().size(), 12u);
  EXPECT_EQ(page.Range("L6").Value(), excel::Variant(0.31));
  EXPECT_EQ(page.Range("L1").Value(), excel::Variant("US Dollar"));
  EXPECT_EQ(page.Range("C8").Value(), excel::Variant("Miles"));
  EXPECT_NEAR(page.Range("N21").Value().Number(), 57.7, 1e-9);
  EXPECT_NEAR(page.Range("C21").Value().Number(), 120, 1e-9);
  EXPECT_NEAR(page.Range("N36").Value().Number(), 57.7, 1e-9);
  // The balance is what the employee paid less the cash advance in L5: 57.7 - 250 = -192.3, a
  // negative amount.
  EXPECT_NEAR(page.Range("N38").Value().Number(), 57.7 - 250, 1e-9);
  EXPECT_NEAR(page.Range("N54").Value().Number(), 12.5, 1e-9);
}

TEST_F(MonthlyRunTest, LunchWithoutDetailsIsTotalledNotListed) {
  ReportText report;
  ExpenseLine lunch = Expense("3/5/99", "Lunch", "15.000000");
  lunch.description = "Lunch";  // a description is no detail
  ExpenseLine blanks = Expense("3/5/99", "Breakfast", "6.000000");
  blanks.location = "   ";
  report.expenses = {Line(lunch), Line(blanks)};

  excel::Worksheet page = Run(report).Worksheets("Mar 1999");
  EXPECT_EQ(page.Range("A9").Value(), Day(1999, 3, 5));
  EXPECT_NEAR(page.Range("J9").Value().Number(), 15, 1e-9);
  EXPECT_NEAR(page.Range("I9").Value().Number(), 6, 1e-9);
  for (const char* cell : {"A42", "B42", "K42", "N42", "A58", "N58"})
    EXPECT_TRUE(page.Range(cell).Value().IsEmpty()) << cell;
}

// CompanyPaid picks which of the two DayTotals an amount is added to, and each non-zero one gets
// its own row. One day therefore fills row 9 and row 23, both with the same date.
TEST_F(MonthlyRunTest, CompanyPaidDinnerGoesToTheCompanyBlock) {
  ReportText report;
  ExpenseLine lunch = Expense("3/6/99", "Lunch", "9.000000");
  ExpenseLine dinner = Expense("3/6/99", "Dinner", "80.000000");
  dinner.companyPaid = "1";
  dinner.paid = "Corporate card";
  dinner.location = "Chez Marie";
  report.expenses = {Line(lunch), Line(dinner)};

  excel::Worksheet page = Run(report).Worksheets("Mar 1999");
  EXPECT_EQ(page.Range("A23").Value(), Day(1999, 3, 6));
  EXPECT_NEAR(page.Range("K23").Value().Number(), 80, 1e-9);
  // Zero and not empty: the lunch went to the employee's totals, but the company row is written
  // across all its columns.
  EXPECT_NEAR(page.Range("J23").Value().Number(), 0, 1e-9);
  EXPECT_EQ(page.Range("A9").Value(), Day(1999, 3, 6));
  EXPECT_NEAR(page.Range("J9").Value().Number(), 9, 1e-9);
  EXPECT_NEAR(page.Range("K9").Value().Number(), 0, 1e-9);
  EXPECT_TRUE(page.Range("A24").Value().IsEmpty());
  EXPECT_EQ(page.Range("B42").Value(), excel::Variant("Chez Marie"));  // listed as well, paid by whoever
  EXPECT_NEAR(page.Range("N21").Value().Number(), 9, 1e-9);
  EXPECT_NEAR(page.Range("N31").Value().Number(), 80, 1e-9);
  // N36 adds both blocks, 9 + 80 = 89, while N38 below starts from the employee's 9 alone.
  EXPECT_NEAR(page.Range("N36").Value().Number(), 89, 1e-9);
  EXPECT_NEAR(page.Range("N38").Value().Number(), 9 - 250, 1e-9);  // the company's share is not due
}

// The employee block has 12 rows, 9 to 20. A day is written when the next day's first expense
// arrives, and the last one after the loop. At that final flush the block is full and the 13th has
// an entry, so FlushDay starts the second page before writing it.
TEST_F(MonthlyRunTest, ThirteenDaysContinueOnASecondPage) {
  ReportText report;
  for (int day = 1; day <= 13; ++day)
    report.expenses.push_back(Line(Expense("3/" + std::to_string(day) + "/99", "Lodging", "100.000000")));

  excel::Workbook book = Run(report);
  EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Mar 1999 -  2", "Mar 1999", "Template"}));
  excel::Worksheet first = book.Worksheets("Mar 1999"), second = book.Worksheets("Mar 1999 -  2");
  // Day 1 is in row 9, hence 8 + day; day 12 takes the last row, 20.
  for (int day = 1; day <= 12; ++day)
    EXPECT_EQ(first.Cells(8 + day, 1).Value(), Day(1999, 3, day)) << "row " << 8 + day;
  EXPECT_NEAR(first.Range("N21").Value().Number(), 1200, 1e-9);
  EXPECT_EQ(second.Range("A9").Value(), Day(1999, 3, 13));
  EXPECT_NEAR(second.Range("H9").Value().Number(), 100, 1e-9);
  EXPECT_TRUE(second.Range("A10").Value().IsEmpty());
  // The first page is closed before the 13th is noted, so its Through date stays at the 12th.
  // Noting the day ahead of the page change would put the 13th on both pages.
  EXPECT_EQ(first.Range("H6").Value(), Day(1999, 3, 12));
  EXPECT_EQ(second.Range("H6").Value(), Day(1999, 3, 13));
  // The header repeats, the cash advance does not.
  EXPECT_EQ(second.Range("C3").Value(), excel::Variant("Ann Smith"));
  EXPECT_EQ(first.Range("C6").Value(), Day(1999, 3, 1));
  EXPECT_EQ(second.Range("C6").Value(), Day(1999, 3, 13));
  EXPECT_EQ(first.Range("L5").Value(), excel::Variant(250.0));
  EXPECT_TRUE(second.Range("L5").Value().IsEmpty());
  // With no advance on this page, the balance is the full 100; repeating the advance would deduct
  // it twice over the two pages.
  EXPECT_NEAR(second.Range("N38").Value().Number(), 100, 1e-9);
}

// The first expense of April flushes March 30 while the March page is still in use. Parking then
// only adds to the totals, since it goes to no list. Supplies needs a listing row, and
// CheckMonthChange makes the April page at that point, before the row is taken.
TEST_F(MonthlyRunTest, MarchThenApril) {
  ReportText report;
  ExpenseLine fares = Expense("3/30/99", "Fares", "220.000000");
  fares.description = "Flight BOS-ORD";
  report.expenses = {Line(Expense("3/29/99", "Phone", "4.000000")), Line(fares),
                     Line(Expense("4/2/99", "Parking", "12.000000")), Line(Expense("4/2/99", "Supplies", "3.500000"))};

  excel::Workbook book = Run(report);
  EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Apr 1999", "Mar 1999", "Template"}));
  excel::Worksheet march = book.Worksheets("Mar 1999"), april = book.Worksheets("Apr 1999");
  EXPECT_EQ(march.Range("C6").Value(), Day(1999, 3, 29));
  EXPECT_EQ(march.Range("H6").Value(), Day(1999, 3, 30));
  EXPECT_EQ(april.Range("C6").Value(), Day(1999, 4, 2));
  EXPECT_EQ(april.Range("H6").Value(), Day(1999, 4, 2));
  EXPECT_EQ(march.Range("A10").Value(), Day(1999, 3, 30));
  // Fares has index 4, which is column G.
  EXPECT_NEAR(march.Range("G10").Value().Number(), 220, 1e-9);
  EXPECT_EQ(march.Range("Q2").Value(), excel::Variant("Flight BOS-ORD"));
  // Parking and Supplies meet in one row although the page was made between them: starting a page
  // clears the lists but leaves the day's totals alone.
  EXPECT_EQ(april.Range("A9").Value(), Day(1999, 4, 2));
  EXPECT_NEAR(april.Range("E9").Value().Number(), 12, 1e-9);
  EXPECT_NEAR(april.Range("M9").Value().Number(), 3.5, 1e-9);
  EXPECT_TRUE(april.Range("A10").Value().IsEmpty());
  EXPECT_TRUE(april.Range("P2").Value().IsEmpty());  // a new page starts its own travel list
  EXPECT_EQ(april.Range("B58").Value(), excel::Variant("Supplies"));
  EXPECT_TRUE(march.Range("A58").Value().IsEmpty());
  EXPECT_TRUE(april.Range("L5").Value().IsEmpty());  // April is not the first page
}

// Two-digit years of the report file read back over the system's whole
// range of times: each month page and day row has the year written.
TEST_F(MonthlyRunTest, DatesAcrossTheCenturies) {
  // The years 70 and 99 belong to the 1900s, 00 to 37 to the 2000s. 12/31/29 and 1/1/30 are
  // neighbouring days and must stay so, without a jump of a century between them.
  const struct {
    const char* text;
    int year, month, day;
    const char* page;
  } dates[] = {{"1/2/70", 1970, 1, 2, "Jan 1970"},    {"12/31/99", 1999, 12, 31, "Dec 1999"},
               {"1/1/00", 2000, 1, 1, "Jan 2000"},    {"12/31/29", 2029, 12, 31, "Dec 2029"},
               {"1/1/30", 2030, 1, 1, "Jan 2030"},    {"6/15/35", 2035, 6, 15, "Jun 2035"},
               {"12/31/37", 2037, 12, 31, "Dec 2037"}};
  ReportText report;
  // The report's own dates span the same range, yet each page below has to show the day of its
  // single expense.
  report.headerValues[7] = "#1/2/70 9:00:00 AM#";
  report.headerValues[8] = "#12/31/37 6:15:00 PM#";
  for (const auto& d : dates) report.expenses.push_back(Line(Expense(d.text, "Parking", "4.000000")));

  excel::Workbook book = Run(report);
  std::vector<std::string> pages;
  // Inserting at the front turns the list round, because later months stand before earlier ones in
  // the workbook.
  for (const auto& d : dates) pages.insert(pages.begin(), d.page);
  pages.push_back("Template");
  EXPECT_EQ(SheetNames(book), pages);
  for (const auto& d : dates) {
    excel::Worksheet page = book.Worksheets(d.page);
    EXPECT_EQ(page.Range("A9").Value(), Day(d.year, d.month, d.day)) << d.page;
    EXPECT_EQ(page.Range("H6").Value(), Day(d.year, d.month, d.day)) << d.page;
  }
  EXPECT_EQ(book.Worksheets("Jan 1970").Range("C6").Value(), Day(1970, 1, 2));
}

// A template that brings its own rate keeps the formula in the employee's mileage cell.
// WriteTotalsRow reads that formula from the sheet and puts it back in the block it writes. The
// company block has no such exception.
TEST_F(MonthlyRunTest, FilledRateCellKeepsTheFormsMileageFormula) {
  // Replaces the template from SetUp before the run starts.
  UseTemplate(MONTHLY_RATED_TEMPLATE_PATH);
  ReportText report;
  ExpenseLine own = Expense("3/8/99", "Mileage", "45.000000");  // at the handheld's 0.45
  own.miles = "100.000000";
  ExpenseLine pool = Expense("3/8/99", "Mileage", "22.500000");
  pool.miles = "50.000000";
  pool.companyPaid = "1";
  report.expenses = {Line(own), Line(pool)};

  excel::Worksheet page = Run(report).Worksheets("Mar 1999");
  EXPECT_EQ(page.Range("L6").Value(), excel::Variant(0.31));
  EXPECT_EQ(page.Range("D9").Formula(), "=C9*$L$6");
  EXPECT_NEAR(page.Range("C9").Value().Number(), 100, 1e-9);
  // The form works out 100 miles at 0.31 as 31. The 45 the report gives for the expense is not
  // used in this cell.
  EXPECT_NEAR(page.Range("D9").Value().Number(), 31, 1e-9);
  EXPECT_NEAR(page.Range("C23").Value().Number(), 50, 1e-9);
  EXPECT_NEAR(page.Range("D23").Value().Number(), 22.5, 1e-9);  // the company's block keeps the amount
  EXPECT_NE(page.Range("D23").Formula().rfind('=', 0), 0u);
  // The balance follows the formula's result too: 31 - 250 = -219, not 45 - 250.
  EXPECT_NEAR(page.Range("N38").Value().Number(), 31 - 250, 1e-9);
}

// HasEntry looks at each column, not at the sum of the row. Here both amounts are in the same
// column and cancel to 0, so no row is written. The same 20 and -20 in two different columns would
// still give a row.
TEST_F(MonthlyRunTest, DayThatSumsToZeroGetsNoRow) {
  ReportText report;
  ExpenseLine bought = Expense("3/7/99", "Supplies", "20.000000");
  bought.description = "Toner";
  ExpenseLine refund = Expense("3/7/99", "Supplies", "-20.000000");
  refund.description = "Toner returned";
  report.expenses = {Line(Expense("3/6/99", "Phone", "5.000000")), Line(bought), Line(refund),
                     Line(Expense("3/9/99", "Taxi", "0.000000"))};

  excel::Worksheet page = Run(report).Worksheets("Mar 1999");
  EXPECT_EQ(page.Range("A9").Value(), Day(1999, 3, 6));
  EXPECT_TRUE(page.Range("A10").Value().IsEmpty());
  EXPECT_TRUE(page.Range("A23").Value().IsEmpty());
  // Both lines of the day are still listed.
  EXPECT_EQ(page.Range("B58").Value(), excel::Variant("Supplies, Toner"));
  // The listing takes each expense as it comes, before any cancelling: the purchase in row 58, the
  // refund in row 59.
  EXPECT_NEAR(page.Range("N59").Value().Number(), -20, 1e-9);
  // WriteDayRows notes the day even if it writes neither row, so the taxi ride of 0 on the 9th
  // moves the Through date.
  EXPECT_EQ(page.Range("H6").Value(), Day(1999, 3, 9));  // the last day finished, rows or not
  EXPECT_NEAR(page.Range("N21").Value().Number(), 5, 1e-9);
}

TEST_F(MonthlyRunTest, DayFirstShortDate) {
  // Set ahead of Run, because FillWorkbook asks for the date order once, at its start, and keeps
  // it for the whole run.
  ASSERT_TRUE(
      plat::RegSetString(plat::RegRoot::CurrentUser, "Control Panel\\International", "sShortDate", "dd/MM/yyyy"));
  ReportText report;
  report.headerValues[7] = "#01/03/1999 09:00:00 AM#";
  report.headerValues[8] = "#05/03/1999 06:00:00 PM#";
  // 05/03 is the 5th of March here. Read month first, it would be May 3, and the tip's 12/03 would
  // be December 3.
  ExpenseLine dinner = Expense("05/03/1999", "Dinner", "30.000000");
  dinner.name = "Team";
  ExpenseLine fuel = Expense("05/03/1999", "Fuel", "25.000000");
  ExpenseLine tips = Expense("12/03/1999", "Tips", "2.000000");
  report.expenses = {Line(dinner), Line(fuel), Line(tips)};

  excel::Workbook book = Run(report);
  // One page proves the reading: month first, the expenses would fall into two months and make two
  // pages.
  EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Mar 1999", "Template"}));
  excel::Worksheet page = book.Worksheets("Mar 1999");
  EXPECT_EQ(page.Range("C6").Value(), Day(1999, 3, 5));  // the page's first day, not the report's
  // The Through date goes past the report's own March 5, because the tip on the 12th is later.
  EXPECT_EQ(page.Range("H6").Value(), Day(1999, 3, 12));
  for (const char* cell : {"A9", "A42"}) {
    EXPECT_EQ(page.Range(cell).Value(), Day(1999, 3, 5)) << cell;
    EXPECT_EQ(page.Range(cell).NumberFormat(), "d/m/yy") << cell;
  }
  EXPECT_EQ(page.Range("A10").Value(), Day(1999, 3, 12));
  EXPECT_EQ(page.Range("A10").NumberFormat(), "d/m/yy");
  EXPECT_EQ(page.Range("A58").Value(), Day(1999, 3, 12));
  EXPECT_EQ(page.Range("A58").NumberFormat(), "d/m/yy");
  // The travel date is written as a value without a number format of its own, so no format is
  // checked for P2.
  EXPECT_EQ(page.Range("P2").Value(), Day(1999, 3, 5));
  EXPECT_NEAR(page.Range("E9").Value().Number(), 25, 1e-9);
  EXPECT_NEAR(page.Range("K9").Value().Number(), 30, 1e-9);
}

// The listing holds 12 rows, 42 to 53. For the 13th guest NextRow finds it full and calls
// NewMonthPage, which clears the lists so that the entry starts again at row 42. The month has not
// changed, so the counter goes to 2 and the name gets its suffix.
TEST_F(MonthlyRunTest, FullEntertainmentListContinuesOnANewPage) {
  ReportText report;
  for (int i = 1; i <= 13; ++i) {
    ExpenseLine e = Expense("3/2/99", "Entertainment", std::to_string(i) + ".000000");
    e.description = "Guest " + std::to_string(i);
    report.expenses.push_back(Line(e));
  }
  excel::Workbook book = Run(report);
  EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Mar 1999 -  2", "Mar 1999", "Template"}));
  excel::Worksheet first = book.Worksheets("Mar 1999"), second = book.Worksheets("Mar 1999 -  2");
  EXPECT_EQ(first.Range("K53").Value(), excel::Variant("Guest 12"));
  EXPECT_EQ(second.Range("K42").Value(), excel::Variant("Guest 13"));
  EXPECT_TRUE(second.Range("A43").Value().IsEmpty());
  // The day is finished on the page in use: its row goes to the second
  // page. The first page was closed before any day was finished; its dates
  // are those of its listed expenses.
  EXPECT_TRUE(first.Range("A9").Value().IsEmpty());
  EXPECT_EQ(second.Range("A9").Value(), Day(1999, 3, 2));
  // The amounts 1 to 13 add up to 91, all on the second page: the page change in the middle of the
  // day does not reset the totals.
  EXPECT_NEAR(second.Range("M9").Value().Number(), 91, 1e-9);
  for (const auto& page : {first, second})
    for (const char* cell : {"C6", "H6"}) EXPECT_EQ(page.Range(cell).Value(), Day(1999, 3, 2)) << cell;
}

// The company block is the shorter one, with 8 rows from 23 to 30. It alone forces the new page
// here, while the employee block is still empty.
TEST_F(MonthlyRunTest, NinthCompanyPaidDayContinuesOnASecondPage) {
  ReportText report;
  for (int day = 1; day <= 9; ++day) {
    ExpenseLine hotel = Expense("3/" + std::to_string(day) + "/99", "Lodging", "100.000000");
    hotel.companyPaid = "1";
    report.expenses.push_back(Line(hotel));
  }
  excel::Workbook book = Run(report);
  EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Mar 1999 -  2", "Mar 1999", "Template"}));
  excel::Worksheet first = book.Worksheets("Mar 1999"), second = book.Worksheets("Mar 1999 -  2");
  // Day 1 is in row 23, hence 22 + day; day 8 takes the last row, 30.
  for (int day = 1; day <= 8; ++day)
    EXPECT_EQ(first.Cells(22 + day, 1).Value(), Day(1999, 3, day)) << "row " << 22 + day;
  EXPECT_TRUE(first.Range("A9").Value().IsEmpty());  // the employee's block is not involved
  EXPECT_EQ(second.Range("A23").Value(), Day(1999, 3, 9));
  // Lodging has index 5, so it stands in H in this block as in the employee's.
  EXPECT_NEAR(second.Range("H23").Value().Number(), 100, 1e-9);
  EXPECT_TRUE(second.Range("A24").Value().IsEmpty());
  EXPECT_TRUE(second.Range("A9").Value().IsEmpty());
  EXPECT_EQ(first.Range("H6").Value(), Day(1999, 3, 8));
  EXPECT_EQ(second.Range("H6").Value(), Day(1999, 3, 9));
}

// The same overflow as for entertainment, through the other listing: 12 rows from 58 to 69, the
// 13th item on a new page. The day's total of 91 again goes to the page in use when the day ends.
TEST_F(MonthlyRunTest, FullOtherExpensesListContinuesOnANewPage) {
  ReportText report;
  for (int i = 1; i <= 13; ++i) {
    ExpenseLine e = Expense("3/2/99", "Supplies", std::to_string(i) + ".000000");
    e.description = "Item " + std::to_string(i);
    report.expenses.push_back(Line(e));
  }
  excel::Workbook book = Run(report);
  EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Mar 1999 -  2", "Mar 1999", "Template"}));
  excel::Worksheet first = book.Worksheets("Mar 1999"), second = book.Worksheets("Mar 1999 -  2");
  EXPECT_EQ(first.Range("B69").Value(), excel::Variant("Supplies, Item 12"));
  EXPECT_EQ(second.Range("B58").Value(), excel::Variant("Supplies, Item 13"));
  EXPECT_NEAR(second.Range("N58").Value().Number(), 13, 1e-9);
  EXPECT_TRUE(second.Range("A59").Value().IsEmpty());
  EXPECT_TRUE(first.Range("A42").Value().IsEmpty());  // supplies are no entertainment
  EXPECT_EQ(second.Range("A9").Value(), Day(1999, 3, 2));
  EXPECT_NEAR(second.Range("M9").Value().Number(), 91, 1e-9);
}

// The selection drops the personal lunch, so the callback that makes the first page is not run.
// The report is handed over as text and not through Run, which would expect a saved workbook to
// open.
TEST_F(MonthlyRunTest, NoSelectedExpenseSaysSoAndSavesNoBlankForm) {
  ReportText report;
  ExpenseLine personal = Expense("3/2/99", "Lunch", "10.000000");
  personal.type = "Personal";
  report.expenses = {Line(personal)};
  // The expected message names the report, both selection options with their values and the
  // options file, so changing one of these texts or the default options breaks this test.
  ExpectNothingSelected(MONTHLY_PROGRAM_PATH, "March report", report.Build(), "Tallystrand Monthly Report",
                        "No expense of the report \"March report\" is selected by UseExpenses=ALL and "
                        "UseExpenseType=BUSINESS-ALL (Monthly.dat): no workbook was made.");
}

// More travel rows than a printed sheet holds: the page prints its form and
// then every row of its travel list, on sheets of their own.
TEST_F(MonthlyRunTest, EveryTravelRowOfALongListIsPrinted) {
  ReportText report;
  // One day of fuel makes 160 list rows but a single totals row, and no new page: the travel list
  // has no last row and cannot overflow.
  constexpr int kTrips = 160;
  for (int i = 1; i <= kTrips; ++i) {
    ExpenseLine fuel = Expense("3/2/99", "Fuel", "10.000000");
    // Counting from 1001 gives all trips four digits. With "Trip 1" a search would also succeed on
    // "Trip 10", and a missing row could go unnoticed.
    fuel.description = "Trip " + std::to_string(1000 + i);
    report.expenses.push_back(Line(fuel));
  }
  excel::Workbook book = Run(report);
  excel::Worksheet page = book.Worksheets("Mar 1999");
  // The list starts in row 2, so trip 160 is in row 161, column Q. Checking it first shows that
  // the list was filled before its printing is judged.
  EXPECT_FALSE(page.Cells(kTrips + 1, 17).Value().IsEmpty());
  const std::string pdf = gState.BaseFolder + "Expense Reports\\March report - Monthly.pdf";
  // The text fetched with 0 has to contain all trips, while that of page 1 below must contain
  // none.
  const std::string text = PdfPageText(pdf, 0);
  for (int i = 1; i <= kTrips; ++i) EXPECT_NE(text.find("Trip " + std::to_string(1000 + i)), std::string::npos) << i;
  // The form alone on the first sheet, the list after it.
  EXPECT_EQ(PdfPageText(pdf, 1).find("Trip "), std::string::npos);
  EXPECT_NE(PdfPageText(pdf, 1).find("Monthly Expense Report"), std::string::npos);
  // One sheet for the form and at least two for the 160 rows.
  EXPECT_GE(SavedPdfPages("Monthly", "March report"), 3);
}

// Fourteen days are more than the 12 rows of the employee block, and 14 tips more than the other
// listing holds, so the print is judged with a continuation page and long texts in it.
TEST_F(MonthlyRunTest, PrintsLegiblyOnLetterAndOnA4) {
  ReportText report;
  for (int day = 1; day <= 14; ++day) {
    const ExpenseLine lunch = LongLunchOn("3/" + std::to_string(day) + "/99");
    ExpenseLine taxi = Expense("3/" + std::to_string(day) + "/99", "Fares", "99.000000");
    taxi.description = "A long description of a train ride between two cities";
    ExpenseLine tips = Expense("3/" + std::to_string(day) + "/99", "Tips", "3.000000");
    tips.description = "Porter";
    report.expenses.insert(report.expenses.end(), {Line(lunch), Line(taxi), Line(tips)});
  }
  // The lambda runs the whole program again for each paper size and checks the PDF of that run;
  // the returned workbook is not needed.
  OnLetterAndA4([&](plat::PaperSize paper) {
    Run(report);
    ExpectLegiblePdf("Monthly", "March report", paper);
  });
}

// April's page is made when the expense of 3/3 arrives and 4/1 is flushed. The failure comes at
// the last flush: 3/3 is not in April, so a new page is asked for, its counter starts at 1 and
// "Mar 1999" is already taken. The 9.00 taxi is therefore on no page.
TEST_F(MonthlyRunTest, FailurePartWayIsReportedAndWhatWasFilledIsSaved) {
  // Out of date order, March would need a second page of the same name.
  ReportText report;
  report.expenses = {Line(Expense("3/2/99", "Taxi", "7.000000")), Line(Expense("4/1/99", "Taxi", "8.000000")),
                     Line(Expense("3/3/99", "Taxi", "9.000000"))};
  excel::Workbook book = Run(report, true);
  const auto boxes = plat::test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Error sending to Excel");
  EXPECT_FALSE(boxes[0].text.empty());
  EXPECT_EQ(boxes[0].text, "Cannot rename a sheet to the same name as another sheet.");
  // The pages made, and no half-made copy of the template.
  EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Apr 1999", "Mar 1999", "Template"}));
  // The exception leaves FillWorkbook before its call to HideTemplateSheet, yet the template must
  // be hidden in what is saved.
  EXPECT_NE(book.Worksheets("Template").Visible(), excel::XlSheetVisibility::Visible);
  EXPECT_NEAR(book.Worksheets("Mar 1999").Range("E9").Value().Number(), 7, 1e-9);
  EXPECT_NEAR(book.Worksheets("Apr 1999").Range("E9").Value().Number(), 8, 1e-9);
}

// A listing runs full on the first expense of a new month: the March page
// closes with March's days, the April page with April's, although no day
// row was written on the first April page.
TEST_F(MonthlyRunTest, APageStartedByAMonthsFirstExpenseHasItsOwnDates) {
  // The phone call of March 31 makes the first page. Item 1 opens the April page, items 1 to 12
  // fill its listing, and item 13 opens "Apr 1999 -  2". The phone call of April 3 then flushes
  // April 1 onto that second page.
  ReportText report;
  report.expenses.push_back(Line(Expense("3/31/99", "Phone", "3.000000")));
  for (int i = 1; i <= 13; ++i) {
    ExpenseLine e = Expense("4/1/99", "Supplies", std::to_string(i) + ".000000");
    e.description = "Item " + std::to_string(i);
    report.expenses.push_back(Line(e));
  }
  report.expenses.push_back(Line(Expense("4/3/99", "Phone", "2.000000")));
  excel::Workbook book = Run(report);
  EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Apr 1999 -  2", "Apr 1999", "Mar 1999", "Template"}));
  // The third page has different dates: item 13 notes April 1 as its first day, and the last flush
  // notes April 3.
  const struct {
    const char* page;
    excel::Variant from, through;
  } cases[] = {{"Mar 1999", Day(1999, 3, 31), Day(1999, 3, 31)},
               {"Apr 1999", Day(1999, 4, 1), Day(1999, 4, 1)},
               {"Apr 1999 -  2", Day(1999, 4, 1), Day(1999, 4, 3)}};
  for (const auto& c : cases) {
    excel::Worksheet page = book.Worksheets(c.page);
    EXPECT_EQ(page.Range("C6").Value(), c.from) << c.page;
    EXPECT_EQ(page.Range("H6").Value(), c.through) << c.page;
  }
  EXPECT_TRUE(book.Worksheets("Apr 1999").Range("A9").Value().IsEmpty());
  // The row for April 1 stands here although 12 of its 13 items are listed on the page before.
  EXPECT_EQ(book.Worksheets("Apr 1999 -  2").Range("A9").Value(), Day(1999, 4, 1));
}

}  // namespace
}  // namespace script::test

// The Heptora program run as the receiver runs it (from the Scripts folder,
// the report title on its command line, unattended), each result checked on
// the saved workbook read back through a second office. Office starts are
// slow, so each run carries several cases on weeks of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "excel/excel.h"
#include "platform/registry.h"
#include "platform/testing/test_prefix.h"
#include "report_builder.h"
#include "script_run.h"
#include "variant_printer.h"

namespace script::test {
namespace {

excel::Variant Text(const char* t) { return excel::Variant(t); }
excel::Variant Number(double n) { return excel::Variant(n); }
const excel::Variant kEmpty;

// One cell of one sheet of the saved workbook and what it must hold.
struct CellCase {
  const char* sheet;
  const char* cell;
  excel::Variant expected;
};

const std::string kTitle = "Weekly report";

class HeptoraRunTest : public ScriptRunFixture {
 protected:
  void SetUp() override {
    ScriptRunFixture::SetUp();
    InstallShipped("Heptora", HEPTORA_TEMPLATE_PATH, HEPTORA_OPTIONS_PATH);
  }

  excel::Workbook Run(const ReportText& report) { return RunProgram(HEPTORA_PROGRAM_PATH, "Heptora", kTitle, report); }

  // Pages of the saved PDF.
  long PdfPages() const {
    const std::string saved = gState.BaseFolder + "Expense Reports\\" + kTitle + " - Heptora.pdf";
    const std::string pdf = plat::test::ReadHostFile(plat::HostPath(saved));
    static const std::regex kPage("/Type\\s*/Page[^s]");
    return std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), kPage), std::sregex_iterator());
  }

  static void ExpectCells(const excel::Workbook& book, const std::vector<CellCase>& cases) {
    for (const CellCase& c : cases) {
      const excel::Variant actual = book.Worksheets(c.sheet).Range(c.cell).Value();
      if (c.expected.IsNumber() && actual.IsNumber())
        EXPECT_NEAR(actual.Number(), c.expected.Number(), 1e-9) << c.sheet << "!" << c.cell;
      else
        EXPECT_EQ(actual, c.expected) << c.sheet << "!" << c.cell;
    }
  }

  // The week's dates in row 4 of a sheet, first day in D, with their format.
  static void ExpectDateRow(const excel::Worksheet& sheet, int y, int m, int d, const std::string& format) {
    const double first = excel::DateSerial({y, m, d});
    for (int i = 0; i < 7; ++i) {
      const excel::Range cell = sheet.Cells(4, 4 + i);
      EXPECT_EQ(cell.Value(), excel::Variant::Date(first + i)) << sheet.Name() << " column " << 4 + i;
      EXPECT_EQ(cell.NumberFormat(), format) << sheet.Name() << " column " << 4 + i;
    }
  }

  static ExpenseLine CompanyPaid(ExpenseLine e) {
    e.companyPaid = "1";
    e.paid = "Corporate card";
    return e;
  }
  static ExpenseLine InCurrency(ExpenseLine e, const std::string& currency, const std::string& rate) {
    e.currency = currency;
    e.rate = rate;
    return e;
  }
};

// Month-first short date, weeks from Monday: one week per case.
TEST_F(HeptoraRunTest, WeeksOfOneReport) {
  ReportText report;
  std::vector<ExpenseLine> e;
  // Week 10: a single expense on Thursday 4 March 1999.
  e.push_back(ExpenseOn("3/4/99", "Taxi", "12.000000"));
  // Week 11: the toll spellings in both blocks, company-paid tips, a lunch
  // without details beside one with them, lower-case mileage, a zero amount.
  e.push_back(ExpenseOn("3/8/99", "Toll", "3.000000"));
  e.push_back(ExpenseOn("3/8/99", "Tolls", "4.000000"));
  e.push_back(CompanyPaid(ExpenseOn("3/9/99", "Toll", "5.000000")));
  e.push_back(CompanyPaid(ExpenseOn("3/9/99", "Tolls", "6.000000")));
  e.push_back(CompanyPaid(ExpenseOn("3/10/99", "Tips", "2.000000")));
  ExpenseLine plainLunch = ExpenseOn("3/10/99", "Lunch", "15.000000");
  plainLunch.description = "Lunch";  // a description is no detail
  e.push_back(plainLunch);
  ExpenseLine clientLunch = CompanyPaid(ExpenseOn("3/10/99", "Lunch", "20.000000"));
  clientLunch.description = "Client lunch";
  clientLunch.location = "Chez Marie";
  clientLunch.name = " J. Doe ";
  clientLunch.detail = "Contract review";
  e.push_back(clientLunch);
  ExpenseLine lowerMileage = ExpenseOn("3/11/99", "mileage", "10.000000");
  lowerMileage.miles = "20.000000";
  e.push_back(lowerMileage);
  ExpenseLine mileage = ExpenseOn("3/11/99", "Mileage", "31.000000");
  mileage.miles = "100.000000";
  mileage.od1 = "1000.000000";
  mileage.od2 = "1100.000000";
  mileage.perMile = "0.310000";
  mileage.location = "Springfield";
  mileage.description = "Client visit";
  e.push_back(mileage);
  ExpenseLine nothing = ExpenseOn("3/12/99", "Miscellaneous", "0.000000");
  nothing.description = "Voided";
  e.push_back(nothing);
  // Week 12: two rates of one currency, the same pair again in another case,
  // the first currency in another case.
  e.push_back(InCurrency(ExpenseOn("3/15/99", "Lunch", "9.000000"), "Euro", "0.900000"));
  e.push_back(InCurrency(ExpenseOn("3/16/99", "Dinner", "19.000000"), "Euro", "0.950000"));
  e.push_back(InCurrency(ExpenseOn("3/17/99", "Lunch", "9.000000"), "euro", "0.900000"));
  e.push_back(InCurrency(ExpenseOn("3/17/99", "Phone", "5.000000"), "us dollar", "1.000000"));
  // Week 13: 27 other expenses; the 27th starts a second sheet, which shows
  // no rate listed before.
  for (int i = 1; i <= 27; ++i) {
    ExpenseLine item = ExpenseOn("3/22/99", "Miscellaneous", "1.000000");
    item.description = "Item " + std::to_string(i);
    e.push_back(item);
  }
  e.push_back(InCurrency(ExpenseOn("3/23/99", "Lunch", "9.000000"), "Euro", "0.900000"));
  // Weeks 14 to 16: the 33rd meal, the 32nd mileage line and the 26th rate
  // each start a second sheet of their week.
  for (int i = 1; i <= 33; ++i) {
    ExpenseLine meal = ExpenseOn("3/29/99", "Entertainment", "2.000000");
    meal.description = "Meal " + std::to_string(i);
    e.push_back(meal);
  }
  for (int i = 1; i <= 32; ++i) {
    ExpenseLine drive = ExpenseOn("4/6/99", "Mileage", "3.100000");
    drive.miles = "10.000000";
    drive.description = "Drive " + std::to_string(i);
    e.push_back(drive);
  }
  for (int i = 1; i <= 26; ++i)
    e.push_back(InCurrency(ExpenseOn("4/14/99", "Phone", "1.000000"), "Pound", std::to_string(i) + ".000000"));
  // Week 53 of 1999 and week 1 of 2000: the same seven days on two sheets.
  e.push_back(ExpenseOn("12/31/99", "Lodging", "100.000000"));
  e.push_back(ExpenseOn("1/1/00", "Lodging", "90.000000"));
  for (const ExpenseLine& line : e) report.expenses.push_back(line.Build());

  excel::Workbook book = Run(report);
  EXPECT_EQ(SheetNames(book),
            (std::vector<std::string>{"Week 1, 2000", "Week 53, 1999", "Week 16 -  2, 1999", "Week 16, 1999",
                                      "Week 15 -  2, 1999", "Week 15, 1999", "Week 14 -  2, 1999", "Week 14, 1999",
                                      "Week 13 -  2, 1999", "Week 13, 1999", "Week 12, 1999", "Week 11, 1999",
                                      "Week 10, 1999", "Template"}));
  EXPECT_NE(book.Worksheets("Template").Visible(), excel::XlSheetVisibility::Visible);
  // Three sheets of paper per week sheet (the form, the rates with the
  // summary, the meals continued); the hidden template is not printed.
  EXPECT_EQ(PdfPages(), 3 * (book.WorksheetCount() - 1));

  ExpectDateRow(book.Worksheets("Week 10, 1999"), 1999, 3, 1, "ddd m/d");
  ExpectDateRow(book.Worksheets("Week 11, 1999"), 1999, 3, 8, "ddd m/d");
  ExpectDateRow(book.Worksheets("Week 13, 1999"), 1999, 3, 22, "ddd m/d");
  ExpectDateRow(book.Worksheets("Week 13 -  2, 1999"), 1999, 3, 22, "ddd m/d");
  ExpectDateRow(book.Worksheets("Week 53, 1999"), 1999, 12, 27, "ddd m/d");
  ExpectDateRow(book.Worksheets("Week 1, 2000"), 1999, 12, 27, "ddd m/d");

  ExpectCells(book, {
                        // Thursday is the fourth day: column G, the taxi row. The header and
                        // the cash advance are on the first sheet; the form sums the week.
                        {"Week 10, 1999", "G11", Number(12)},
                        {"Week 10, 1999", "F11", kEmpty},
                        {"Week 10, 1999", "H11", kEmpty},
                        {"Week 10, 1999", "B2", Text("Ann Smith")},
                        {"Week 10, 1999", "T2", Number(250)},
                        {"Week 10, 1999", "A5", Text("Miles")},
                        {"Week 10, 1999", "H1", Day(1999, 3, 7)},
                        {"Week 10, 1999", "K34", Number(12)},
                        {"Week 10, 1999", "U52", Number(12 - 250)},
                        {"Week 10, 1999", "A38", kEmpty},
                        {"Week 10, 1999", "A50", kEmpty},

                        // "Toll" and "Tolls" each have a row in one block only, the other
                        // spelling is miscellaneous; both are other expenses.
                        {"Week 11, 1999", "D10", Number(3)},
                        {"Week 11, 1999", "D21", Number(4)},
                        {"Week 11, 1999", "E33", Number(5)},
                        {"Week 11, 1999", "E26", Number(6)},
                        {"Week 11, 1999", "A38", Text("Toll")},
                        {"Week 11, 1999", "A39", Text("Tolls")},
                        {"Week 11, 1999", "A40", Text("Toll")},
                        {"Week 11, 1999", "A61", Text("Tolls")},
                        {"Week 11, 1999", "E61", Number(6)},
                        {"Week 11, 1999", "F61", Day(1999, 3, 9)},
                        // Company-paid tips are miscellaneous, not tips.
                        {"Week 11, 1999", "F33", Number(2)},
                        {"Week 11, 1999", "F12", kEmpty},
                        // Both lunches are summed, only the one with details is listed.
                        {"Week 11, 1999", "F16", Number(15)},
                        {"Week 11, 1999", "F30", Number(20)},
                        {"Week 11, 1999", "A44", Text("Client lunch, Chez Marie")},
                        {"Week 11, 1999", "D44", Text("J. Doe")},
                        {"Week 11, 1999", "G44", Text("Contract review")},
                        {"Week 11, 1999", "J44", Number(20)},
                        {"Week 11, 1999", "K44", Day(1999, 3, 10)},
                        {"Week 11, 1999", "A45", kEmpty},
                        // Lower-case mileage: logged, but summed and listed as an other
                        // category, and its distance is not counted.
                        {"Week 11, 1999", "M5", Day(1999, 3, 11)},
                        {"Week 11, 1999", "P5", Number(20)},
                        {"Week 11, 1999", "U5", Number(10)},
                        {"Week 11, 1999", "G21", Number(10)},
                        {"Week 11, 1999", "A62", Text("mileage")},
                        {"Week 11, 1999", "M6", Day(1999, 3, 11)},
                        {"Week 11, 1999", "N6", Number(1000)},
                        {"Week 11, 1999", "O6", Number(1100)},
                        {"Week 11, 1999", "P6", Number(100)},
                        {"Week 11, 1999", "Q6", Text("Springfield, Client visit")},
                        {"Week 11, 1999", "T6", Number(0.31)},
                        {"Week 11, 1999", "U6", Number(31)},
                        {"Week 11, 1999", "G5", Number(100)},
                        {"Week 11, 1999", "G6", Number(31)},
                        // A zero amount leaves its day cell alone but is still listed.
                        {"Week 11, 1999", "H21", kEmpty},
                        {"Week 11, 1999", "A63", Text("Miscellaneous, Voided")},
                        {"Week 11, 1999", "E63", Number(0)},
                        {"Week 11, 1999", "A64", kEmpty},
                        {"Week 11, 1999", "K34", Number(3 + 4 + 15 + 10 + 31)},
                        {"Week 11, 1999", "K35", Number(5 + 6 + 2 + 20)},
                        {"Week 11, 1999", "T2", kEmpty},
                        {"Week 11, 1999", "U52", Number(3 + 4 + 15 + 10 + 31)},
                        {"Week 11, 1999", "B2", Text("Ann Smith")},

                        // Amounts in the home currency; each pair listed once, the first
                        // currency never.
                        {"Week 12, 1999", "D16", Number(10)},
                        {"Week 12, 1999", "E17", Number(20)},
                        {"Week 12, 1999", "F16", Number(10)},
                        {"Week 12, 1999", "F14", Number(5)},
                        {"Week 12, 1999", "A50", Text("Euro")},
                        {"Week 12, 1999", "C50", Number(0.9)},
                        {"Week 12, 1999", "A51", Text("Euro")},
                        {"Week 12, 1999", "C51", Number(0.95)},
                        {"Week 12, 1999", "A52", kEmpty},

                        // The 27th other expense closes the first sheet with its totals and
                        // opens the second sheet at row 38.
                        {"Week 13, 1999", "A38", Text("Miscellaneous, Item 1")},
                        {"Week 13, 1999", "A40", Text("Miscellaneous, Item 3")},
                        {"Week 13, 1999", "A61", Text("Miscellaneous, Item 4")},
                        {"Week 13, 1999", "A83", Text("Miscellaneous, Item 26")},
                        {"Week 13, 1999", "D21", Number(26)},
                        {"Week 13, 1999", "E84", Number(26)},
                        {"Week 13, 1999", "E16", kEmpty},
                        {"Week 13 -  2, 1999", "A38", Text("Miscellaneous, Item 27")},
                        {"Week 13 -  2, 1999", "A39", kEmpty},
                        {"Week 13 -  2, 1999", "A61", kEmpty},
                        {"Week 13 -  2, 1999", "D21", Number(1)},
                        {"Week 13 -  2, 1999", "E16", Number(10)},
                        {"Week 13 -  2, 1999", "A50", kEmpty},
                        {"Week 13 -  2, 1999", "B2", Text("Ann Smith")},

                        // Meals: rows 44 to 47, then 88 to 115.
                        {"Week 14, 1999", "A47", Text("Meal 4")},
                        {"Week 14, 1999", "A87", Text("Description, place")},
                        {"Week 14, 1999", "A88", Text("Meal 5")},
                        {"Week 14, 1999", "A115", Text("Meal 32")},
                        {"Week 14, 1999", "J115", Number(2)},
                        {"Week 14, 1999", "D19", Number(64)},
                        {"Week 14 -  2, 1999", "A44", Text("Meal 33")},
                        {"Week 14 -  2, 1999", "A45", kEmpty},
                        {"Week 14 -  2, 1999", "D19", Number(2)},
                        // Mileage: rows 5 to 35.
                        {"Week 15, 1999", "Q35", Text("Drive 31")},
                        {"Week 15, 1999", "E5", Number(310)},
                        {"Week 15, 1999", "E6", Number(96.1)},
                        {"Week 15 -  2, 1999", "Q5", Text("Drive 32")},
                        {"Week 15 -  2, 1999", "M6", kEmpty},
                        {"Week 15 -  2, 1999", "E5", Number(10)},
                        // Rates: rows 50 to 74.
                        {"Week 16, 1999", "C74", Number(25)},
                        {"Week 16, 1999", "F14", Number(3.82)},  // 1/1 + 1/2 + ... + 1/25, each to the cent
                        {"Week 16 -  2, 1999", "A50", Text("Pound")},
                        {"Week 16 -  2, 1999", "C50", Number(26)},
                        {"Week 16 -  2, 1999", "A51", kEmpty},
                        {"Week 16 -  2, 1999", "F14", Number(0.04)},

                        // Friday 31 December 1999 and Saturday 1 January 2000.
                        {"Week 53, 1999", "H13", Number(100)},
                        {"Week 53, 1999", "I13", kEmpty},
                        {"Week 1, 2000", "I13", Number(90)},
                        {"Week 1, 2000", "H13", kEmpty},
                        {"Week 1, 2000", "H1", Day(2000, 1, 2)},
                    });
}

// Day-first short date: the date row shows the day before the month; a week
// that recurs out of date order gets the next free name.
TEST_F(HeptoraRunTest, DayFirstShortDate) {
  ASSERT_TRUE(
      plat::RegSetString(plat::RegRoot::CurrentUser, "Control Panel\\International", "sShortDate", "dd/MM/yyyy"));
  ReportText report;
  report.headerValues[7] = "#01/03/1999 09:00:00 AM#";
  report.headerValues[8] = "#15/03/1999 06:00:00 PM#";
  ExpenseLine misc = ExpenseOn("04/03/1999", "Miscellaneous", "7.000000");
  misc.description = "Courier";
  report.expenses = {misc.Build(), ExpenseOn("15/03/1999", "Taxi", "8.000000").Build(),
                     ExpenseOn("05/03/1999", "Taxi", "3.000000").Build()};

  excel::Workbook book = Run(report);
  EXPECT_EQ(SheetNames(book),
            (std::vector<std::string>{"Week 10 -  2, 1999", "Week 12, 1999", "Week 10, 1999", "Template"}));
  ExpectDateRow(book.Worksheets("Week 10, 1999"), 1999, 3, 1, "ddd d/m");
  ExpectDateRow(book.Worksheets("Week 10 -  2, 1999"), 1999, 3, 1, "ddd d/m");
  // A list date takes the system's short date format.
  EXPECT_EQ(book.Worksheets("Week 10, 1999").Range("F38").NumberFormat(), "dd/mm/yyyy");
  ExpectCells(book, {
                        {"Week 10, 1999", "G21", Number(7)},
                        {"Week 10, 1999", "A38", Text("Miscellaneous, Courier")},
                        {"Week 10, 1999", "F38", Day(1999, 3, 4)},
                        {"Week 10, 1999", "H1", Day(1999, 3, 7)},
                        {"Week 12, 1999", "D11", Number(8)},
                        {"Week 10 -  2, 1999", "H11", Number(3)},
                        {"Week 10 -  2, 1999", "G21", kEmpty},
                    });
}

// Weeks from Sunday: Thursday is the fifth day, and Sunday 7 March starts
// week 11. Amounts as entered, in the currency of the expense.
TEST_F(HeptoraRunTest, WeeksFromSundayInForeignAmounts) {
  UseOptions("FirstDayOfWeek=SUNDAY\r\nUseWhichCurrency=FOREIGN\r\n");
  ReportText report;
  std::vector<ExpenseLine> e;
  e.push_back(ExpenseOn("3/4/99", "Taxi", "12.000000"));
  e.push_back(InCurrency(ExpenseOn("3/7/99", "Taxi", "0.100000"), "Euro", "0.900000"));
  e.push_back(InCurrency(ExpenseOn("3/7/99", "Taxi", "0.200000"), "Euro", "0.900000"));
  for (const char* miles : {"0.100000", "0.200000"}) {
    ExpenseLine drive = ExpenseOn("3/8/99", "Mileage", "0.050000");
    drive.miles = miles;
    e.push_back(drive);
  }
  e.push_back(ExpenseOn("3/9/99", "Phone", "10.005000"));
  for (const ExpenseLine& line : e) report.expenses.push_back(line.Build());

  excel::Workbook book = Run(report);
  EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Week 11, 1999", "Week 10, 1999", "Template"}));
  ExpectDateRow(book.Worksheets("Week 10, 1999"), 1999, 2, 28, "ddd m/d");
  ExpectDateRow(book.Worksheets("Week 11, 1999"), 1999, 3, 7, "ddd m/d");
  ExpectCells(book, {
                        {"Week 10, 1999", "H11", Number(12)},
                        {"Week 10, 1999", "G11", kEmpty},
                        {"Week 11, 1999", "F14", Number(10.005)},
                        {"Week 11, 1999", "E6", Number(0.1)},
                        {"Week 11, 1999", "A50", Text("Euro")},
                        {"Week 11, 1999", "D11", Number(0.3)},
                        {"Week 11, 1999", "E5", Number(0.3)},
                    });
}

// Fourteen new rate pairs beside fourteen other expenses in one week: of
// rows 61 to 74, each goes to the list that reaches it first, and the other
// list goes on on the week's next sheet. Every rate and every expense is on
// a sheet, and no caption of the form stands in a row a list writes.
TEST_F(HeptoraRunTest, RatesAndOtherExpensesThatMeetKeepEveryRow) {
  ReportText report;
  constexpr int kPairs = 14;
  for (int i = 1; i <= kPairs; ++i) {
    ExpenseLine toll = InCurrency(ExpenseOn("3/2/99", "Toll", "2.000000"), "C" + std::to_string(10 + i),
                                  std::to_string(i) + ".500000");
    toll.description = "Bridge " + std::to_string(10 + i);
    report.expenses.push_back(toll.Build());
  }
  excel::Workbook book = Run(report);
  EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Week 10 -  2, 1999", "Week 10, 1999", "Template"}));
  // Others take rows 38 to 40 and 61 on; rates 50 to 60, until the twelfth
  // pair, whose row 61 the others hold: it starts the second sheet.
  ExpectCells(book, {
                        {"Week 10, 1999", "A61", Text("Toll, Bridge 14")},
                        {"Week 10, 1999", "A69", Text("Toll, Bridge 22")},
                        {"Week 10, 1999", "A60", Text("C21")},
                        {"Week 10, 1999", "C60", Number(11.5)},
                        {"Week 10 -  2, 1999", "A50", Text("C22")},
                        {"Week 10 -  2, 1999", "A38", Text("Toll, Bridge 23")},
                    });
  std::vector<std::string> texts;
  for (const char* sheet : {"Week 10, 1999", "Week 10 -  2, 1999"})
    for (long row = 38; row <= 83; ++row) {
      const excel::Variant a = book.Worksheets(sheet).Cells(row, 1).Value();
      if (a.IsText()) texts.push_back(a.Text());
    }
  for (int i = 1; i <= kPairs; ++i) {
    for (const std::string& wanted : {"C" + std::to_string(10 + i), "Toll, Bridge " + std::to_string(10 + i)})
      EXPECT_EQ(std::count(texts.begin(), texts.end(), wanted), 1) << wanted;
  }
  const std::string pdf = PdfPageText(gState.BaseFolder + "Expense Reports\\" + kTitle + " - Heptora.pdf", 0);
  for (int i = 1; i <= kPairs; ++i) EXPECT_NE(pdf.find("Bridge " + std::to_string(10 + i)), std::string::npos) << i;
  // The form's captions: none in a row and column that a list writes.
  excel::Worksheet form = book.Worksheets("Template");
  const struct {
    long first, last, leftColumn, rightColumn;
  } lists[] = {{5, 35, 13, 21}, {38, 40, 1, 6}, {44, 47, 1, 11}, {50, 83, 1, 6}, {88, 115, 1, 11}};
  for (const auto& l : lists)
    for (long row = l.first; row <= l.last; ++row)
      for (long column = l.leftColumn; column <= l.rightColumn; ++column)
        EXPECT_FALSE(form.Cells(row, column).Value().IsText()) << "row " << row << " column " << column;
  for (const char* caption : {"Exchange rates", "Other expenses, continued", "Total other expenses"})
    EXPECT_NE(pdf.find(caption), std::string::npos) << caption;
}

TEST_F(HeptoraRunTest, PrintsLegiblyOnLetterAndOnA4) {
  ReportText report;
  for (int day = 1; day <= 7; ++day) {
    const std::string date = "3/" + std::to_string(day) + "/99";
    const ExpenseLine lunch = LongLunchOn(date);
    ExpenseLine drive = ExpenseOn(date, "Mileage", "45.000000");
    drive.miles = "150.000000";
    drive.description = "A long drive to a customer in another town";
    ExpenseLine toll = InCurrency(ExpenseOn(date, "Toll", "3.000000"), "Euro", "1.1" + std::to_string(day));
    report.expenses.insert(report.expenses.end(), {lunch.Build(), drive.Build(), toll.Build()});
  }
  OnLetterAndA4([&](plat::PaperSize paper) {
    const excel::Workbook book = Run(report);
    ExpectLegiblePdf("Heptora", kTitle, paper);
    EXPECT_EQ(PdfPages(), 3 * (book.WorksheetCount() - 1));  // on either paper
  });
}

TEST_F(HeptoraRunTest, NoSelectedExpenseSaysSoAndSavesNoBlankForm) {
  ReportText report;
  ExpenseLine personal = ExpenseOn("3/2/99", "Lunch", "10.000000");
  personal.type = "Personal";
  report.expenses = {personal.Build()};
  ExpectNothingSelected(HEPTORA_PROGRAM_PATH, "Week report", report.Build(), "Tallystrand Heptora Weekly Report",
                        "No expense of the report \"Week report\" is selected by UseExpenses=ALL and "
                        "UseExpenseType=BUSINESS-ALL (Heptora.dat): no workbook was made.");
}

}  // namespace
}  // namespace script::test

// The Septora program run as the receiver runs it (from the Scripts folder,
// the report title on its command line, unattended), each result checked on
// the saved workbook read back through a second office. Cases that can
// share a workbook share one run, to keep office starts few.
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/testing/test_prefix.h"
#include "script_run.h"
#include "variant_printer.h"

namespace script::test {
namespace {

double Number(const excel::Worksheet& sheet, const char* cell) { return sheet.Range(cell).Value().Number(); }

class SeptoraRunTest : public ScriptRunFixture {
 protected:
  void SetUp() override {
    ScriptRunFixture::SetUp();
    InstallShipped("Septora", SEPTORA_TEMPLATE_PATH, SEPTORA_OPTIONS_PATH);
  }

  excel::Workbook Run(const ReportText& report) {
    return RunProgram(SEPTORA_PROGRAM_PATH, "Septora", "Week report", report);
  }
  static ExpenseLine Expense(const std::string& date, const std::string& category, const std::string& amount) {
    return ExpenseOn(date, category, amount);
  }
};

// Weeks across a new year, one week with most of the routing rules, a week
// whose meals list runs over, and a week that recurs out of date order.
TEST_F(SeptoraRunTest, WeeksRoutingOverflowAndARecurringWeek) {
  UseOptions("UseExpenseType=BUSINESS-ALL\r\n");  // the company-paid tips as well
  ReportText report;
  report.currencies.push_back("2, \"DEM\", \"DM\", \"\", 1.700000");
  std::vector<ExpenseLine> lines;
  lines.push_back(Expense("12/31/98", "Lodging", "80.000000"));  // Thursday of week 53
  lines.push_back(Expense("1/2/99", "Breakfast", "7.000000"));   // Saturday of week 1
  // Thursday 4 March 1999.
  ExpenseLine lunch = Expense("3/4/99", "Lunch", "12.500000");
  lunch.description = "Lunch on the road";  // a description is no detail
  ExpenseLine toll = Expense("3/4/99", "Toll", "3.000000");
  toll.description = "Mass Pike";
  ExpenseLine tolls = Expense("3/4/99", "Tolls", "2.000000");
  ExpenseLine tips = Expense("3/4/99", "Tips", "4.000000");
  tips.companyPaid = "1";
  ExpenseLine lowerMileage = Expense("3/4/99", "mileage", "10.000000");
  lowerMileage.miles = "20.000000";
  lowerMileage.description = "Pool car";
  ExpenseLine mileage = Expense("3/4/99", "Mileage", "31.000000");
  mileage.miles = "100.000000";
  ExpenseLine dinner = Expense("3/4/99", "Dinner", "170.000000");
  dinner.currency = "DEM";
  dinner.rate = "1.700000";
  dinner.description = "Business dinner";
  dinner.location = " Zum Adler ";
  dinner.name = "H. Weber";
  dinner.folder = "Frankfurt fair";
  dinner.detail = "Distributor contract  ";
  ExpenseLine hotel = Expense("3/4/99", "Lodging", "180.000000");
  hotel.currency = "DEM";
  hotel.rate = "1.800000";
  ExpenseLine taxi = Expense("3/4/99", "Taxi", "17.000000");
  taxi.currency = "dem";
  taxi.rate = "1.700000";
  ExpenseLine phone = Expense("3/4/99", "Phone", "5.000000");
  phone.currency = "us dollar";
  ExpenseLine nothing = Expense("3/5/99", "Supplies", "0.000000");
  for (const ExpenseLine& e : {lunch, toll, tolls, tips, lowerMileage, mileage, dinner, hotel, taxi, phone, nothing})
    lines.push_back(e);
  // 23 dinners with guests on Tuesday 23 March.
  for (int i = 1; i <= 23; ++i) {
    ExpenseLine meal = Expense("3/23/99", "Dinner", std::to_string(i) + ".000000");
    meal.name = "Guest " + std::to_string(i);
    lines.push_back(meal);
  }
  lines.push_back(Expense("1/2/99", "Taxi", "6.000000"));  // week 1 again, out of date order
  for (const ExpenseLine& e : lines) report.expenses.push_back(e.Build());

  excel::Workbook book = Run(report);
  EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Week 1 -  2, 1999", "Week 13 -  2, 1999", "Week 13, 1999",
                                                        "Week 10, 1999", "Week 1, 1999", "Week 53, 1998", "Template"}));
  EXPECT_NE(book.Worksheets("Template").Visible(), excel::XlSheetVisibility::Visible);
  // Two sheets of paper per week sheet: the form, then the lists
  // continued; the hidden template prints none.
  const long weekSheets = book.WorksheetCount() - 1, pages = SavedPdfPages("Septora", "Week report");
  EXPECT_EQ(pages, 2 * weekSheets) << pages << " pages for " << weekSheets << " week sheets";

  // One calendar week, two week numbers: each sheet ends on 3 January.
  excel::Worksheet w53 = book.Worksheets("Week 53, 1998"), w1 = book.Worksheets("Week 1, 1999");
  EXPECT_EQ(w53.Range("WeekEnding").Value(), Day(1999, 1, 3));
  EXPECT_EQ(w1.Range("WeekEnding").Value(), Day(1999, 1, 3));
  EXPECT_EQ(Number(w53, "I20"), 80);
  EXPECT_EQ(Number(w1, "K23"), 7);
  EXPECT_EQ(w53.Range("F12").Value(), Day(1998, 12, 28));
  // The cash advance stands on the first sheet of the run only.
  EXPECT_EQ(Number(w53, "L6"), 250);
  EXPECT_NEAR(Number(w53, "M35"), 80 - 250, 1e-9);
  EXPECT_TRUE(w1.Range("L6").Value().IsEmpty());
  EXPECT_EQ(w1.Range("D3").Value(), excel::Variant("Ann Smith"));

  excel::Worksheet w10 = book.Worksheets("Week 10, 1999");
  EXPECT_EQ(w10.Range("WeekEnding").Value(), Day(1999, 3, 7));
  EXPECT_EQ(w10.Range("L1").Value(), Day(1999, 3, 7));
  const char* const captions[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(w10.Cells(11, 6 + i).Value(), excel::Variant(captions[i])) << i;
    EXPECT_EQ(w10.Cells(12, 6 + i).Value(), Day(1999, 3, 1 + i)) << i;
  }
  // Thursday is column I. Group rows, each as the grid routes them.
  const std::pair<const char*, double> thursday[] = {
      {"I13", 100}, {"I14", 31}, {"I17", 10}, {"I18", 4},   {"I20", 100},   {"I21", 5},    {"I24", 12.5},
      {"I25", 100}, {"I29", 15}, {"I19", 45}, {"I22", 105}, {"I27", 112.5}, {"I30", 277.5}};
  for (const auto& [cell, value] : thursday) EXPECT_NEAR(Number(w10, cell), value, 1e-9) << cell;
  for (const char* cell : {"H24", "J24", "I15", "I16", "I23", "I26", "I28", "J28", "J29"})
    EXPECT_TRUE(w10.Range(cell).Value().IsEmpty()) << cell;  // no sum there; the zero supplies left J28 alone
  EXPECT_NEAR(Number(w10, "M30"), 277.5, 1e-9);
  EXPECT_NEAR(Number(w10, "M34"), 0, 1e-9);
  EXPECT_NEAR(Number(w10, "M35"), 277.5, 1e-9);
  // Other expenses: Toll, Tolls and the lower-case mileage; not the lunch,
  // the tips, the real mileage or the zero supplies.
  EXPECT_EQ(w10.Range("C34").Value(), excel::Variant("Toll, Mass Pike"));
  EXPECT_EQ(Number(w10, "F34"), 3);
  EXPECT_EQ(w10.Range("G34").Value(), Day(1999, 3, 4));
  EXPECT_EQ(w10.Range("C35").Value(), excel::Variant("Tolls"));
  EXPECT_EQ(w10.Range("C36").Value(), excel::Variant("mileage, Pool car"));
  EXPECT_EQ(Number(w10, "F36"), 10);
  EXPECT_TRUE(w10.Range("C37").Value().IsEmpty());
  EXPECT_NEAR(Number(w10, "F38"), 15, 1e-9);
  // Meals and entertainment: the dinner with guests alone.
  EXPECT_EQ(w10.Range("C41").Value(), excel::Variant("Dinner, Business dinner"));
  EXPECT_EQ(w10.Range("E41").Value(), excel::Variant("Zum Adler"));
  EXPECT_EQ(w10.Range("G41").Value(), excel::Variant("H. Weber, Frankfurt fair"));
  EXPECT_EQ(w10.Range("J41").Value(), excel::Variant("Distributor contract"));
  EXPECT_EQ(Number(w10, "L41"), 100);
  EXPECT_EQ(w10.Range("M41").Value(), Day(1999, 3, 4));
  EXPECT_TRUE(w10.Range("C42").Value().IsEmpty());
  // Exchange rates: DEM at 1.7 and at 1.8, once each; neither the taxi at
  // "dem" 1.7 nor the phone in "us dollar".
  EXPECT_EQ(w10.Range("I61").Value(), Day(1999, 3, 4));
  EXPECT_EQ(w10.Range("J61").Value(), excel::Variant("DEM"));
  EXPECT_EQ(w10.Range("L61").Value(), excel::Variant("DM"));
  EXPECT_EQ(Number(w10, "M61"), 1.7);
  EXPECT_EQ(w10.Range("J62").Value(), excel::Variant("DEM"));
  EXPECT_EQ(Number(w10, "M62"), 1.8);
  EXPECT_TRUE(w10.Range("J63").Value().IsEmpty());

  // The 23rd meal closes the first sheet of week 13 and opens the second.
  excel::Worksheet w12 = book.Worksheets("Week 13, 1999"), w12b = book.Worksheets("Week 13 -  2, 1999");
  EXPECT_EQ(w12.Range("G41").Value(), excel::Variant("Guest 1"));
  EXPECT_EQ(w12.Range("G45").Value(), excel::Variant("Guest 5"));
  EXPECT_EQ(w12.Range("G92").Value(), excel::Variant("Guest 6"));
  EXPECT_EQ(w12.Range("G108").Value(), excel::Variant("Guest 22"));
  EXPECT_EQ(Number(w12, "G25"), 253);  // 1 + ... + 22
  EXPECT_EQ(Number(w12, "L46"), 253);
  EXPECT_EQ(w12.Range("WeekEnding").Value(), Day(1999, 3, 28));
  EXPECT_EQ(w12b.Range("G41").Value(), excel::Variant("Guest 23"));
  EXPECT_TRUE(w12b.Range("G42").Value().IsEmpty());
  EXPECT_TRUE(w12b.Range("G92").Value().IsEmpty());
  EXPECT_EQ(Number(w12b, "G25"), 23);
  EXPECT_EQ(w12b.Range("WeekEnding").Value(), Day(1999, 3, 28));
  EXPECT_EQ(w12b.Range("D3").Value(), excel::Variant("Ann Smith"));
  EXPECT_EQ(w12b.Range("F11").Value(), excel::Variant("MON"));

  // Week 1 recurring after week 13 gets a name of its own.
  excel::Worksheet again = book.Worksheets("Week 1 -  2, 1999");
  EXPECT_EQ(Number(again, "K17"), 6);
  EXPECT_EQ(again.Range("WeekEnding").Value(), Day(1999, 1, 3));
  EXPECT_TRUE(w1.Range("K17").Value().IsEmpty());
}

// A week's sheet is named before it is copied, so every copy waits and the
// office makes them together when the workbook is saved: none is made on
// its own to be renamed, which cost the office more for every sheet
// already there.
TEST_F(SeptoraRunTest, WeekSheetsAreMadeTogether) {
  ReportText report;
  for (const char* day : {"1/4/99", "1/11/99", "1/18/99", "1/25/99", "2/1/99"})
    report.expenses.push_back(Expense(day, "Taxi", "5.000000").Build());
  const std::string stats = plat::HostPath(kInstallFolder + "office-stats.txt");
  setenv("TALLYSTRAND_OFFICE_STATS", stats.c_str(), 1);
  excel::Workbook book = Run(report);
  unsetenv("TALLYSTRAND_OFFICE_STATS");
  EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Week 6, 1999", "Week 5, 1999", "Week 4, 1999", "Week 3, 1999",
                                                        "Week 2, 1999", "Template"}));
  const std::string lines = plat::test::ReadHostFile(stats);
  const std::string septora = lines.substr(0, lines.find('\n'));
  ASSERT_NE(septora.find("program=Septora"), std::string::npos) << lines;
  EXPECT_NE(septora.find(" copies=5 "), std::string::npos) << septora;
  EXPECT_EQ(septora.find("calls_rename"), std::string::npos) << septora;
}

TEST_F(SeptoraRunTest, ThursdayWithDayFirstShortDate) {
  ASSERT_TRUE(
      plat::RegSetString(plat::RegRoot::CurrentUser, "Control Panel\\International", "sShortDate", "dd/MM/yyyy"));
  ReportText report;
  report.headerValues[7] = "#01/03/1999 09:00:00 AM#";
  report.headerValues[8] = "#04/03/1999 06:00:00 PM#";
  ExpenseLine dinner = Expense("04/03/1999", "Dinner", "42.000000");
  dinner.location = "Legal Sea Foods";
  report.expenses = {dinner.Build()};

  excel::Workbook book = Run(report);
  EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Week 10, 1999", "Template"}));
  excel::Worksheet week = book.Worksheets("Week 10, 1999");
  EXPECT_EQ(week.Range("WeekEnding").Value(), Day(1999, 3, 7));
  EXPECT_EQ(Number(week, "I25"), 42);
  EXPECT_EQ(week.Range("M41").Value(), Day(1999, 3, 4));
  EXPECT_EQ(week.Range("M41").NumberFormat().substr(0, 2), "dd");
  EXPECT_EQ(week.Range("D6").Value(), Day(1999, 3, 1));
  EXPECT_EQ(week.Range("I6").Value(), Day(1999, 3, 4));
  EXPECT_EQ(week.Range("F12").Value(), Day(1999, 3, 1));
}

// Weeks from Sunday; a report without a currency table lists every new
// pair, its home currency included.
TEST_F(SeptoraRunTest, SundayFirstAndNoCurrencyTable) {
  UseOptions("FirstDayOfWeek=SUNDAY\r\n");
  ReportText report;
  report.currencies.clear();
  ExpenseLine flight = Expense("3/6/99", "Fares", "200.000000");  // a Saturday
  flight.description = "BOS-ORD";
  report.expenses = {flight.Build()};

  excel::Workbook book = Run(report);
  EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Week 10, 1999", "Template"}));
  excel::Worksheet week = book.Worksheets("Week 10, 1999");
  const char* const captions[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(week.Cells(11, 6 + i).Value(), excel::Variant(captions[i])) << i;
  EXPECT_EQ(week.Range("F12").Value(), Day(1999, 2, 28));
  EXPECT_EQ(Number(week, "L15"), 200);  // position 7
  EXPECT_EQ(week.Range("WeekEnding").Value(), Day(1999, 3, 6));
  EXPECT_EQ(week.Range("J61").Value(), excel::Variant("US Dollar"));
  EXPECT_EQ(Number(week, "M61"), 1);
  EXPECT_TRUE(week.Range("L61").Value().IsEmpty());
}

TEST_F(SeptoraRunTest, PrintsLegiblyOnLetterAndOnA4) {
  ReportText report;
  for (int day = 1; day <= 7; ++day) {
    const std::string date = "3/" + std::to_string(day) + "/99";
    const ExpenseLine lunch = LongLunchOn(date);
    ExpenseLine toll = ExpenseOn(date, "Toll", "3.000000");
    toll.description = "A long description of a toll road between two towns";
    toll.currency = "Euro";
    toll.rate = "1.1" + std::to_string(day);
    report.expenses.insert(report.expenses.end(), {lunch.Build(), toll.Build()});
  }
  OnLetterAndA4([&](plat::PaperSize paper) {
    const excel::Workbook book = Run(report);
    ExpectLegiblePdf("Septora", "Week report", paper);
    EXPECT_EQ(SavedPdfPages("Septora", "Week report"), 2 * (book.WorksheetCount() - 1));  // on either paper
  });
}

TEST_F(SeptoraRunTest, NoSelectedExpenseSaysSoAndSavesNoBlankForm) {
  ReportText report;
  ExpenseLine personal = Expense("3/2/99", "Lunch", "10.000000");
  personal.type = "Personal";
  report.expenses = {personal.Build()};
  ExpectNothingSelected(SEPTORA_PROGRAM_PATH, "Week report", report.Build(), "Tallystrand Septora Weekly Report",
                        "No expense of the report \"Week report\" is selected by UseExpenses=ALL and "
                        "UseExpenseType=BUSINESS-REIMBURSABLE (Septora.dat): no workbook was made.");
}

}  // namespace
}  // namespace script::test

// The Personal program run as the receiver runs it (from the Scripts folder,
// the report title on its command line, unattended), each result checked on
// the saved workbook read back through a second office.
#include <gtest/gtest.h>

#include "excel/excel.h"
#include "platform/registry.h"
#include "platform/testing/test_prefix.h"
#include "legible_pdf.h"
#include "report_builder.h"
#include "saved_workbook.h"
#include "script_run.h"
#include "variant_printer.h"

namespace script::test {
namespace {

excel::Variant Text(const char* t) { return excel::Variant(t); }

class PersonalRunTest : public ScriptRunFixture {
 protected:
  void SetUp() override {
    ScriptRunFixture::SetUp();
    InstallShipped("Personal", PERSONAL_TEMPLATE_PATH, PERSONAL_OPTIONS_PATH);
  }

  // Writes the report, runs the program on it and opens what it saved.
  excel::Workbook Run(const std::string& title, const ReportText& report) {
    return RunProgram(PERSONAL_PROGRAM_PATH, "Personal", title, report);
  }

  // A personal expense numbered n: its description and amount tell which.
  static std::string Numbered(int n, const std::string& date) {
    ExpenseLine e;
    e.date = "#" + date + " 10:00:00 AM#";
    e.category = "Dinner";
    e.type = "Personal";
    e.description = "Expense " + std::to_string(n);
    e.amount = std::to_string(n) + ".000000";
    return e.Build();
  }
};

// Eighty-nine expenses: the first five show each column's rules, the rest
// fill the page to its last row and start the next.
TEST_F(PersonalRunTest, EightyNineExpensesFillAPageAndStartTheNext) {
  ReportText report;
  ExpenseLine mileage;
  mileage.date = "#3/2/99 8:00:00 AM#";
  mileage.category = "Mileage";
  mileage.type = "Deductible";
  mileage.amount = "37.200000";
  mileage.miles = "120.000000";
  mileage.description = "Charity drive";
  mileage.folder = "Volunteering";
  mileage.paid = "Cash";
  mileage.location = "Springfield";
  mileage.name = "Food bank";
  mileage.detail = "Deliveries";
  ExpenseLine taxi;
  taxi.category = "Taxi";
  taxi.type = "Personal";
  taxi.paid = "Corporate card";
  taxi.amount = "18.400000";
  taxi.description = "=1+2";  // typed on the handheld: stays a text, never a formula
  ExpenseLine lower;
  lower.category = "Supplies";
  lower.type = "deductible";
  lower.amount = "40.000000";
  ExpenseLine spaced = lower;
  spaced.type = "Deductible  ";
  spaced.amount = "2.000000";
  ExpenseLine business = lower;  // not listed under PERSONAL-ALL
  business.type = "Business";
  ExpenseLine plainMileage = mileage;  // lower-case "mileage" is no mileage expense
  plainMileage.category = "mileage";
  plainMileage.type = "Personal";
  plainMileage.amount = "1.000000";
  report.expenses = {mileage.Build(), taxi.Build(),     lower.Build(),
                     spaced.Build(),  business.Build(), plainMileage.Build()};
  for (int n = 6; n <= 89; ++n) report.expenses.push_back(Numbered(n, "3/4/99"));

  excel::Workbook book = Run("Trip 5.2", report);
  EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Expenses- 2", "Expenses", "Template"}));
  EXPECT_NE(book.Worksheets("Template").Visible(), excel::XlSheetVisibility::Visible);
  excel::Worksheet first = book.Worksheets("Expenses"), second = book.Worksheets("Expenses- 2");

  // Each column of the mileage row.
  const std::pair<const char*, excel::Variant> row14[] = {
      {"B14", excel::Variant()},     {"C14", Text("Mileage")},      {"D14", Text("Charity drive")},
      {"E14", Text("Volunteering")}, {"F14", Text("120 mi")},       {"G14", Text("Springfield")},
      {"H14", Text("Food bank")},    {"I14", excel::Variant()},     {"J14", Text("Deliveries")},
      {"K14", Text("Yes")},          {"L14", excel::Variant(37.2)}, {"M14", Day(1999, 3, 2)},
      {"A14", excel::Variant()}};
  for (const auto& [cell, value] : row14) EXPECT_EQ(first.Range(cell).Value(), value) << cell;
  EXPECT_EQ(first.Range("F15").Value(), Text("Corporate card"));  // a taxi shows its payment method
  EXPECT_EQ(first.Range("D15").Value(), Text("=1+2"));
  EXPECT_EQ(first.Range("K15").Value(), Text("No"));
  EXPECT_EQ(first.Range("K16").Value(), Text("Yes"));  // "deductible" in lower case
  EXPECT_EQ(first.Range("K17").Value(), Text("Yes"));  // trailing blanks
  EXPECT_EQ(first.Range("C18").Value(), Text("mileage"));
  EXPECT_EQ(first.Range("F18").Value(), Text("Cash"));

  // The rows at the boundaries of the two parts, then the next page.
  const std::pair<const char*, const char*> boundaries[] = {
      {"D52", "Expense 39"}, {"D53", "Expense 40"}, {"D59", "Expense 41"}, {"D106", "Expense 88"}};
  for (const auto& [cell, text] : boundaries) EXPECT_EQ(first.Range(cell).Value(), Text(text)) << cell;
  for (const char* cell : {"D54", "D55", "D58", "D107"})
    EXPECT_NE(first.Range(cell).Value(), Text("Expense 40")) << cell;
  EXPECT_EQ(second.Range("D14").Value(), Text("Expense 89"));
  EXPECT_EQ(second.Range("M14").Value(), Day(1999, 3, 4));
  EXPECT_TRUE(second.Range("D15").Value().IsEmpty());
  EXPECT_TRUE(second.Range("D59").Value().IsEmpty());

  // The title, cut at its first ".", and the header on every page.
  for (const excel::Worksheet* page : {&first, &second}) {
    EXPECT_EQ(page->Range("B2").Value(), Text("Trip 5")) << page->Name();
    EXPECT_EQ(page->Range("D4").Value(), Text("Ann Smith")) << page->Name();
    EXPECT_EQ(page->Range("J6").Value(), Day(1999, 3, 1)) << page->Name();
    EXPECT_EQ(page->Range("B6").Value(), Text("City")) << page->Name();  // the report's own label
  }

  // The form's sums: 37.20 + 18.40 + 40 + 2 + 1 + (6 + ... + 88) on the first page.
  const double numbered = (6 + 88) * 83 / 2.0;
  EXPECT_NEAR(first.Range("L10").Value().Number(), 37.2 + 40 + 2, 1e-9);
  EXPECT_NEAR(first.Range("L11").Value().Number(), 18.4 + 1 + numbered, 1e-9);
  EXPECT_NEAR(first.Range("L107").Value().Number(), 37.2 + 18.4 + 40 + 2 + 1 + numbered, 1e-9);
  EXPECT_NEAR(first.Range("D10").Value().Number(), 88, 1e-9);
  EXPECT_NEAR(second.Range("L107").Value().Number(), 89, 1e-9);
  EXPECT_NEAR(second.Range("D10").Value().Number(), 1, 1e-9);

  // Printed: each part of a page on a sheet of paper of its own, the newest
  // page first, the hidden template not at all.
  const std::string printed[] = {PdfPageText(SavedPdf(), 1), PdfPageText(SavedPdf(), 2), PdfPageText(SavedPdf(), 3),
                                 PdfPageText(SavedPdf(), 4)};
  EXPECT_NE(printed[0].find("Expense 89"), std::string::npos) << printed[0];
  EXPECT_NE(printed[2].find("Expense 40"), std::string::npos) << printed[2];
  EXPECT_EQ(printed[2].find("Expense 41"), std::string::npos) << printed[2];
  EXPECT_NE(printed[3].find("Expense 41"), std::string::npos) << printed[3];
  EXPECT_NE(printed[3].find("Expense 88"), std::string::npos) << printed[3];
  EXPECT_NE(printed[3].find("Total of this page"), std::string::npos) << printed[3];
  EXPECT_TRUE(PdfPageText(SavedPdf(), 5).empty());
  for (const std::string& page : printed) EXPECT_EQ(page.find("list: Template"), std::string::npos) << page;
}

// A system whose short date starts with the day and whose decimal separator
// is a comma: 88 expenses fill exactly one page.
TEST_F(PersonalRunTest, EightyEightExpensesOnADayFirstSystem) {
  ASSERT_TRUE(plat::RegSetString(plat::RegRoot::CurrentUser, "Control Panel\\International", "sShortDate", "d/M/yy"));
  ASSERT_TRUE(plat::RegSetString(plat::RegRoot::CurrentUser, "Control Panel\\International", "sDecimal", ","));
  ReportText report;
  report.headerValues[7] = "#1/3/99 9:00:00 AM#";
  report.headerValues[8] = "#5/3/99 6:00:00 PM#";
  report.headerValues[32] = "\"km\"";
  ExpenseLine mileage;
  mileage.date = "#5/3/99 8:00:00 AM#";
  mileage.category = "Mileage";
  mileage.type = "Personal";
  mileage.miles = "120.500000";
  report.expenses = {mileage.Build()};
  for (int n = 2; n <= 88; ++n) report.expenses.push_back(Numbered(n, "5/3/99"));

  excel::Workbook book = Run("March", report);
  EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Expenses", "Template"}));
  excel::Worksheet page = book.Worksheets("Expenses");
  EXPECT_EQ(page.Range("F14").Value(), Text("120,5 km"));
  for (const char* cell : {"M14", "M106"}) {
    EXPECT_EQ(page.Range(cell).Value(), Day(1999, 3, 5)) << cell;
    EXPECT_EQ(page.Range(cell).NumberFormat(), "d/m/yy") << cell;
  }
  EXPECT_EQ(page.Range("D106").Value(), Text("Expense 88"));
  EXPECT_EQ(page.Range("J6").Value(), Day(1999, 3, 1));
  EXPECT_EQ(page.Range("J7").Value(), Day(1999, 3, 5));
  EXPECT_EQ(page.Range("B2").Value(), Text("March"));
}

TEST_F(PersonalRunTest, PrintsLegiblyOnLetterAndOnA4) {
  ReportText report;
  for (int n = 1; n <= 60; ++n) report.expenses.push_back(Numbered(n, "3/" + std::to_string(1 + n % 28) + "/99"));
  OnLetterAndA4([&](plat::PaperSize paper) {
    Run("March", report);
    script::test::ExpectLegiblePdf(SavedPdf(), paper);
  });
}

TEST_F(PersonalRunTest, NoSelectedExpenseSaysSoAndSavesNoBlankForm) {
  ReportText report;
  ExpenseLine business;
  business.type = "Business";
  report.expenses = {business.Build()};
  ExpectNothingSelected(PERSONAL_PROGRAM_PATH, "Trip 5.2", report.Build(), "Tallystrand Personal Expenses",
                        "No expense of the report \"Trip 5.2\" is selected by UseExpenses=ALL and "
                        "UseExpenseType=PERSONAL-ALL (Personal.dat): no workbook was made.");
}

}  // namespace
}  // namespace script::test

// The Tradeledger program run on report files as the receiver starts it,
// each case checked on the workbook it saved, read back through a second
// office.
#include <functional>

#include "list_run_fixture.h"

namespace script::test {
namespace {

// The day of expense n: every second expense a day later, from 1 March 1999.
excel::DateTime ItemDay(int n) { return excel::DateTimeFromSerial(excel::DateSerial({1999, 3, 1}) + (n - 1) / 2); }
excel::Variant ItemDate(int n) { return excel::Variant::Date(excel::DateSerial(ItemDay(n))); }

// Expense n of a list: supplies of n dollars; the first three are a trip of
// 120 miles with every text filled, a taxi the company paid by card, and a
// "mileage" (lower case) paid in cash.
ExpenseLine Item(int n) {
  const excel::DateTime day = ItemDay(n);
  ExpenseLine e = Expense(std::to_string(day.month) + "/" + std::to_string(day.day) + "/99", "Supplies",
                          std::to_string(n) + ".000000");
  e.description = "Item " + std::to_string(n);
  if (n == 1) {
    e.category = "Mileage";
    e.miles = "120.000000";
    e.folder = "Acme deal";
    e.location = "Cambridge";
    e.name = "J. Doe";
    e.detail = "Contract review";
  } else if (n == 2) {
    e.category = "Taxi";
    e.paid = "Visa";
    e.companyPaid = "1";
  } else if (n == 3) {
    e.category = "mileage";
    e.miles = "50.000000";
  }
  return e;
}

ReportText Items(int count) {
  ReportText report;
  for (int n = 1; n <= count; ++n) report.expenses.push_back(Item(n).Build());
  return report;
}

// Everything but the company-paid taxi (2) is to be reimbursed.
double ReimbursedSum(int from, int to) {
  double sum = 0;
  for (int n = from; n <= to; ++n) sum += n == 2 ? 0 : n;
  return sum;
}

const ListRunCase kCases[] = {
    {"EightyEightExpensesFillOneSheet",
     [] { return Items(88); },
     [](const excel::Workbook& book) {
       EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Expense Report", "Template"}));
       EXPECT_NE(book.Worksheets("Template").Visible(), excel::XlSheetVisibility::Visible);
       const excel::Worksheet list = book.Worksheets("Expense Report");
       // Expenses 1 to 40 in rows 14 to 53, 41 to 88 in rows 59 to 106.
       const std::pair<const char*, const char*> rows[] = {
           {"D14", "Item 1"}, {"D53", "Item 40"}, {"D59", "Item 41"}, {"D106", "Item 88"}};
       for (const auto& [cell, item] : rows) EXPECT_EQ(list.Range(cell).Value(), Text(item)) << cell;
       EXPECT_EQ(list.Range("D58").Value(), Text("Description"));  // the second part's captions stay
       EXPECT_EQ(list.Range("M106").Value(), ItemDate(88));
       // The trip: every column, the distance with the short label.
       EXPECT_EQ(list.Range("C14").Value(), Text("Mileage"));
       EXPECT_EQ(list.Range("E14").Value(), Text("Acme deal"));
       EXPECT_EQ(list.Range("F14").Value(), Text("120 mi"));
       EXPECT_EQ(list.Range("G14").Value(), Text("Cambridge"));
       EXPECT_EQ(list.Range("H14").Value(), Text("J. Doe"));
       EXPECT_TRUE(list.Range("I14").Value().IsEmpty());
       EXPECT_EQ(list.Range("J14").Value(), Text("Contract review"));
       ExpectNumber(list, "L14", 1);
       EXPECT_TRUE(list.Range("K14").Value().IsEmpty());
       EXPECT_EQ(list.Range("M14").Value(), Day(1999, 3, 1));
       EXPECT_EQ(list.Range("M14").NumberFormat(), "m/d/yy");
       // The taxi the company paid: its payment method, its amount in K.
       EXPECT_EQ(list.Range("F15").Value(), Text("Visa"));
       ExpectNumber(list, "K15", 2);
       EXPECT_TRUE(list.Range("L15").Value().IsEmpty());
       // "mileage" is no mileage: its payment method.
       EXPECT_EQ(list.Range("F16").Value(), Text("Cash"));
       // "EarliestDate" ends with the last row's date.
       EXPECT_EQ(list.Range("E8").Value(), ItemDate(88));
       EXPECT_EQ(list.Range("D7").Value(), Day(1999, 3, 1));  // the report's own period
       EXPECT_EQ(list.Range("H7").Value(), Day(1999, 3, 4));
       EXPECT_EQ(list.Range("D3").Value(), Text("Ann Smith"));
       ExpectNumber(list, "H8", 250);
       ExpectNumber(list, "L54", ReimbursedSum(1, 40));
       ExpectNumber(list, "K108", 2);
       ExpectNumber(list, "L108", ReimbursedSum(1, 88));
       ExpectNumber(list, "L12", ReimbursedSum(1, 88) - 250);
     },
     {},
     "",
     2,
     // Each part on its own printed page; the hidden template is not printed.
     {{1, {"Business Expense List", "Last expense on this sheet", "Item 40", "Subtotal, page 1"}, {"Item 41"}},
      {2, {"continued", "Item 41", "Item 88", "Total of this sheet", "Employee signature"}, {"Item 40 "}}}},
    {"EightyNinthExpenseStartsASecondSheet",
     [] { return Items(89); },
     [](const excel::Workbook& book) {
       EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Expense Report- 2", "Expense Report", "Template"}));
       const excel::Worksheet first = book.Worksheets("Expense Report"), second = book.Worksheets("Expense Report- 2");
       EXPECT_EQ(first.Range("D106").Value(), Text("Item 88"));
       EXPECT_EQ(second.Range("D14").Value(), Text("Item 89"));
       ExpectNumber(second, "L14", 89);
       EXPECT_EQ(second.Range("M14").Value(), ItemDate(89));
       EXPECT_TRUE(second.Range("D15").Value().IsEmpty());
       // Each sheet's "EarliestDate" holds the date of its own last row.
       EXPECT_EQ(first.Range("E8").Value(), ItemDate(88));
       EXPECT_EQ(second.Range("E8").Value(), ItemDate(89));
       // The header on every sheet, the cash advance on the first only.
       EXPECT_EQ(second.Range("D3").Value(), Text("Ann Smith"));
       ExpectNumber(first, "H8", 250);
       EXPECT_TRUE(second.Range("H8").Value().IsEmpty());
       ExpectNumber(second, "L12", 89);
     },
     {},
     "",
     4,
     {{1, {"Item 89"}}, {3, {"Item 1 "}}}},  // printed in tab order
    {"DayFirstShortDateWithDecimalComma",
     [] {
       ReportText report;
       report.headerValues[7] = "#1/3/99 9:00:00 AM#";
       report.headerValues[8] = "#12/3/99 6:00:00 PM#";
       ExpenseLine trip = Expense("5/3/99", "Mileage", "38.900000");
       trip.miles = "125.500000";
       ExpenseLine lunch = Expense("7/3/99", "Lunch", "14.000000");
       report.expenses = {trip.Build(), lunch.Build()};
       return report;
     },
     [](const excel::Workbook& book) {
       const excel::Worksheet list = book.Worksheets("Expense Report");
       EXPECT_EQ(list.Range("F14").Value(), Text("125,5 mi"));
       EXPECT_EQ(list.Range("M14").Value(), Day(1999, 3, 5));
       EXPECT_EQ(list.Range("M14").NumberFormat(), "d/m/yy");
       EXPECT_EQ(list.Range("M15").Value(), Day(1999, 3, 7));
       EXPECT_EQ(list.Range("M15").NumberFormat(), "d/m/yy");
       EXPECT_EQ(list.Range("E8").Value(), Day(1999, 3, 7));
       EXPECT_EQ(list.Range("D7").Value(), Day(1999, 3, 1));
       EXPECT_EQ(list.Range("H7").Value(), Day(1999, 3, 12));
       ExpectNumber(list, "L108", 52.9);
     },
     {{"sShortDate", "d/M/yy"}, {"sDecimal", ","}, {"sThousand", "."}, {"iPaperSize", "9"}}},
};

class TradeledgerRunTest : public ListRunFixture {
 protected:
  TradeledgerRunTest()
      : ListRunFixture(TRADELEDGER_PROGRAM_PATH, "Tradeledger", TRADELEDGER_TEMPLATE_PATH, "Business.dat",
                       TRADELEDGER_OPTIONS_PATH) {}
};

TEST_P(TradeledgerRunTest, SavedWorkbook) { RunCase(GetParam()); }

TEST_F(TradeledgerRunTest, NoSelectedExpenseSaysSoAndSavesNoBlankForm) {
  ReportText report;
  ExpenseLine personal = Item(5);
  personal.type = "Personal";
  report.expenses = {personal.Build()};
  RunSelectingNothing(report, "", "Tallystrand Tradeledger Business List",
                      "No expense of the report \"Spring trip\" is selected by UseExpenses=ALL and "
                      "UseExpenseType=BUSINESS-ALL (Business.dat): no workbook was made.");
}

INSTANTIATE_TEST_SUITE_P(Cases, TradeledgerRunTest, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace script::test

// The Odometer program run on report files as the receiver starts it, each
// case checked on the workbook it saved, read back through a second office.
#include <cstdio>
#include <functional>

#include "list_run_fixture.h"

namespace script::test {
namespace {

// Trip n of a report: a mileage expense with readings, distance and amount
// of its own, on the n-th third of a day from 1 March 1999.
ExpenseLine Trip(int n) {
  // The division is between integers, so three trips share a day: trips 1 to 3 fall on 1 March,
  // trip 4 on 2 March, and trip 87 on 29 March (86 / 3 = 28 days later).
  const excel::DateTime day = excel::DateTimeFromSerial(excel::DateSerial({1999, 3, 1}) + (n - 1) / 3);
  // Distances and readings differ from trip to trip, so a row in the wrong place shows up in the
  // sums. Trip 1 is 11 miles, from 50100 to 50111.
  const double miles = 10 + n, start = 50000 + 100 * n;
  char buf[64];
  // The buffer is shared by all calls, so each result is copied into a string before the next call
  // overwrites it.
  auto fixed = [&](double v) {
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return std::string(buf);
  };
  ExpenseLine e =
      Expense(std::to_string(day.month) + "/" + std::to_string(day.day) + "/99", "Mileage", fixed(miles * 0.31));
  e.description = "Trip " + std::to_string(n);
  e.miles = fixed(miles);
  e.perMile = "0.310000";
  e.od1 = fixed(start);
  e.od2 = fixed(start + miles);
  return e;
}

// Sums the distances by the same 10 + n rule as Trip, both ends included; the two must change
// together. TripMiles(1, 37) is 1073.
double TripMiles(int from, int to) {
  double sum = 0;
  for (int n = from; n <= to; ++n) sum += 10 + n;
  return sum;
}

// Expenses the log passes over: another category, and "Mileage" spelt
// another way.
std::vector<std::string> NotTrips() {
  // None of the three equals "Mileage" exactly: one is another category, one differs in case, one
  // has a trailing blank. The last two carry 10 miles, so taking either for a trip would also
  // upset the distance totals.
  ExpenseLine lunch = Expense("3/1/99", "Lunch", "12.000000");
  ExpenseLine lower = Expense("3/1/99", "mileage", "3.100000");
  lower.miles = "10.000000";
  ExpenseLine blank = Expense("3/1/99", "Mileage ", "3.100000");
  blank.miles = "10.000000";
  return {lunch.Build(), lower.Build(), blank.Build()};
}

// Trips 1 to count, with the passed-over expenses after the first.
ReportText Trips(int count) {
  ReportText report;
  for (int n = 1; n <= count; ++n) {
    report.expenses.push_back(Trip(n).Build());
    // Placed between trips 1 and 2, so an expense wrongly given a row would push "Trip 2" out of
    // row 15.
    if (n == 1)
      for (const std::string& line : NotTrips()) report.expenses.push_back(line);
  }
  return report;
}

// Each entry holds functions rather than finished data, so its report is built only when the case
// runs. Trailing fields may be left out: the regional settings are then untouched, no option lines
// are added, and a page count of 0 skips the printed page checks. RunCase still checks that the
// PDF is legible, on Letter paper unless iPaperSize is "9".
const ListRunCase kCases[] = {
    {"EightySixTripsFillOneSheet",
     [] { return Trips(86); },
     [](const excel::Workbook& book) {
       EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Odometer", "Template"}));
       // Compared with Visible rather than one hidden state, so any form of hiding passes.
       EXPECT_NE(book.Worksheets("Template").Visible(), excel::XlSheetVisibility::Visible);
       const excel::Worksheet log = book.Worksheets("Odometer");
       // Trips 1 to 37 in rows 14 to 50, 38 to 86 in rows 57 to 105; the
       // expenses that are no trips take no row.
       const std::pair<const char*, const char*> rows[] = {
           {"F14", "Trip 1"}, {"F15", "Trip 2"}, {"F50", "Trip 37"}, {"F57", "Trip 38"}, {"F105", "Trip 86"}};
       for (const auto& [cell, trip] : rows) EXPECT_EQ(log.Range(cell).Value(), Text(trip)) << cell;
       // Row 106 follows the last trip row and holds the second subtotal, so no trip text may
       // reach it.
       EXPECT_TRUE(log.Range("F106").Value().IsEmpty());
       EXPECT_EQ(log.Range("F56").Value(), Text("Purpose of trip"));  // the second part's captions stay
       // The two subtotals and the sheet total must agree: 1073 + 3528 = 4601 miles, which at 0.31
       // gives 1426.31.
       ExpectNumber(log, "E51", TripMiles(1, 37));
       ExpectNumber(log, "E106", TripMiles(38, 86));
       ExpectNumber(log, "E107", TripMiles(1, 86));
       ExpectNumber(log, "J107", TripMiles(1, 86) * 0.31);
       ExpectNumber(log, "C9", 86);
     },
     {},
     "",
     2,
     // Each part on its own printed page; the hidden template is not printed.
     {{1, {"Vehicle Mileage Log", "Trip 37", "Subtotal, page 1"}, {"Trip 38"}},
      {2, {"continued", "Trip 38", "Trip 86", "Total of this log sheet", "Driver's signature"}, {"Trip 37 "}}}},
    {"EightySeventhTripStartsASecondSheet",
     [] { return Trips(87); },
     [](const excel::Workbook& book) {
       // The newer sheet stands in front of the older one. At two printed pages a sheet, trip 87
       // is therefore on page 1 and trip 1 on page 3. The blank in the expected "Trip 1 " keeps it
       // from matching "Trip 10" and the like.
       EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Odometer- 2", "Odometer", "Template"}));
       const excel::Worksheet first = book.Worksheets("Odometer"), second = book.Worksheets("Odometer- 2");
       EXPECT_EQ(first.Range("F105").Value(), Text("Trip 86"));
       EXPECT_EQ(second.Range("F14").Value(), Text("Trip 87"));
       EXPECT_EQ(second.Range("B14").Value(), Day(1999, 3, 29));
       ExpectNumber(second, "E14", 97);
       EXPECT_TRUE(second.Range("F15").Value().IsEmpty());
       // The trip count is per sheet: 1 here, not 87.
       ExpectNumber(second, "C9", 1);
       // The header on every sheet, the cash advance nowhere (not mapped).
       EXPECT_EQ(second.Range("C3").Value(), Text("Ann Smith"));
       EXPECT_EQ(second.Range("H6").Value(), Day(1999, 3, 4));
     },
     {},
     "",
     4,
     {{1, {"Trip 87"}}, {3, {"Trip 1 "}}}},  // printed in tab order
    {"ReportWithoutMileageGetsOneEmptySheet",
     [] {
       ReportText report;
       // These expenses are selected but are no trips, so the sheet gets made while its rows stay
       // empty and its totals come to 0.
       report.expenses = NotTrips();
       return report;
     },
     [](const excel::Workbook& book) {
       EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Odometer", "Template"}));
       const excel::Worksheet log = book.Worksheets("Odometer");
       for (const char* cell : {"B14", "E14", "F14", "J14"}) EXPECT_TRUE(log.Range(cell).Value().IsEmpty()) << cell;
       EXPECT_EQ(log.Range("C3").Value(), Text("Ann Smith"));
       ExpectNumber(log, "C9", 0);
       ExpectNumber(log, "J107", 0);
     }},
    {"TripColumnsAndEmptyMileageItems",
     [] {
       ReportText report;
       ExpenseLine trip = Expense("3/2/99", "Mileage", "37.200000");
       trip.currency = "Euro";
       // The rate is euros to the dollar, so the amount is divided by it: 37.20 / 0.9 = 41.333,
       // expected as 41.33.
       trip.rate = "0.900000";
       trip.description = "Client visit";
       trip.folder = "Acme deal";
       trip.detail = "Contract review";
       trip.location = "Cambridge";
       trip.miles = "120.000000";
       trip.perMile = "0.310000";
       trip.od1 = "45210.500000";
       trip.od2 = "45330.500000";
       ExpenseLine empty = Expense("3/3/99", "Mileage", "5.000000");
       // Only the mileage items are emptied; the amount of 5 stays and must still reach column J
       // and the total.
       empty.miles = empty.perMile = empty.od1 = empty.od2 = "";
       report.expenses = {trip.Build(), empty.Build()};
       return report;
     },
     [](const excel::Workbook& book) {
       const excel::Worksheet log = book.Worksheets("Odometer");
       EXPECT_EQ(log.Range("B14").Value(), Day(1999, 3, 2));
       ExpectNumber(log, "C14", 45210.5);
       ExpectNumber(log, "D14", 45330.5);
       ExpectNumber(log, "E14", 120);
       EXPECT_EQ(log.Range("F14").Value(), Text("Client visit"));
       // Folder and detail share one column, joined by a comma and a blank.
       EXPECT_EQ(log.Range("G14").Value(), Text("Acme deal, Contract review"));
       EXPECT_EQ(log.Range("H14").Value(), Text("Cambridge"));
       ExpectNumber(log, "I14", 0.31);
       ExpectNumber(log, "J14", 41.33);  // 37.20 euro at 0.9 to the dollar
       // Empty mileage items read as 0.
       EXPECT_EQ(log.Range("B15").Value(), Day(1999, 3, 3));
       for (const char* cell : {"C15", "D15", "E15", "I15"}) ExpectNumber(log, cell, 0);
       ExpectNumber(log, "J15", 5);
       // The header, with the report's rate and distance unit.
       EXPECT_EQ(log.Range("C3").Value(), Text("Ann Smith"));
       EXPECT_EQ(log.Range("H4").Value(), Text("Acme"));
       EXPECT_EQ(log.Range("C6").Value(), Day(1999, 3, 1));
       EXPECT_EQ(log.Range("H6").Value(), Day(1999, 3, 4));
       ExpectNumber(log, "C7", 0.31);
       EXPECT_EQ(log.Range("I1").Value(), Text("US Dollar"));
       EXPECT_EQ(log.Range("E13").Value(), Text("Miles"));
       EXPECT_EQ(log.Range("E56").Value(), Text("Miles"));
       ExpectNumber(log, "E107", 120);
       // The rounded 41.33 plus 5 from the trip without mileage items.
       ExpectNumber(log, "J107", 46.33);
     }},
    {"DayFirstShortDate",
     [] {
       ReportText report;
       // Day and month are both 12 or less in all three dates, so either order gives a valid date
       // and only the short date setting decides. Read month first, "5/3/99" would be 3 May
       // instead of 5 March.
       report.headerValues[7] = "#1/3/99 9:00:00 AM#";
       report.headerValues[8] = "#12/3/99 6:00:00 PM#";
       ExpenseLine trip = Expense("5/3/99", "Mileage", "3.100000");
       trip.miles = "10.000000";
       report.expenses = {trip.Build()};
       return report;
     },
     [](const excel::Workbook& book) {
       const excel::Worksheet log = book.Worksheets("Odometer");
       EXPECT_EQ(log.Range("B14").Value(), Day(1999, 3, 5));
       // The cell format follows the regional pattern d/M/yy, with the month in lower case as
       // Excel writes it.
       EXPECT_EQ(log.Range("B14").NumberFormat(), "d/m/yy");
       EXPECT_EQ(log.Range("C6").Value(), Day(1999, 3, 1));
       EXPECT_EQ(log.Range("H6").Value(), Day(1999, 3, 12));
     },
     {{"sShortDate", "d/M/yy"}, {"iPaperSize", "9"}}},
};

class OdometerRunTest : public ListRunFixture {
 protected:
  OdometerRunTest()
      : ListRunFixture(ODOMETER_PROGRAM_PATH, "Odometer", ODOMETER_TEMPLATE_PATH, "Odometer.dat",
                       ODOMETER_OPTIONS_PATH) {}
};

// Runs once for each entry of kCases.
TEST_P(OdometerRunTest, SavedWorkbook) { RunCase(GetParam()); }

// A plain TEST_F, since it belongs to no table entry; GetParam must not be called here.
TEST_F(OdometerRunTest, NoSelectedExpenseSaysSoAndSavesNoBlankForm) {
  ReportText report;
  ExpenseLine trip = Trip(1);
  // Trip 1 is a proper mileage expense, so only the missing selection keeps it out. This differs
  // from a report without mileage, which still gets an empty sheet.
  trip.selected = "0";
  report.expenses = {trip.Build()};
  RunSelectingNothing(report, "UseExpenses=SELECTED\r\n", "Tallystrand Odometer Log",
                      "No expense of the report \"Spring trip\" is selected by UseExpenses=SELECTED and "
                      "UseExpenseType=ALL (Odometer.dat): no workbook was made.");
}

// CaseName makes the entry's name part of the test name, so names in kCases must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, OdometerRunTest, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace script::test

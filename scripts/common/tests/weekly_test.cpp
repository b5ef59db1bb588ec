/*
 * Tests the week helpers behind the weekly report scripts. The first tests call them directly with
 * hand-worked values: dates to week numbers, sheet names, exchange rate pairs, detail rows and
 * week totals. The last test goes through the script state instead: it writes a report into the
 * fixture's private prefix, opens it, lets PlaceExpensesByWeek read it, and compares the order in
 * which the callbacks fired.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_builder.h"
#include "script_fixture.h"
#include "scripts/common/report_reader.h"
#include "scripts/common/weekly.h"

namespace script::test {
namespace {

// Weekday numbers run from Sunday as 1 to Saturday as 7. A position in the week is a different
// number, counted from the chosen first day.
constexpr int kSunday = 1, kMonday = 2, kThursday = 5, kSaturday = 7;

TEST(WeekArithmeticTest, PositionWeekNumberAndWeekEnding) {
  struct Case {
    ScriptDate date;
    int firstDay;
    int position, week;
    ScriptDate ending;
  };
  // Week 1 is the one holding 1 January, however short, and the number rises at each first day.
  // For 4 March 1999 from Monday: day 63 of the year, 1 January at position 5, so (63 + 5 - 2) / 7
  // + 1 = 10. The ending date is the date plus 7 minus its position: 4 March plus 3 is 7 March.
  const Case cases[] = {
      {{1999, 3, 4}, kMonday, 4, 10, {1999, 3, 7}},  // a Thursday in a week from Monday
      {{1999, 3, 4}, kSunday, 5, 10, {1999, 3, 6}},
      {{1999, 3, 6}, kSunday, 7, 10, {1999, 3, 6}},   // Saturday ends its own week
      {{1999, 3, 7}, kSunday, 1, 11, {1999, 3, 13}},  // Sunday opens the next
      {{1999, 3, 7}, kMonday, 7, 10, {1999, 3, 7}},
      {{1999, 3, 8}, kMonday, 1, 11, {1999, 3, 14}},
      {{1998, 12, 31}, kMonday, 4, 53, {1999, 1, 3}},  // the same calendar week ...
      {{1999, 1, 2}, kMonday, 6, 1, {1999, 1, 3}},     // ... counts from a new 1 January
      {{1999, 1, 1}, kMonday, 5, 1, {1999, 1, 3}},
      {{1999, 1, 4}, kMonday, 1, 2, {1999, 1, 10}},
      {{2000, 12, 31}, kSunday, 1, 54, {2001, 1, 6}},  // a leap year starting on Saturday
      {{2000, 1, 1}, kSunday, 7, 1, {2000, 1, 1}},
      {{2000, 1, 1}, kSaturday, 1, 1, {2000, 1, 7}},
      {{2000, 2, 29}, kThursday, 6, 9, {2000, 3, 1}},
      {{2004, 3, 1}, kMonday, 1, 10, {2004, 3, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.date.year) + "-" + std::to_string(c.date.month) + "-" + std::to_string(c.date.day) +
                 " first day " + std::to_string(c.firstDay));
    EXPECT_EQ(DayPosition(c.date, c.firstDay), c.position);
    EXPECT_EQ(WeekNumber(c.date, c.firstDay), c.week);
    EXPECT_EQ(WeekEndingDate(c.date, c.firstDay), c.ending);
  }
}

TEST(WeekArithmeticTest, DayCaptionsFollowTheFirstDay) {
  const std::pair<int, std::vector<std::string>> cases[] = {
      {kMonday, {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"}},
      {kSunday, {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"}},
      {kSaturday, {"SAT", "SUN", "MON", "TUE", "WED", "THU", "FRI"}},
  };
  // Positions count from 1 and the captions from 0, hence p - 1. From Saturday, position 2 has to
  // wrap round to Sunday.
  for (const auto& [firstDay, captions] : cases)
    for (int p = 1; p <= 7; ++p)
      EXPECT_EQ(DayCaption(DayOfPosition(p, firstDay)), captions[p - 1]) << firstDay << " " << p;
}

TEST(WeekSheetNameTest, SequenceAfterTheSameWeekAndFreeNamesForARecurringWeek) {
  WeekSheetNamer namer;
  std::vector<std::string> made;
  // Captures `made` by reference, so each call to Next sees the names handed out before it.
  const auto taken = [&](const std::string& name) {
    for (const auto& m : made)
      if (m == name) return true;
    return false;
  };
  // The fourth entry returns to week 12 after week 13. The plain name and number 2 are already in
  // `made`, so it gets 3, and the entry after it gets 4.
  const std::pair<int, int> weeks[] = {{12, 1999}, {12, 1999}, {13, 1999}, {12, 1999}, {12, 1999}, {53, 1998}};
  for (const auto& [week, year] : weeks) made.push_back(namer.Next(week, year, taken));
  EXPECT_EQ(made, (std::vector<std::string>{"Week 12, 1999", "Week 12 -  2, 1999", "Week 13, 1999",
                                            "Week 12 -  3, 1999", "Week 12 -  4, 1999", "Week 53, 1998"}));
  // Both values describe the last name made: a new week starts again at sequence 1.
  EXPECT_EQ(namer.SheetWeekNo(), 53);
  EXPECT_EQ(namer.SheetSeq(), 1);
}

TEST(ForeignRateListTest, EachPairOnceCurrencyWithoutRegardToCase) {
  ForeignRateList rates("US Dollar");
  const std::tuple<const char*, double, bool> cases[] = {
      {"DEM", 1.7, true},        {"DEM", 1.8, true},        {"DEM", 1.7, false}, {"dem", 1.8, false},
      {"us dollar", 1.0, false}, {"US DOLLAR", 2.0, false}, {"FRF", 5.9, true},  {"DEM", 1.70001, true},
      {"", 1.0, true},           {"", 1.0, false},
  };
  // TakeNewPair adds to the list as it answers, so the order of the cases matters. Rates are
  // compared closely enough to keep 1.7 and 1.70001 apart, and the currency given to the
  // constructor is refused at any rate.
  for (const auto& [currency, rate, listed] : cases)
    EXPECT_EQ(rates.TakeNewPair(currency, rate), listed) << currency << " " << rate;
  // One entry for each case marked true.
  EXPECT_EQ(rates.size(), 5u);

  ForeignRateList noFirst("");  // an empty currency table
  EXPECT_TRUE(noFirst.TakeNewPair("US Dollar", 1.0));
  EXPECT_FALSE(noFirst.TakeNewPair("", 1.0));
}

TEST(DetailListTest, RowsRunThroughThePartsAndOverflowStartsAgain) {
  // Each part is a first row and a number of rows: 41 to 45, then 92 to 108, 22 in all.
  DetailList list({{41, 5}, {92, 17}});
  ASSERT_EQ(list.Capacity(), 22);
  int overflows = 0;
  // The callback has to empty the list, because NextRow still needs a row to return after calling
  // it.
  const auto overflow = [&] {
    ++overflows;
    list.Clear();
  };
  std::vector<long> rows;
  for (int i = 0; i < 23; ++i) rows.push_back(list.NextRow(overflow));
  EXPECT_EQ(rows[0], 41);
  EXPECT_EQ(rows[4], 45);
  EXPECT_EQ(rows[5], 92);
  EXPECT_EQ(rows[21], 108);
  EXPECT_EQ(rows[22], 41);  // the 23rd entry opens the next sheet's list
  EXPECT_EQ(overflows, 1);
  EXPECT_EQ(list.Used(), 1);

  // With a callback that frees nothing, the second entry has nowhere to go and NextRow throws.
  DetailList stuck({{61, 1}});
  stuck.NextRow([] {});
  EXPECT_THROW(stuck.NextRow([] {}), std::logic_error);
}

TEST(WeekSumTest, FixedPointRoundsEachAmountDoubleDoesNot) {
  WeekSum fixed(WeekSum::Kind::Fixed4), plain(WeekSum::Kind::Double);
  // Rounded to four decimals, the amounts become 0, 0.0001 and 0.1234.
  for (double a : {0.00004, 0.00006, 0.12344}) {
    fixed.Add(a);
    plain.Add(a);
  }
  EXPECT_EQ(fixed.Value(), 0.1235);  // 0 + 0.0001 + 0.1234
  EXPECT_DOUBLE_EQ(plain.Value(), 0.00004 + 0.00006 + 0.12344);
  WeekSum zero;
  zero.Add(5);
  zero.Add(-5);
  EXPECT_TRUE(zero.IsZero());
  WeekSum huge;
  EXPECT_THROW(huge.Add(1e16), ScriptError);
}

class WeekLoopTest : public ScriptFixture {
 protected:
  // Runs the loop over expenses of the given dates (month-first short
  // dates) and returns what the callbacks saw, one word each.
  std::vector<std::string> Run(const std::vector<std::string>& dates, int firstDay) {
    ReportText report;
    // The description repeats the date, so the trace shows which expense was placed.
    for (const auto& d : dates) {
      ExpenseLine e;
      e.date = "#" + d + " 10:00:00 AM#";
      e.description = d;
      report.expenses.push_back(e.Build());
    }
    // Coming last, it also checks that the final week is still finished when an unselected expense
    // follows it.
    ExpenseLine personal;  // never selected
    personal.type = "Personal";
    report.expenses.push_back(personal.Build());
    WriteReportFile("Trip", report.Build());
    gState.ReportFileName = "Trip.txt";
    gState.UseExpenses = "ALL";
    gState.UseExpenseType = "BUSINESS-REIMBURSABLE";
    gState.UseWhichCurrency = "HOME";
    OpenReportFile();
    std::vector<std::string> seen;
    // The third callback reads gState.expense, where the loop keeps the current expense, so the
    // description is copied out during the call.
    PlaceExpensesByWeek(
        firstDay, {[&](const ScriptDate& d) { seen.push_back("start " + std::to_string(WeekNumber(d, firstDay))); },
                   [&] { seen.push_back("finish"); }, [&] { seen.push_back(gState.expense.Description); }});
    EXPECT_FALSE(gState.reportFile) << "the loop closes the report file";
    return seen;
  }
};

TEST_F(WeekLoopTest, WeeksChangeOnlyWithTheWeekNumber) {
  using V = std::vector<std::string>;
  // With no expense selected, no week is started and none is finished.
  EXPECT_EQ(Run({}, kMonday), V{});
  EXPECT_EQ(Run({"3/4/99", "3/7/99", "3/8/99"}, kMonday),
            (V{"start 10", "3/4/99", "3/7/99", "finish", "start 11", "3/8/99", "finish"}));
  // The same 7 March that closes week 10 when weeks start on Monday opens week 11 when they start
  // on Sunday.
  EXPECT_EQ(Run({"3/4/99", "3/7/99"}, kSunday), (V{"start 10", "3/4/99", "finish", "start 11", "3/7/99", "finish"}));
  // One calendar week across the new year: two weeks by number.
  EXPECT_EQ(Run({"12/31/98", "1/2/99"}, kMonday), (V{"start 53", "12/31/98", "finish", "start 1", "1/2/99", "finish"}));
  // Different years, the same week number: one week.
  EXPECT_EQ(Run({"3/4/99", "3/2/00"}, kMonday), (V{"start 10", "3/4/99", "3/2/00", "finish"}));
}

}  // namespace
}  // namespace script::test

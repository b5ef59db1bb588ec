// Where each category goes on a month page, and how pages are named.
#include <gtest/gtest.h>

#include "monthly_work.h"
#include "platform/testing/test_prefix.h"
#include "scripts/common/script_state.h"

namespace monthly {
namespace {

// Puts each name through all three routing functions together. "lunch" and " Lunch" land in column
// 10 because matching keeps case and trims just the right end. "Entertainment" shares column 10
// with the unnamed categories but is no "other" expense, since it has a listing of its own.
TEST(MonthlyLayout, CategoryRouting) {
  struct Case {
    const char* category;
    int column;
    bool travel, other;
  };
  // Column index 0 holds the miles; amounts start at index 1 (column D).
  const Case cases[] = {
      {"Mileage", 1, true, false},
      {"Taxi", 2, false, false},
      {"Parking", 2, false, false},
      {"Fuel", 2, true, false},
      {"Rental", 3, false, false},
      {"Fares", 4, true, false},
      {"Lodging", 5, false, false},
      {"Breakfast", 6, false, false},
      {"Snack", 6, false, false},
      {"Lunch", 7, false, false},
      {"Dinner  ", 8, false, false},
      {"Phone", 9, false, false},
      {"Entertainment", 10, false, false},
      {"Miscellaneous", 10, false, true},
      {"Supplies", 10, false, true},
      {"Tips", 10, false, true},
      {"Seminar", 10, false, true},
      {"lunch", 10, false, true},
      {" Lunch", 10, false, true},
      {"Mileage ", 1, true, false},
      {"", 10, false, true},
  };
  // The quotes in the messages make leading and trailing blanks of a failing category visible.
  for (const Case& c : cases) {
    EXPECT_EQ(TotalsIndex(c.category), c.column) << '"' << c.category << '"';
    EXPECT_EQ(IsTravelCategory(c.category), c.travel) << '"' << c.category << '"';
    EXPECT_EQ(IsMonthlyOtherCategory(c.category), c.other) << '"' << c.category << '"';
  }
}

TEST(MonthlyLayout, PageNamesPerMonth) {
  plat::test::TestPrefix prefix;
  script::ResetScriptState();
  EXPECT_EQ(PageName({1999, 3, 13}, 1), "Mar 1999");
  // Above 1 the counter follows " - " and one more blank, hence two blanks before the digit.
  EXPECT_EQ(PageName({1999, 1, 31}, 2), "Jan 1999 -  2");
  // The number is not padded: 11 has the same two blanks before it as 2.
  EXPECT_EQ(PageName({2000, 12, 1}, 11), "Dec 2000 -  11");
  script::ResetScriptState();
}

}  // namespace
}  // namespace monthly

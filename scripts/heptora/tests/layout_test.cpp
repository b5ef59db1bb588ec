// Which grid row and which lists each category reaches.
#include <gtest/gtest.h>

#include "heptora_layout.h"

namespace heptora {
namespace {

struct CategoryCase {
  const char* category;
  long reimbursableRow, companyRow;
  bool other, mileageLog;
};

const CategoryCase kCases[] = {
    {"Mileage", 6, 6, false, true},     {" Mileage ", 6, 6, true, true},  // the grid and the log trim both ends, the
                                                                          // other list only the end
    {"mileage", 21, 33, true, true},  // the log ignores case, the grid and the list do not
    {"Fares", 7, 23, false, false},     {"Rental", 8, 24, false, false},        {"Fuel", 9, 25, false, false},
    {"Parking", 10, 26, false, false},  {"Toll", 10, 33, true, false},          {"Tolls", 21, 26, true, false},
    {"Taxi", 11, 27, false, false},     {"Tips", 12, 33, false, false},         {"Lodging", 13, 28, false, false},
    {"Phone", 14, 29, false, false},    {"Breakfast", 15, 30, false, false},    {"Lunch", 16, 30, false, false},
    {"Dinner", 17, 30, false, false},   {"Snack", 18, 30, false, false},        {"Entertainment", 19, 31, false, false},
    {"Supplies", 20, 32, false, false}, {"Miscellaneous", 21, 33, true, false}, {"Laundry", 21, 33, true, false},
    {"Lunch  ", 16, 30, false, false},  // trailing blanks go for the other list too
    {" Lunch", 16, 30, true, false},    // a leading blank stays for the other list
    {"", 21, 33, true, false},
};

TEST(HeptoraLayout, CategoryReachesItsRowsAndLists) {
  for (const CategoryCase& c : kCases) {
    SCOPED_TRACE(std::string("category \"") + c.category + "\"");
    EXPECT_EQ(AmountRow(c.category, false), c.reimbursableRow);
    EXPECT_EQ(AmountRow(c.category, true), c.companyRow);
    EXPECT_EQ(IsOtherCategory(c.category), c.other);
    EXPECT_EQ(IsMileageLogCategory(c.category), c.mileageLog);
  }
}

// The distance adds up in double precision, money in 4-place fixed point
// with each amount rounded to 4 places first.
TEST(HeptoraLayout, DayTotalsKeepTheirPrecision) {
  DayTotals totals;
  for (double v : {0.1, 0.2}) {
    totals.Add(kDistanceRow, 1, v);
    totals.Add(kMileageAmountRow, 1, v);
  }
  for (int i = 0; i < 3; ++i) {
    totals.Add(21, 7, 0.00004);
    totals.Add(20, 7, 0.00006);
  }
  EXPECT_EQ(totals.Sum(kDistanceRow, 1).Value(), 0.1 + 0.2);
  EXPECT_EQ(totals.Sum(kMileageAmountRow, 1).Value(), 0.3);
  EXPECT_TRUE(totals.Sum(21, 7).IsZero());
  EXPECT_EQ(totals.Sum(20, 7).Value(), 0.0003);
  EXPECT_TRUE(totals.Sum(20, 6).IsZero());
  totals.Clear();
  EXPECT_TRUE(totals.Sum(kDistanceRow, 1).IsZero());
  EXPECT_TRUE(totals.Sum(20, 7).IsZero());
}

}  // namespace
}  // namespace heptora

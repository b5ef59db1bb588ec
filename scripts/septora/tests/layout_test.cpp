// Where each category goes on a week sheet.
#include <gtest/gtest.h>

#include "septora_work.h"

namespace septora {
namespace {

TEST(SeptoraLayoutTest, CategoryRowsAndTheOtherList) {
  struct Case {
    const char* category;
    int row;     // grid row of its amount
    bool other;  // listed with the other expenses
  };
  const Case cases[] = {
      {"Fares", 15, false},     {"Rental", 16, false},       {"Fuel", 17, false},    {"Parking", 17, false},
      {"Taxi", 17, false},      {"Tips", 18, false},         {"Lodging", 20, false}, {"Phone", 21, false},
      {"Breakfast", 23, false}, {"Lunch", 24, false},        {"Dinner", 25, false},  {"Entertainment", 26, false},
      {"Supplies", 28, false},  {"Miscellaneous", 29, true}, {"Snack", 29, false},   {"Toll", 29, true},
      {"Tolls", 29, true},      {"mileage", 29, true},       {"taxi", 29, true},     {"Lunch   ", 24, false},
      {"  Lunch", 24, true},  // the list's test removes trailing blanks only
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GroupRow(CategoryGroup(c.category)), c.row) << '"' << c.category << '"';
    EXPECT_EQ(IsOtherCategory(c.category), c.other) << '"' << c.category << '"';
  }
  EXPECT_FALSE(IsOtherCategory("Mileage"));
  EXPECT_EQ(GroupRow(Group::MileageDistance), 13);
  EXPECT_EQ(GroupRow(Group::MileageAmount), 14);
}

}  // namespace
}  // namespace septora

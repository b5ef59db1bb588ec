/*
 * Checks the two lookups of the user data that turn an index into a name, for categories and for
 * currencies. The category lookup is static and picks its table by the class-wide m_PDAType, so
 * those tests run in a fixture that puts the selector back. The currency lookup searches the
 * entries of one object. Failed lookups must throw the application exception with an exact
 * location and message.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "receiver/core/app_exception.h"
#include "receiver/core/expense_item.h"
#include "receiver/core/expense_report.h"
#include "receiver/core/user_info.h"

namespace {

// Restores the class-wide table selector after each test.
class PdaType : public ::testing::Test {
 protected:
  void TearDown() override { CUserInfo::m_PDAType = saved_; }
  // Read when the fixture object is built, which happens anew for each test, before the body
  // changes the selector.
  std::int16_t saved_ = CUserInfo::m_PDAType;
};

struct CategoryCase {
  std::int16_t pdaType;
  int index;
  const char* name;   // nullptr: throws
  const char* error;  // the exception's message
};

TEST_F(PdaType, GetCategoryDescByTableAndIndex) {
  // Selector 2 accepts indexes 0 to 19 and selector 1 accepts 0 to 15. The last case has both
  // values out of range and expects the selector's message, so the selector is checked before the
  // index.
  const CategoryCase cases[] = {
      {2, 0, "Breakfast", nullptr},
      {2, 1, "Car Repair", nullptr},
      {2, 11, "Misc.", nullptr},
      {2, 19, "Tips", nullptr},
      {2, 20, nullptr, "Invalid category index"},
      {2, -1, nullptr, "Invalid category index"},
      {1, 1, "Dinner", nullptr},
      {1, 7, "Mileage", nullptr},
      {1, 15, "Tips", nullptr},
      {1, 16, nullptr, "Invalid category index"},
      {0, 0, nullptr, "m_PDAType is not set to a valid range\n"},
      {3, 5, nullptr, "m_PDAType is not set to a valid range\n"},
      {0, 99, nullptr, "m_PDAType is not set to a valid range\n"},
  };
  for (const CategoryCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.pdaType << " index " << c.index);
    CUserInfo::m_PDAType = c.pdaType;
    if (c.name != nullptr) {
      EXPECT_STREQ(CUserInfo::GetCategoryDesc(c.index), c.name);
      continue;
    }
    try {
      CUserInfo::GetCategoryDesc(c.index);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "no exception";
    } catch (const CAppException& e) {
      EXPECT_EQ(e.Location(), "const char* CUserInfo::GetCategoryDesc(int nCategory)");
      EXPECT_EQ(e.GetMessageText(), c.error);
      EXPECT_EQ(e.Number(), CAppException::kNoNumber);
    }
  }
}

CCurrencyEntry Currency(std::int16_t index, Text name) {
  CCurrencyEntry entry;
  entry.Index = index;
  entry.Name = std::move(name);
  return entry;
}

TEST(UserInfo, GetCurrencyDescTakesTheFirstEntryWithTheIndex) {
  CUserInfo info;
  // Index 4 appears twice to show that the earlier entry wins; 5 and 6 are on file but have an
  // empty and an unset name.
  info.Currencies = {Currency(0, "USD"), Currency(4, "Euro"), Currency(4, "Yen"), Currency(5, ""),
                     Currency(6, std::nullopt)};
  EXPECT_STREQ(info.GetCurrencyDesc(0), "USD");
  EXPECT_STREQ(info.GetCurrencyDesc(4), "Euro");
  EXPECT_EQ(info.GetCurrencyDesc(5), nullptr);  // empty name: no text, no error
  EXPECT_EQ(info.GetCurrencyDesc(6), nullptr);
}

TEST(UserInfo, GetCurrencyDescThrowsForAnUnknownIndex) {
  CUserInfo empty;
  CUserInfo info;
  info.Currencies = {Currency(0, "USD")};
  // An empty table and one that merely lacks the index must fail alike.
  for (const CUserInfo* user : {&empty, &info}) {
    try {
      user->GetCurrencyDesc(1);
      ADD_FAILURE() << "no exception";
    } catch (const CAppException& e) {
      EXPECT_EQ(e.Location(), "const char* CUserInfo::GetCurrencyDesc(short pCurrency)");
      EXPECT_EQ(e.GetMessageText(), "Expense received with no currency on file");
    }
  }
}

}  // namespace

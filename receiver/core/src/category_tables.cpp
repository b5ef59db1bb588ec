// The two built-in category tables and the lookups over them.
#include <array>

#include "receiver/core/app_exception.h"
#include "receiver/core/user_info.h"

namespace {

// The position in the table is the category number, so inserting or reordering names would rename
// the categories of expenses. The two tables disagree: index 3 is "Fares" here and "Dinner" in the
// 20-name table.
constexpr std::array<const char*, kCategoryCount16> kNames16 = {
    "Breakfast",     "Dinner",  "Entertainment", "Fares",  "Fuel",  "Lodging",  "Lunch", "Mileage",
    "Miscellaneous", "Parking", "Phone",         "Rental", "Snack", "Supplies", "Taxi",  "Tips"};

constexpr std::array<const char*, kCategoryCount20> kNames20 = {
    "Breakfast", "Car Repair", "Car Wash", "Dinner",   "Entertainment", "Fares",   "Fuel",
    "Grocery",   "Lodging",    "Lunch",    "Mileage",  "Misc.",         "Parking", "Phone",
    "Rental",    "Shipping",   "Snack",    "Supplies", "Taxi",          "Tips"};

constexpr const char* kCategoryLocation = "const char* CUserInfo::GetCategoryDesc(int nCategory)";
constexpr const char* kCurrencyLocation = "const char* CUserInfo::GetCurrencyDesc(short pCurrency)";

}  // namespace

std::int16_t CUserInfo::m_PDAType = 1;

// Does not depend on m_PDAType, and answers an index out of range with null where GetCategoryDesc
// throws.
const char* BuiltInCategoryName20(int index) {
  if (index < 0 || index >= kCategoryCount20) return nullptr;
  return kNames20[static_cast<std::size_t>(index)];
}

// The table is chosen first because it sets the limit: index 17 is "Supplies" with m_PDAType 2 but
// throws with 1.
const char* CUserInfo::GetCategoryDesc(int nCategory) {
  int count = 0;
  if (m_PDAType == 1) {
    count = kCategoryCount16;
  } else if (m_PDAType == 2) {
    count = kCategoryCount20;
  } else {
    throw CAppException(kCategoryLocation, "m_PDAType is not set to a valid range\n");
  }
  if (nCategory < 0 || nCategory >= count) throw CAppException(kCategoryLocation, "Invalid category index");
  auto i = static_cast<std::size_t>(nCategory);
  return m_PDAType == 1 ? kNames16[i] : kNames20[i];
}

// Searches by Index, not by position. The returned pointer leads into the entry's own string, so
// it holds only until Currencies or that name changes.
const char* CUserInfo::GetCurrencyDesc(std::int16_t pCurrency) const {
  for (const CCurrencyEntry& entry : Currencies) {
    if (entry.Index != pCurrency) continue;
    if (!entry.Name || entry.Name->empty()) return nullptr;
    return entry.Name->c_str();
  }
  throw CAppException(kCurrencyLocation, "Expense received with no currency on file");
}

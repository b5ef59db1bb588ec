/*
 * Turns a category and payer into a row of the totals grid, resets the sums held per row and day,
 * and picks out expenses for the mileage log. Row names must match in case while the log test
 * ignores it, so "mileage" is logged yet summed as miscellaneous.
 */
#include "heptora_layout.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "scripts/common/script_state.h"
#include "platform/text.h"

namespace heptora {

namespace {

struct GroupRow {
  const char* category;
  long reimbursable, company;
};

// "Toll" has a row among the reimbursable expenses, "Tolls" among those the
// company paid; the other spelling falls to the block's miscellaneous row.
constexpr GroupRow kGroupRows[] = {
    {"Mileage", kMileageAmountRow, kMileageAmountRow},
    {"Fares", 7, 23},
    {"Rental", 8, 24},
    {"Fuel", 9, 25},
    {"Parking", 10, 26},
    {"Toll", 10, 33},
    {"Tolls", 21, 26},
    {"Taxi", 11, 27},
    {"Tips", 12, 33},
    {"Lodging", 13, 28},
    {"Phone", 14, 29},
    {"Breakfast", 15, 30},
    {"Lunch", 16, 30},
    {"Dinner", 17, 30},
    {"Snack", 18, 30},
    {"Entertainment", 19, 31},
    {"Supplies", 20, 32},
};
constexpr long kReimbursableMiscellaneousRow = 21;
constexpr long kCompanyMiscellaneousRow = 33;

}  // namespace

long AmountRow(const std::string& category, bool companyPaid) {
  const std::string name = script::Trim(category);
  for (const GroupRow& g : kGroupRows)
    if (name == g.category) return companyPaid ? g.company : g.reimbursable;
  // "Hotel" paid by the company ends here with 33, the row the table also gives for company-paid
  // "Tips", so both add up in one cell.
  return companyPaid ? kCompanyMiscellaneousRow : kReimbursableMiscellaneousRow;
}

void DayTotals::Clear() {
  // Row 22 is reset too, since the array index is simply row - 5.
  for (long row = kFirstGroupRow; row <= kLastGroupRow; ++row)
    At(row).fill(script::WeekSum(row == kDistanceRow ? script::WeekSum::Kind::Double : script::WeekSum::Kind::Fixed4));
}

bool IsMileageLogCategory(const std::string& category) {
  const std::string name = script::Trim(category);
  return plat::EqualAsciiNoCase(name, "mileage");
}

}  // namespace heptora

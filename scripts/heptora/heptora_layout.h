// Where the Heptora week sheet takes each figure: the rows of the totals
// grid by category and payer, the category tests of the detail lists, and
// the rows and columns of the lists. Rows and columns are 1-based.
#pragma once

#include <array>
#include <string>

#include "scripts/common/weekly.h"

namespace heptora {

// Dates of the week in row 4; the totals of day position p in column 3 + p
// (D to J).
inline constexpr long kDateRow = 4;
inline constexpr long kFirstDayColumn = 4;  // D
inline constexpr int kDaysPerWeek = 7;

// Totals grid: rows 5 to 21 reimbursable, 23 to 33 paid by the company;
// mileage (5 distance, 6 amount) whoever paid. Row 22 is the form's own.
inline constexpr long kDistanceRow = 5;
inline constexpr long kMileageAmountRow = 6;
inline constexpr long kFirstGroupRow = 5;
inline constexpr long kLastGroupRow = 33;
inline constexpr long kUnusedGroupRow = 22;

// The row that sums the amount of an expense of this category (blanks
// removed at both ends, compared with regard to case) in the reimbursable
// block or, when the company paid, in the company-paid block. "Mileage"
// gives the mileage amount row; its distance goes to kDistanceRow.
long AmountRow(const std::string& category, bool companyPaid);

// An expense that goes into the other-category list: "Miscellaneous" or a
// category without a row of its own.
using script::IsOtherCategory;

// An expense that goes into the mileage log: "Mileage" whatever its case,
// blanks removed at both ends.
bool IsMileageLogCategory(const std::string& category);

// The sums of the expenses placed on a sheet, per grid row and day position
// (1 to 7): money in 4-place fixed point, the distance in double precision.
class DayTotals {
 public:
  DayTotals() { Clear(); }
  void Clear();
  void Add(long row, int position, double value) { At(row)[position - 1].Add(value); }
  const script::WeekSum& Sum(long row, int position) const { return sums_[row - kFirstGroupRow][position - 1]; }

 private:
  static constexpr long kRows = kLastGroupRow - kFirstGroupRow + 1;
  std::array<script::WeekSum, kDaysPerWeek>& At(long row) { return sums_[row - kFirstGroupRow]; }
  std::array<std::array<script::WeekSum, kDaysPerWeek>, kRows> sums_;
};

// Columns of the detail lists.
namespace col {
inline constexpr long A = 1, C = 3, D = 4, E = 5, F = 6, G = 7, J = 10, K = 11;
inline constexpr long M = 13, N = 14, O = 15, P = 16, Q = 17, T = 20, U = 21;
}  // namespace col

}  // namespace heptora

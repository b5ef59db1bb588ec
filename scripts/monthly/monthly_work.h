// The Monthly report: one page per calendar month, each a copy of the
// template sheet. A page holds one row of category totals per day in two
// blocks (paid by the employee, paid by the company), a travel list and two
// listings (meals and entertainment with their details, other expenses). A
// block or listing that runs full continues on a further page of the same
// month, named "Mar 1999 -  2" and so on.
#pragma once

#include <array>
#include <optional>

#include "excel/excel.h"
#include "scripts/common/run_script.h"

namespace monthly {

// Page layout, 1-based rows and columns.
inline constexpr int kTravelFirstRow = 2;     // travel list: no last row
inline constexpr int kTravelDateColumn = 16;  // P
inline constexpr int kTravelTextColumn = 17;  // Q
inline constexpr int kEmployeeFirstRow = 9;   // rows 9 to 20
inline constexpr int kEmployeeRows = 12;
inline constexpr int kCompanyFirstRow = 23;  // rows 23 to 30
inline constexpr int kCompanyRows = 8;
inline constexpr int kEntertainmentFirstRow = 42;  // rows 42 to 53
inline constexpr int kEntertainmentRows = 12;
inline constexpr int kOtherFirstRow = 58;  // rows 58 to 69
inline constexpr int kOtherRows = 12;
inline constexpr int kTotalsFirstColumn = 3;  // C: miles, D: mileage amount ... M: other
inline constexpr int kTotalsCount = 11;
inline constexpr int kMileageAmountColumn = 4;  // D
inline constexpr int kMilesIndex = 0;
inline constexpr int kMileageAmountIndex = 1;

using DayTotals = std::array<double, kTotalsCount>;

// Index into the day totals of a category other than "Mileage" (trailing
// spaces removed, compared with regard to case).
int TotalsIndex(const std::string& category);

// "Mileage", "Fares" and "Fuel".
bool IsTravelCategory(const std::string& category);
// "Miscellaneous", "Supplies", "Tips" and every category without a column
// of its own.
bool IsMonthlyOtherCategory(const std::string& category);

// Name of a month's page: "Mar 1999" for the first, "Mar 1999 -  2" after.
std::string PageName(const script::ScriptDate& day, int pageCounter);

const script::ScriptInfo& Info();

// The script's own work: reads the selected expenses and fills the pages.
void FillWorkbook();

}  // namespace monthly

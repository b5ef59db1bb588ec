// The Tradeledger business list: one row per selected expense, in the order
// of the report file, on list sheets of 88 rows (rows 14 to 53, then 59 to
// 106), each sheet a copy of the template sheet with the report header.
// Sheets are named "Expense Report", "Expense Report- 2", ... A row's amount
// goes to column K when the company paid it, else to L. The date column gets
// a day-first or month-first number format as the system's short date reads,
// and every row's date also goes into the sheet's range "EarliestDate", which
// so ends holding the date of the sheet's last row.
#pragma once

#include <vector>

#include "scripts/common/list_pages.h"
#include "scripts/common/run_script.h"

namespace tradeledger {

inline constexpr long kCompanyPaidColumn = 11;  // K
inline constexpr long kReimbursedColumn = 12;   // L
inline constexpr long kDateColumn = 13;         // M
inline constexpr const char* kLastDateName = "EarliestDate";

const script::ListLayout& Layout();

// The cells of a list row, columns B to H, J, K or L and M.
std::vector<script::RowCell> ListRowCells(const script::Expense& e, double amount);

// "m/d/yy" when the short date puts the month first, else "d/m/yy".
const char* DateColumnFormat(bool monthFirst);

const script::ScriptInfo& Info();

// The script's own work: reads the selected expenses and fills the list.
void BuildExpenseList();

}  // namespace tradeledger

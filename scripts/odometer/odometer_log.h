// The Odometer log: one row per "Mileage" expense of the report (date,
// odometer readings, distance, trip texts, rate and amount) on log sheets of
// 86 rows, rows 14 to 50 and then 57 to 105, each sheet a copy of the
// template sheet with the report header. Sheets are named "Odometer",
// "Odometer- 2", ... The first sheet is made as soon as any expense is
// selected, so a report without mileage still gets one empty log sheet.
#pragma once

#include "scripts/common/list_pages.h"
#include "scripts/common/run_script.h"

namespace odometer {

const script::ListLayout& Layout();

// Whether an expense belongs in the log: category "Mileage" exactly.
bool IsTrip(const script::Expense& e);

// The cells of a log row, columns B to J, for the current expense.
std::vector<script::RowCell> TripRowCells(const script::Expense& e, double amount);

const script::ScriptInfo& Info();

// The script's own work: reads the selected expenses and fills the log.
void BuildOdometerLog();

}  // namespace odometer

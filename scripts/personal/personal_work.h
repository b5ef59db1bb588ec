// The Personal list: one row per selected expense, in the order of the
// report file, on pages of 88 rows (rows 14 to 53, then 59 to 106), each page
// a copy of the template sheet with the report header and the report title.
// Pages are named "Expenses", "Expenses- 2", ...
#pragma once

#include <string>

#include "scripts/common/list_pages.h"
#include "scripts/common/run_script.h"

namespace personal {

const script::ListLayout& Layout();

// "Yes" when the expense type, trailing blanks removed, is "Deductible" in
// any case; "No" otherwise.
std::string DeductibleMark(const std::string& expenseType);

// The report title on the pages: the report file name cut at its first ".".
std::string ReportTitle();

const script::ScriptInfo& Info();

// The script's own work: reads the selected expenses and fills the pages.
void FillWorkbook();

}  // namespace personal

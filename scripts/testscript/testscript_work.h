// The test script: a small report layout of its own that drives every part
// of the script runtime (options, report file, header fields, cell writes,
// page copies, finishing), so the runtime can be checked end to end.
//
// Each page is a copy of the template sheet named "Page <n>" and lists five
// expenses from row 14: the date (column A), the category (B), the amount
// (C) and, for mileage, the distance (D). The last page gets the latest date.
#pragma once

#include "scripts/common/run_script.h"

namespace testscript {

inline constexpr int kFirstRow = 14;
inline constexpr int kRowsPerPage = 5;

const script::ScriptInfo& Info();

// Start-up step 7: the script's own work.
void FillWorkbook();

}  // namespace testscript

// The Heptora weekly report: one sheet per calendar week that holds selected
// expenses, each a copy of the template sheet. A week sheet shows the seven
// dates of the week in a header row, the day totals in two blocks (to be
// reimbursed, paid by the company), a mileage log, the expenses of other
// categories, meals and entertainment with their guests, and the exchange
// rates used. A full list continues on a further sheet of the same week,
// named "Week 12 -  2, 1999" and so on.
#pragma once

#include "scripts/common/run_script.h"

namespace heptora {

const script::ScriptInfo& Info();

// The script's own work: reads the selected expenses and fills the week
// sheets.
void FillWorkbook();

}  // namespace heptora

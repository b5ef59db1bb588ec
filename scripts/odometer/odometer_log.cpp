/*
 * Makes the mileage log in one pass over the selected expenses. For each one the row callback
 * reads the current expense from gState, drops it if it is no trip, and otherwise takes a row and
 * sheet from ListPages. The report is opened before the loop and closed after it, and the template
 * is hidden last.
 */
#include "odometer_log.h"

#include "scripts/common/report_reader.h"
#include "scripts/common/workbook.h"

namespace odometer {

using namespace script;

const ListLayout& Layout() {
  // Rows come in two runs, each a first row and a count: 14 with 37 ends at 50, 57 with 49 ends at
  // 105.
  static const ListLayout layout{"Odometer", 14, 37, 57, 49};
  return layout;
}

bool IsTrip(const Expense& e) { return e.Category == "Mileage"; }

std::vector<RowCell> TripRowCells(const Expense& e, double amount) {
  return {{2, Value(e.ExpenseDate)},
          {3, Value(e.OdometerStart)},
          {4, Value(e.OdometerEnd)},
          {5, Value(e.Miles)},
          {6, Value(e.Description)},
          {7, Value(AppendWithComma(e.Folder, std::optional<std::string>(e.DetailDescription)))},
          {8, Value(e.DetailLocation)},
          {9, Value(e.RatePerMile)},
          {10, Value(amount)}};
}

const ScriptInfo& Info() {
  static const ScriptInfo info{"Odometer", "Tallystrand Odometer Log", "Odometer.dat", "Odometer.xlt",
                               DateCellForm::ShortDateOnly};
  return info;
}

void BuildOdometerLog() {
  OpenReportFile();
  ListPages pages(Layout());
  ForEachSelectedExpense(
      [&] {
        // Tested before NextRow, so a passed-over expense leaves no gap in the log.
        if (!IsTrip(gState.expense)) return;
        const long row = pages.NextRow();
        WriteRowCells(pages.Page(), row, TripRowCells(gState.expense, ExpenseAmount()));
      },
      [&] { pages.NewPage(); });  // whatever the first expense's category
  CloseReportFile();
  HideTemplateSheet();
}

}  // namespace odometer

#include "expense_list.h"

#include <string>
#include <utility>

#include "scripts/common/report_reader.h"
#include "scripts/common/workbook.h"

namespace tradeledger {

using namespace script;

namespace {

// Rows placed on the current part of the sheet and not yet sent. A part's
// rows are sent together: one number format for their date cells, their
// values as buffered block writes, and the last row's date into
// "EarliestDate" (each row replaces the one before, so only the last stays).
struct PendingRows {
  long first = 0, last = 0;
  std::vector<std::vector<RowCell>> rows;
  ScriptDate lastDate;

  void Add(long row, std::vector<RowCell> cells, const ScriptDate& date) {
    if (rows.empty()) first = row;
    last = row;
    rows.push_back(std::move(cells));
    lastDate = date;
  }

  void Send(const excel::Worksheet& page, bool monthFirst) {
    if (rows.empty()) return;
    ExcelApp()
        .Range(page.Cells(first, kDateColumn), page.Cells(last, kDateColumn))
        .SetNumberFormat(DateColumnFormat(monthFirst));
    for (std::size_t i = 0; i < rows.size(); ++i) WriteRowCells(page, first + static_cast<long>(i), rows[i]);
    WriteCell(std::string(kLastDateName), Value(lastDate), page);  // failures ignored
    rows.clear();
  }
};

}  // namespace

const ListLayout& Layout() {
  static const ListLayout layout{"Expense Report", 14, 40, 59, 48};
  return layout;
}

std::vector<RowCell> ListRowCells(const Expense& e, double amount) {
  std::vector<RowCell> cells = ListTextCells(e);  // B to H and J
  cells.push_back({e.CompanyPaid ? kCompanyPaidColumn : kReimbursedColumn, Value(amount)});
  cells.push_back({kDateColumn, Value(e.ExpenseDate)});
  return cells;
}

const char* DateColumnFormat(bool monthFirst) { return monthFirst ? "m/d/yy" : "d/m/yy"; }

const ScriptInfo& Info() {
  static const ScriptInfo info{"Tradeledger", "Tallystrand Tradeledger Business List", "Business.dat",
                               "Tradeledger.xlt", DateCellForm::ShortDateOnly};
  return info;
}

void BuildExpenseList() {
  const bool monthFirst = IsMonthFirstDateOrder();
  OpenReportFile();
  const ListLayout& layout = Layout();
  ListPages pages(layout);
  PendingRows pending;
  const bool any = ForEachSelectedExpense(
      [&] {
        const long row = pages.NextRow();
        pending.Add(row, ListRowCells(gState.expense, ExpenseAmount()), gState.expense.ExpenseDate);
        if (pages.Rows() == layout.firstRows || pages.Rows() == layout.RowsPerPage())
          pending.Send(pages.Page(), monthFirst);
      },
      [&] { pages.NewPage(); });
  if (any) pending.Send(pages.Page(), monthFirst);
  CloseReportFile();
  HideTemplateSheet();
}

}  // namespace tradeledger

/*
 * Lists every selected expense, whatever its category, one row each. The loop's callbacks start a
 * page or place a row, and each row joins the shared text cells with three columns of its own,
 * read from the current expense in gState.
 */
#include "personal_work.h"

#include <algorithm>
#include <cctype>

#include "scripts/common/report_reader.h"
#include "scripts/common/workbook.h"
#include "platform/text.h"

namespace personal {

using namespace script;

namespace {

// The template's name for the cell that shows the report title.
constexpr const char* kReportTitleCell = "ReportTitle";

void WriteReportTitle(const excel::Worksheet& page) {
  WriteCell(std::string(kReportTitleCell), Value(ReportTitle()), page);
}

void PlacePersonalRow(ListPages& pages) {
  // Taken before pages.Page() is asked for, so that row and page belong together when a page is
  // full.
  const long row = pages.NextRow();
  const Expense& e = gState.expense;
  std::vector<RowCell> cells = ListTextCells(e);
  cells.push_back({11, Value(DeductibleMark(e.ExpenseType))});
  cells.push_back({12, Value(ExpenseAmount())});
  cells.push_back({13, Value(e.ExpenseDate)});
  WriteRowCells(pages.Page(), row, cells);
}

}  // namespace

const ListLayout& Layout() {
  // 14 with 40 rows ends at 53, 59 with 48 ends at 106.
  static const ListLayout layout{"Expenses", 14, 40, 59, 48};
  return layout;
}

std::string DeductibleMark(const std::string& expenseType) {
  // Only trailing blanks are dropped: "DEDUCTIBLE  " gives "Yes", " deductible" gives "No".
  return plat::EqualAsciiNoCase(RTrim(expenseType), "deductible") ? "Yes" : "No";
}

std::string ReportTitle() {
  // A copy: the file name still names the saved workbook.
  std::string title = gState.ReportFileName;
  return StripExtension(title);
}

const ScriptInfo& Info() {
  static const ScriptInfo info{"Personal", "Tallystrand Personal Expenses", "Personal.dat", "Personal.xlt",
                               DateCellForm::ShortDateOnly};
  return info;
}

void FillWorkbook() {
  OpenReportFile();
  WriteReportTitle(ExcelApp().ActiveSheet());
  // Handing over WriteReportTitle lets ListPages put the title on the pages it makes.
  ListPages pages(Layout(), WriteReportTitle);
  ForEachSelectedExpense([&] { PlacePersonalRow(pages); }, [&] { pages.NewPage(); });
  CloseReportFile();
  HideTemplateSheet();
}

}  // namespace personal

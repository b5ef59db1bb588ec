/*
 * Reads selected expenses one at a time and writes each to the current page, turning to a fresh
 * template copy when that page is full or none exists yet.
 */
#include "testscript_work.h"

#include <optional>
#include <string>

#include "scripts/common/report_reader.h"
#include "scripts/common/workbook.h"

namespace testscript {

using namespace script;

const ScriptInfo& Info() {
  static const ScriptInfo info{"Testscript", "Tallystrand Test Script", "Testscript.dat", "Testscript.xlt",
                               DateCellForm::ByNumberFormat};
  return info;
}

void FillWorkbook() {
  std::optional<excel::Worksheet> page;
  int pageNumber = 0;
  int rows = 0;
  ScriptDate lastDate;

  auto newPage = [&] {
    // Runs before `page` is replaced, so the date goes to the page being left.
    WriteLatestDate(lastDate, page);
    excel::Worksheet sheet = CopyTemplateSheet();
    sheet.SetName("Page " + std::to_string(++pageNumber));
    WriteHeaderFields(sheet);
    page = sheet;
    rows = 0;
  };

  OpenReportFile();
  while (ReadNextSelectedExpense() && !gState.ReadFailed) {
    // The sixth expense finds `rows` at 5, so page 2 starts and it lands in row 14 again.
    if (!page || rows == kRowsPerPage) newPage();
    const Expense& e = gState.expense;
    const int row = kFirstRow + rows++;
    WriteCell("A" + std::to_string(row), Value(e.ExpenseDate), *page);
    WriteCell("B" + std::to_string(row), Value(RTrim(e.Category)), *page);
    std::int16_t r = static_cast<std::int16_t>(row);
    PutRowValue(Value(ExpenseAmount()), r, 3, 0);
    if (RTrim(e.Category) == "Mileage") PutRowValue(Value(e.Miles), r, 3, 1);
    lastDate = e.ExpenseDate;
  }
  // With no expense read, one page with header fields is still made.
  if (!page) newPage();
  WriteLatestDate(lastDate, page);
  HideTemplateSheet();
}

}  // namespace testscript

/*
 * Opens the template workbook in Excel, copies its template sheet for the pages and writes report
 * values into cells. OpenExcel must come first, since the other steps reach the application
 * through ExcelApp, which throws until then; FinishWorkbook turns alerts and automatic calculation
 * back on once the cells are filled. Header values go from gState.HeaderValues to the cells named
 * in gState.HeaderCells through WriteCell, which swallows a failed write.
 */
#include "scripts/common/workbook.h"

#include <memory>

#include "platform/message_box.h"
#include "platform/regional.h"
#include "scripts/common/report_reader.h"
#include "scripts/common/saved_name.h"

namespace script {

namespace {

// Sole owner of the application; a reference from ExcelApp ends with ReleaseExcelApp or another
// OpenExcel.
std::unique_ptr<excel::Application> gExcelApp;

// A number-format text this long or longer holds a long date.
constexpr std::size_t kLongDateFormatLength = 12;

// A date counts as its serial day and an empty value as 0; text that is no number is refused.
double HeaderValueAsDouble(const Value& v) {
  if (const auto* n = std::get_if<double>(&v)) return *n;
  if (const auto* d = std::get_if<ScriptDate>(&v)) return static_cast<double>(DateToSerial(*d));
  if (const auto* t = std::get_if<std::string>(&v)) {
    double number = 0;
    if (plat::ParseNumber(*t, number)) return number;
    throw ScriptError("Type mismatch");
  }
  return 0;
}

std::int16_t CheckedInt16(int value) {
  if (value < -32768 || value > 32767) throw ScriptError("Overflow");
  return static_cast<std::int16_t>(value);
}

}  // namespace

excel::Application& ExcelApp() {
  if (!gExcelApp) throw ScriptError("Object variable not set");
  return *gExcelApp;
}

bool HasExcelApp() { return gExcelApp != nullptr; }

void ReleaseExcelApp() { gExcelApp.reset(); }

void OpenExcel(const std::string& templateFileName) {
  gExcelApp = std::make_unique<excel::Application>();
  excel::Application& app = *gExcelApp;
  app.SetVisible(true);
  app.SetDisplayAlerts(false);
  app.Workbooks().Open(gState.BaseFolder + "Scripts\\" + templateFileName);
  // Calculation stays manual while the cells are filled, until FinishWorkbook.
  app.SetCalculation(excel::XlCalculation::Manual);
  app.ActiveWorkbook().SetTitle(Trim(gState.ReportFileName));
  // The user saves an attended workbook: the office's Save dialog starts
  // where the unattended save puts it, under the same name, as .xlsx.
  if (!plat::IsUnattended())
    app.ActiveWorkbook().ProposeSave(
        {gState.BaseFolder + "Expense Reports", SavedReportName(gState.ReportFileName, gState.scriptName) + ".xlsx"});
  app.ActiveWindow().SetWindowState(excel::XlWindowState::Maximized);
}

excel::Workbook ReportWorkbook() { return ExcelApp().Workbooks().Item(1); }

excel::Worksheet TemplateSheet() { return ReportWorkbook().Worksheets("Template"); }

excel::Worksheet CopyTemplateSheet() {
  excel::Worksheet page = TemplateSheet().Copy(ExcelApp().ActiveSheet());
  // RunReportScript reads this flag to tell a started report from the bare template.
  gState.PageStarted = true;
  return page;
}

// Errors are dropped because RunReportScript calls this outside its try block after a failed run.
void HideTemplateSheet() {
  try {
    TemplateSheet().SetVisible(excel::XlSheetVisibility::VeryHidden);
  } catch (const std::exception&) {}
}

void FinishWorkbook() {
  excel::Application& app = ExcelApp();
  app.SetDisplayAlerts(true);
  app.Calculate();
  app.SetCalculation(excel::XlCalculation::Automatic);
}

std::string DateCellText(const ScriptDate& d, DateCellForm form, const std::string& numberFormat) {
  // "m/d/yyyy" has 8 characters and gives a short date, "dddd, mmmm d, yyyy" has 18 and gives a
  // long one.
  const bool longDate = form == DateCellForm::ByNumberFormat && numberFormat.size() >= kLongDateFormatLength;
  return longDate ? LongDateText(d) : ShortDateText(d);
}

excel::Variant CellText(const std::string& text) {
  // The leading apostrophe keeps the rest as text, as when typing it: a
  // report's text is never made a formula, number or date ("=1+2", "00123",
  // "#1/1/99#"), nor loses an apostrophe of its own.
  if (text.empty()) return excel::Variant(text);
  return excel::Variant("'" + text);
}

excel::Variant ToVariant(const Value& v) {
  if (const auto* t = std::get_if<std::string>(&v)) return CellText(*t);
  if (const auto* n = std::get_if<double>(&v)) return excel::Variant(*n);
  if (const auto* d = std::get_if<ScriptDate>(&v)) return excel::Variant::Date(static_cast<double>(DateToSerial(*d)));
  return excel::Variant();
}

// No result means that the cell is left as it is, which keeps its content when the text is blank.
// Dates go out as formatted text, and numberFormat is called only when the form depends on it.
std::optional<excel::Variant> CellValueOf(const Value& v, const std::function<std::string()>& numberFormat) {
  if (const auto* t = std::get_if<std::string>(&v); t && Trim(*t).empty()) return std::nullopt;
  if (const auto* d = std::get_if<ScriptDate>(&v)) {
    const std::string format = gState.dateForm == DateCellForm::ByNumberFormat ? numberFormat() : std::string();
    return excel::Variant(DateCellText(*d, gState.dateForm, format));
  }
  return ToVariant(v);
}

void WriteCell(const std::optional<std::string>& c, const std::optional<Value>& v, const excel::Worksheet& w) {
  if (!c || !v) return;
  try {
    // A number format that cannot be read is taken for none.
    const auto value = CellValueOf(*v, [&] {
      try {
        return w.Range(*c).NumberFormat();
      } catch (const std::exception&) {
        return std::string();
      }
    });
    if (value) w.Range(*c).SetValue(*value);
  } catch (const std::exception&) {
    // A reference the spreadsheet rejects leaves the value unwritten.
  }
}

void WriteHeaderFields(const excel::Worksheet& w) {
  for (int slot = 0; slot < kHeaderSlots; ++slot) {
    const auto& cell = gState.HeaderCells[slot];
    const Value& value = gState.HeaderValues[slot];
    if (slot == kSlotCashAdvance) {
      // Written on the first call only: the flag is set even when no cell is given, and later
      // pages skip the slot.
      if (!gState.CashAdvanceWritten) {
        gState.CashAdvanceWritten = true;
        WriteCell(cell, value, w);
      }
    } else if (slot == kSlotMileageRate) {
      if (!cell) {
        gState.RateFromReport = true;
        continue;
      }
      const excel::Variant current = w.Range(*cell).Value();  // unguarded: a bad reference ends the run
      // A rate already in the template's cell wins; the report's goes in only where the cell is
      // empty.
      if (current.IsEmpty() || (current.IsText() && current.Text().empty())) {
        // The conversion runs before WriteCell is entered, so a rate that is no number ends the
        // run instead of being skipped.
        WriteCell(cell, Value(HeaderValueAsDouble(value)), w);
        gState.RateFromReport = true;
      } else {
        gState.RateFromReport = false;
      }
    } else {
      WriteCell(cell, value, w);
    }
  }
}

void WriteLatestDate(const ScriptDate& d, const std::optional<excel::Worksheet>& page) {
  if (!page) return;
  WriteCell(gState.HeaderCells[kSlotLatestDate], Value(d), *page);
}

std::int16_t PutRowValue(const Value& v, std::int16_t r, std::int16_t b, std::int16_t k) {
  bool act;
  if (const auto* t = std::get_if<std::string>(&v))
    act = !t->empty();
  else if (const auto* n = std::get_if<double>(&v))
    act = *n != 0;
  else if (const auto* d = std::get_if<ScriptDate>(&v))
    act = DateToSerial(*d) != 0;  // the zero date is 0
  else
    act = false;
  if (act) {
    const std::int16_t column = CheckedInt16(b + k);
    ExcelApp().ActiveSheet().Rows(r).Columns(column).SetValue(ToVariant(v));
  }
  // The row moves on even when nothing was written, so an empty or zero value leaves its cell
  // untouched and later values keep their rows.
  return CheckedInt16(r + 1);
}

}  // namespace script

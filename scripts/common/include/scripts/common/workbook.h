// The spreadsheet operations every report script shares: opening the
// template, the cell and header writes, and finishing the workbook.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "excel/excel.h"
#include "scripts/common/script_state.h"

namespace script {

// The script's spreadsheet application; exists from OpenExcel to the end of
// the run. Throws ScriptError before OpenExcel.
excel::Application& ExcelApp();
bool HasExcelApp();
// Ends the application (unattended: workbooks closed, office ended).
void ReleaseExcelApp();

// Starts the application, shows it, turns alerts off, opens
// BaseFolder + "Scripts\" + template as a new workbook, sets manual
// calculation, titles the workbook after ReportFileName (trimmed) and
// maximizes its window.
void OpenExcel(const std::string& templateFileName);

// The first workbook, and its sheet "Template".
excel::Workbook ReportWorkbook();
excel::Worksheet TemplateSheet();

// Inserts a copy of the template sheet in front of the active sheet; the copy
// becomes the active sheet and is returned.
excel::Worksheet CopyTemplateSheet();

// Hides the template sheet; failures are ignored.
void HideTemplateSheet();

// Alerts back on, one full calculation, automatic calculation again.
void FinishWorkbook();

// The text a date is written as: the long date when form A finds a number
// format of 12 characters or more, else the short date.
std::string DateCellText(const ScriptDate& d, DateCellForm form, const std::string& numberFormat);

// The value a cell gets for v, as typing it would give it: nothing for a
// text of blanks only; a date as its short or long date text (gState.dateForm,
// the cell's number format asked of `numberFormat` only where the form needs
// it); anything else as ToVariant gives it.
std::optional<excel::Variant> CellValueOf(const Value& v, const std::function<std::string()>& numberFormat);

// Writes v at cell reference c of w, unless either is unset or v is a text
// of blanks only. Dates go in as short or long date texts (gState.dateForm).
// Failures of the spreadsheet are ignored.
void WriteCell(const std::optional<std::string>& c, const std::optional<Value>& v, const excel::Worksheet& w);

// Every mapped header slot's value onto w: the cash advance only on the
// first page; the mileage rate only into an empty cell (RateFromReport
// tells whether the report's rate is the one in force).
void WriteHeaderFields(const excel::Worksheet& w);

// The LatestDate cell of `page` gets d; nothing when there is no page yet.
void WriteLatestDate(const ScriptDate& d, const std::optional<excel::Worksheet>& page);

// Writes a non-empty text or a non-zero number (a date other than the zero
// date) into row r, column b + k of the active sheet; returns r + 1 either
// way.
std::int16_t PutRowValue(const Value& v, std::int16_t r, std::int16_t b, std::int16_t k);

// A text of the report as a cell value: the text it is, whatever typing it
// would make of it (a formula "=...", a number "00123", a date "#1/1/99#");
// only the report's numbers and dates go in as numbers and dates. What was
// entered on the handheld is data; it never makes the workbook calculate,
// fetch or link anything.
excel::Variant CellText(const std::string& text);

// A script value as a cell value (texts as CellText, dates as date serials).
excel::Variant ToVariant(const Value& v);

}  // namespace script

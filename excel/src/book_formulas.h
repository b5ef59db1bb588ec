// Formula text between the application's syntax and the office's, through
// a workbook's formula parsers.
#pragma once

#include <com/sun/star/sheet/FormulaToken.hpp>
#include <com/sun/star/sheet/XFormulaParser.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>

#include <map>
#include <string>
#include <string_view>
#include <tuple>

namespace excel {

class SheetHandle;

class FormulaSyntax {
 public:
  explicit FormulaSyntax(css::uno::Reference<css::sheet::XSpreadsheetDocument> doc) : doc_(std::move(doc)) {}
  css::uno::Reference<css::sheet::XFormulaParser> Parser(bool applicationSyntax);
  // Converts formula text between the application's syntax and the
  // office's at a cell (1-based). Cached by formula and cell: the office's
  // text does not depend on the sheet, as the application's syntax has no
  // sheet-relative references.
  std::string OfficeFormula(std::string_view applicationFormula, long row, long column, const SheetHandle& sheet);
  std::string ApplicationFormula(const css::uno::Sequence<css::sheet::FormulaToken>& tokens, long row, long column,
                                 int sheetIndex);
  void Release();

 private:
  css::uno::Reference<css::sheet::XSpreadsheetDocument> doc_;
  std::map<std::tuple<std::string, long, long>, std::string> officeFormulas_;
  css::uno::Reference<css::sheet::XFormulaParser> applicationParser_, officeParser_;
};

}  // namespace excel

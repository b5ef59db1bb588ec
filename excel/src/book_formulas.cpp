/*
 * Translates formulas by parsing text into tokens with one parser and printing them with another.
 * Text on its way to the office passes through both parsers, while tokens that come from the
 * office need only the printing half. The parsers are made from the document on first use and kept
 * until Release, after which a translation throws because there is no document left to make them
 * from.
 */
#include "book_formulas.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/AddressConvention.hpp>
#include <com/sun/star/sheet/FormulaLanguage.hpp>
#include <com/sun/star/sheet/FormulaMapGroup.hpp>
#include <com/sun/star/sheet/XFormulaOpCodeMapper.hpp>
#include <com/sun/star/table/CellAddress.hpp>

#include "office_text.h"
#include "sheet_handle.h"

using namespace css;

namespace excel {

uno::Reference<sheet::XFormulaParser> FormulaSyntax::Parser(bool applicationSyntax) {
  auto& parser = applicationSyntax ? applicationParser_ : officeParser_;
  if (parser.is()) return parser;
  // One parser reads and prints the application's syntax (A1 references,
  // "Sheet!A1", its function names, "," between arguments); the other prints
  // what the office takes through its API ("$Sheet.A1", ";").
  uno::Reference<lang::XMultiServiceFactory> factory(doc_, uno::UNO_QUERY_THROW);
  parser.set(factory->createInstance("com.sun.star.sheet.FormulaParser"), uno::UNO_QUERY_THROW);
  uno::Reference<sheet::XFormulaOpCodeMapper> mapper(factory->createInstance("com.sun.star.sheet.FormulaOpCodeMapper"),
                                                     uno::UNO_QUERY_THROW);
  uno::Reference<beans::XPropertySet> props(parser, uno::UNO_QUERY_THROW);
  props->setPropertyValue("CompileEnglish", uno::Any(true));
  props->setPropertyValue("FormulaConvention", uno::Any(applicationSyntax ? sheet::AddressConvention::XL_A1
                                                                          : sheet::AddressConvention::OOO));
  // The map decides which function names and separators the parser knows, so it has to match the
  // address convention set above.
  props->setPropertyValue("OpCodeMap",
                          uno::Any(mapper->getAvailableMappings(
                              applicationSyntax ? sheet::FormulaLanguage::XL_ENGLISH : sheet::FormulaLanguage::API,
                              sheet::FormulaMapGroup::ALL_EXCEPT_SPECIAL)));
  return parser;
}

namespace {

// Turns a 1-based row and column into the office's 0-based address, which takes the column first:
// row 5, column 3 on sheet 0 becomes (0, 2, 4), the cell C5.
table::CellAddress At(long row, long column, int sheetIndex) {
  return table::CellAddress(static_cast<sal_Int16>(sheetIndex), static_cast<sal_Int32>(column - 1),
                            static_cast<sal_Int32>(row - 1));
}

}  // namespace

std::string FormulaSyntax::OfficeFormula(std::string_view applicationFormula, long row, long column,
                                         const SheetHandle& sheet) {
  const auto key = std::make_tuple(std::string(applicationFormula), row, column);
  if (auto found = officeFormulas_.find(key); found != officeFormulas_.end()) return found->second;
  const auto at = At(row, column, SheetIndexOf(sheet));
  const auto tokens = Parser(true)->parseFormula(ToOffice(applicationFormula), at);
  // Printed at the same cell it was parsed at, because tokens hold relative references as offsets.
  // "=A1" parsed at B2 means one up and one left; printed at C3 it would come out as B2.
  OUString office = Parser(false)->printFormula(tokens, at);
  // The printed text can lack the leading "=", without which a cell would take it as plain text.
  if (!office.startsWith("=")) office = "=" + office;
  return officeFormulas_[key] = FromOffice(office);
}

// The position must be that of the cell the tokens belong to, or relative references shift.
// Results are not cached.
std::string FormulaSyntax::ApplicationFormula(const uno::Sequence<sheet::FormulaToken>& tokens, long row, long column,
                                              int sheetIndex) {
  OUString text = Parser(true)->printFormula(tokens, At(row, column, sheetIndex));
  if (!text.startsWith("=")) text = "=" + text;
  return FromOffice(text);
}

void FormulaSyntax::Release() {
  officeFormulas_.clear();
  applicationParser_.clear();
  officeParser_.clear();
  doc_.clear();
}

}  // namespace excel

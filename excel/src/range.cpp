// Ranges: values as typed, number formats, formulas, blocks.
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/sheet/FormulaResult.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XFormulaTokens.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/util/NumberFormat.hpp>

#include <cmath>

#include "format_codes.h"
#include "session.h"
#include "typing.h"

using namespace css;

namespace excel {

Range::Range(std::shared_ptr<SheetHandle> sheet, long top, long left, long bottom, long right)
    : sheet_(std::move(sheet)), top_(top), left_(left), bottom_(bottom), right_(right) {}

namespace {

const std::string kValueFailed = "Application-defined or object-defined error";

uno::Reference<table::XCellRange> OfficeRange(const SheetHandle& sheet, long top, long left, long bottom, long right) {
  uno::Reference<table::XCellRange> cells(sheet.Sheet(), uno::UNO_QUERY_THROW);
  return cells->getCellRangeByPosition(left - 1, top - 1, right - 1, bottom - 1);
}

uno::Reference<table::XCell> OfficeCell(const SheetHandle& sheet, long row, long column) {
  uno::Reference<table::XCellRange> cells(sheet.Sheet(), uno::UNO_QUERY_THROW);
  return cells->getCellByPosition(column - 1, row - 1);
}

std::int32_t FormatKeyAt(const SheetHandle& sheet, long row, long column) {
  uno::Reference<beans::XPropertySet> props(OfficeCell(sheet, row, column), uno::UNO_QUERY_THROW);
  std::int32_t key = 0;
  props->getPropertyValue("NumberFormat") >>= key;
  return key;
}

void SetFormatKey(const SheetHandle& sheet, long top, long left, long bottom, long right, std::int32_t key) {
  uno::Reference<beans::XPropertySet> props(OfficeRange(sheet, top, left, bottom, right), uno::UNO_QUERY_THROW);
  props->setPropertyValue("NumberFormat", uno::Any(key));
}

int SheetIndexOf(const SheetHandle& sheet) {
  uno::Reference<sheet::XCellRangeAddressable> addressable(sheet.Sheet(), uno::UNO_QUERY_THROW);
  return addressable->getRangeAddress().Sheet;
}

// The office code a General cell gets for a date (and time) typed into it.
std::string DateCode(const plat::RegionalSettings& regional, bool withTime) {
  std::string code = OfficeFormatFromPicture(regional.shortDate);
  if (withTime) {
    code += " H:MM";
    if (regional.timeFormat.find('t') != std::string::npos) code += " AM/PM";
  }
  return code;
}

// Takes one value as typing it into the cell at (row, column) would, and
// buffers it. A format that typing gives a General cell is set at once.
void PutValue(Session& session, SheetHandle& sheet, long row, long column, const Variant& value) {
  BookHandle& book = *sheet.Book();
  auto formatIfGeneral = [&](const std::string& officeCode) {
    if (book.Format(FormatKeyAt(sheet, row, column)).code == "General")
      SetFormatKey(sheet, row, column, row, column, book.FormatKey(officeCode));
  };
  PendingCell cell;
  switch (value.kind()) {
    case Variant::Kind::Empty:
      break;
    case Variant::Kind::Number:
      cell.kind = PendingCell::Kind::Number;
      cell.number = value.Number();
      break;
    case Variant::Kind::Bool:
      cell.kind = PendingCell::Kind::Formula;
      cell.text = value.BoolValue() ? "=TRUE()" : "=FALSE()";
      break;
    case Variant::Kind::Date: {
      cell.kind = PendingCell::Kind::Number;
      cell.number = value.DateValue();
      const bool withTime = std::fabs(cell.number - std::floor(cell.number)) > 1e-9;
      formatIfGeneral(DateCode(session.regional, withTime));
      break;
    }
    case Variant::Kind::Text: {
      const TypedInput typed = InterpretTyping(value.Text(), session.regional);
      switch (typed.kind) {
        case TypedInput::Kind::Empty:
          break;
        case TypedInput::Kind::Text:
          cell.kind = PendingCell::Kind::Text;
          cell.text = typed.text;
          break;
        case TypedInput::Kind::Number:
          cell.kind = PendingCell::Kind::Number;
          cell.number = typed.number;
          if (typed.percent) formatIfGeneral(typed.number * 100 == std::floor(typed.number * 100) ? "0%" : "0.00%");
          break;
        case TypedInput::Kind::Date:
          cell.kind = PendingCell::Kind::Number;
          cell.number = typed.number;
          formatIfGeneral(DateCode(session.regional, typed.hasTime));
          break;
        case TypedInput::Kind::Formula:
          cell.kind = PendingCell::Kind::Formula;
          cell.text = book.OfficeFormula(typed.text, row, column, SheetIndexOf(sheet));
          break;
      }
      break;
    }
  }
  session.Put(sheet, row, column, std::move(cell));
}

}  // namespace

Variant Range::Value() const {
  Session& session = sheet_->Owner();
  session.Flush();
  return Guarded(kValueFailed, [&]() -> Variant {
    auto cell = OfficeCell(*sheet_, top_, left_);
    const auto type = cell->getType();
    if (type == table::CellContentType_EMPTY) return Variant();
    bool number = type == table::CellContentType_VALUE;
    if (type == table::CellContentType_FORMULA) {
      uno::Reference<beans::XPropertySet> props(cell, uno::UNO_QUERY_THROW);
      sal_Int32 result = 0;
      props->getPropertyValue("FormulaResultType2") >>= result;
      number = result == sheet::FormulaResult::VALUE;
    }
    if (!number) {
      uno::Reference<text::XText> text(cell, uno::UNO_QUERY_THROW);
      return Variant(FromOffice(text->getString()));
    }
    const double v = cell->getValue();
    const auto& format = sheet_->Book()->Format(FormatKeyAt(*sheet_, top_, left_));
    if (format.type & (util::NumberFormat::DATE | util::NumberFormat::TIME)) return Variant::Date(v);
    if (format.type & util::NumberFormat::LOGICAL) return Variant::Boolean(v != 0);
    return Variant(v);
  });
}

void Range::SetValue(const Variant& value) {
  Session& session = sheet_->Owner();
  Guarded(kValueFailed, [&] {
    for (long r = top_; r <= bottom_; ++r)
      for (long c = left_; c <= right_; ++c) PutValue(session, *sheet_, r, c, value);
  });
}

void Range::SetValues(const Block& block) {
  Session& session = sheet_->Owner();
  Guarded(kValueFailed, [&] {
    for (std::size_t r = 0; r < block.size(); ++r)
      for (std::size_t c = 0; c < block[r].size(); ++c)
        PutValue(session, *sheet_, top_ + static_cast<long>(r), left_ + static_cast<long>(c), block[r][c]);
  });
}

std::string Range::NumberFormat() const {
  Session& session = sheet_->Owner();
  session.Flush();
  return Guarded("Unable to get the NumberFormat property of the Range class",
                 [&] { return sheet_->Book()->Format(FormatKeyAt(*sheet_, top_, left_)).code; });
}

void Range::SetNumberFormat(std::string_view code) {
  sheet_->Owner();
  Guarded("Unable to set the NumberFormat property of the Range class", [&] {
    const auto key = sheet_->Book()->FormatKey(OfficeFormatFromApplication(code));
    SetFormatKey(*sheet_, top_, left_, bottom_, right_, key);
  });
}

std::string Range::Formula() const {
  Session& session = sheet_->Owner();
  session.Flush();
  return Guarded("Unable to get the Formula property of the Range class", [&]() -> std::string {
    auto cell = OfficeCell(*sheet_, top_, left_);
    switch (cell->getType()) {
      case table::CellContentType_EMPTY:
        return "";
      case table::CellContentType_TEXT:
        return FromOffice(uno::Reference<text::XText>(cell, uno::UNO_QUERY_THROW)->getString());
      case table::CellContentType_FORMULA: {
        uno::Reference<sheet::XFormulaTokens> tokens(cell, uno::UNO_QUERY_THROW);
        return sheet_->Book()->ApplicationFormula(tokens->getTokens(), top_, left_, SheetIndexOf(*sheet_));
      }
      default:
        return FromOffice(cell->getFormula());  // a constant, locale-free
    }
  });
}

void Range::SetFormula(std::string_view formula) { SetValue(Variant(std::string(formula))); }

Range Range::Cells(long row, long column) const {
  sheet_->Owner();
  const long r = top_ + row - 1, c = left_ + column - 1;
  if (row < 1 || column < 1 || r > kMaxRows || c > kMaxColumns) throw ExcelError(kValueFailed);
  return Range(sheet_, r, c, r, c);
}

Range Range::Rows(long n) const {
  sheet_->Owner();
  const long r = top_ + n - 1;
  if (n < 1 || r > kMaxRows) throw ExcelError(kValueFailed);
  return Range(sheet_, r, left_, r, right_);
}

Range Range::Columns(long k) const {
  sheet_->Owner();
  const long c = left_ + k - 1;
  if (k < 1 || c > kMaxColumns) throw ExcelError(kValueFailed);
  return Range(sheet_, top_, c, bottom_, c);
}

std::string Range::Address() const {
  std::string a = CellAddress(top_, left_, true);
  if (bottom_ != top_ || right_ != left_) a += ":" + CellAddress(bottom_, right_, true);
  return a;
}

Worksheet Range::Sheet() const {
  sheet_->Owner();
  return Worksheet(sheet_);
}

}  // namespace excel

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

// Rows and columns count from 1, and both corners belong to the range.
Range::Range(std::shared_ptr<SheetHandle> sheet, long top, long left, long bottom, long right)
    : sheet_(std::move(sheet)), top_(top), left_(left), bottom_(bottom), right_(right) {}

namespace {

const std::string kValueFailed = "Application-defined or object-defined error";

// The office takes the column first and counts from 0: row 3, column 2 is asked for as (1, 2).
uno::Reference<table::XCell> OfficeCell(const SheetHandle& sheet, long row, long column) {
  return const_cast<SheetHandle&>(sheet).Cells()->getCellByPosition(column - 1, row - 1);
}

// The number format key of a cell, from what the layer knows of the sheet
// (learned from the office once, when it knows nothing yet).
std::int32_t FormatKeyAt(SheetHandle& sheet, long row, long column) {
  // The model is asked again after learning; if it still has no key, 0 is used.
  auto key = sheet.model.FormatKey(row, column);
  if (!key) {
    sheet.Learn();
    key = sheet.model.FormatKey(row, column);
  }
  return key.value_or(0);
}

// The office code a General cell gets for a date (and time) typed into it.
std::string DateCode(const plat::RegionalSettings& regional, bool withTime) {
  std::string code = OfficeFormatFromPicture(regional.shortDate);
  if (withTime) {
    code += " H:MM";
    // The hour code is the same either way; a 't' in the regional time format is what adds the
    // AM/PM mark.
    if (regional.timeFormat.find('t') != std::string::npos) code += " AM/PM";
  }
  return code;
}

// Takes one value as typing it into the cell at (row, column) would, and
// buffers it, with the format that typing gives a General cell.
void PutValue(Session& session, SheetHandle& sheet, long row, long column, const Variant& value) {
  BookHandle& book = *sheet.Book();
  // A cell keeps a format it was given earlier: only one whose code is exactly "General" takes the
  // new one.
  auto formatIfGeneral = [&](const std::string& officeCode) {
    if (book.Format(FormatKeyAt(sheet, row, column)).code == "General")
      session.PutFormat(sheet, Area{row, column, row, column}, book.FormatKey(officeCode));
  };
  PendingCell cell;
  switch (value.kind()) {
    // Nothing to fill in, but the cell still goes to Put below, so an empty value is a write like
    // any other and is not skipped.
    case Variant::Kind::Empty:
      break;
    case Variant::Kind::Number:
      cell.kind = PendingCell::Kind::Number;
      cell.number = value.Number();
      break;
    // A truth value is buffered as a formula, so Value() later asks the office for it instead of
    // answering from the buffered write.
    case Variant::Kind::Bool:
      cell.kind = PendingCell::Kind::Formula;
      cell.text = value.BoolValue() ? "=TRUE()" : "=FALSE()";
      break;
    case Variant::Kind::Date: {
      cell.kind = PendingCell::Kind::Number;
      cell.number = value.DateValue();
      // The whole part is the day and the fraction the time: 45000.5 gets a time in its format,
      // 45000 does not. A fraction of up to 1e-9 of a day, under a tenth of a millisecond, counts
      // as none.
      const bool withTime = std::fabs(cell.number - std::floor(cell.number)) > 1e-9;
      formatIfGeneral(DateCode(session.regional, withTime));
      break;
    }
    case Variant::Kind::Text: {
      // Text is read by the regional settings, so the same string can become a number, a date, a
      // formula or plain text; the cell buffers the outcome, not the string as typed.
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
          // In a General cell 0.5 gives 50, a whole number, and so "0%"; 0.125 gives 12.5 and so
          // "0.00%".
          if (typed.percent) formatIfGeneral(typed.number * 100 == std::floor(typed.number * 100) ? "0%" : "0.00%");
          break;
        case TypedInput::Kind::Date:
          cell.kind = PendingCell::Kind::Number;
          cell.number = typed.number;
          formatIfGeneral(DateCode(session.regional, typed.hasTime));
          break;
        case TypedInput::Kind::Formula:
          cell.kind = PendingCell::Kind::Formula;
          // The formula is converted for the cell it goes into, which is why the row, the column
          // and the sheet are passed along.
          cell.text = book.OfficeFormula(typed.text, row, column, sheet);
          break;
      }
      break;
    }
  }
  session.Put(sheet, row, column, std::move(cell));
}

}  // namespace

namespace {

// A number as the cell shows it: a date or a truth value by its format.
Variant NumberIn(SheetHandle& sheet, long row, long column, double v) {
  const auto& format = sheet.Book()->Format(FormatKeyAt(sheet, row, column));
  // The type is a set of bits, so a format with both date and time matches here. The number itself
  // is unchanged; only the kind of Variant differs.
  if (format.type & (util::NumberFormat::DATE | util::NumberFormat::TIME)) return Variant::Date(v);
  if (format.type & util::NumberFormat::LOGICAL) return Variant::Boolean(v != 0);
  return Variant(v);
}

}  // namespace

// Answers for the top left cell only. The buffered and sent writes are searched first, then the
// learned layout, and the office comes last; a write therefore hides what the layout holds at the
// same place.
Variant Range::Value() const {
  Session& session = sheet_->Owner();
  return Guarded(kValueFailed, [&]() -> Variant {
    // A constant the layer knows is read from what it knows; only a
    // formula's result needs the office, with every write sent first.
    const CellPos at{top_, left_};
    // This must come before the lookup: a cell missing from the layout is answered as empty, which
    // holds only once the layout has been learned.
    if (!sheet_->model.layout->learned) sheet_->Learn();
    const SheetModel& model = sheet_->model;
    if (auto w = model.written.find(at); w != model.written.end()) {
      switch (w->second.kind) {
        case PendingCell::Kind::Empty:
          return Variant();
        case PendingCell::Kind::Number:
          return NumberIn(*sheet_, top_, left_, w->second.number);
        case PendingCell::Kind::Text:
          return Variant(w->second.text);
        // A written formula leaves the switch without an answer and goes on to the flush, as does
        // a formula found in the layout.
        case PendingCell::Kind::Formula:
          break;
      }
    } else if (auto c = model.layout->cells.find(at); c == model.layout->cells.end()) {
      return Variant();
    } else if (c->second.kind == SheetLayout::Cell::Kind::Number) {
      return NumberIn(*sheet_, top_, left_, c->second.number);
    } else if (c->second.kind == SheetLayout::Cell::Kind::Text) {
      return Variant(c->second.text);
    }
    // The formula may refer to cells whose new values are still buffered, so sending this cell
    // alone could give an old result.
    session.Flush();
    auto cell = OfficeCell(*sheet_, top_, left_);
    const auto type = cell->getType();
    if (type == table::CellContentType_EMPTY) return Variant();
    bool number = type == table::CellContentType_VALUE;
    // The cell type says only that there is a formula; the result type tells whether it gave a
    // number. Any other result, an error included, is returned as the text of the cell.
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
    return NumberIn(*sheet_, top_, left_, cell->getValue());
  });
}

void Range::SetValue(const Variant& value) {
  Session& session = sheet_->Owner();
  Guarded(kValueFailed, [&] {
    // Each cell is handled by itself, so a formula is converted for its own position and the
    // General test is made cell by cell.
    for (long r = top_; r <= bottom_; ++r)
      for (long c = left_; c <= right_; ++c) PutValue(session, *sheet_, r, c, value);
  });
}

// The block's size decides how far the writing goes from the top left corner; bottom_ and right_
// are not consulted. Rows may differ in length, and an empty block writes nothing.
void Range::SetValues(const Block& block) {
  Session& session = sheet_->Owner();
  Guarded(kValueFailed, [&] {
    for (std::size_t r = 0; r < block.size(); ++r)
      for (std::size_t c = 0; c < block[r].size(); ++c)
        PutValue(session, *sheet_, top_ + static_cast<long>(r), left_ + static_cast<long>(c), block[r][c]);
  });
}

// The top left cell answers for the whole range, even where the formats differ.
std::string Range::NumberFormat() const {
  sheet_->Owner();
  return Guarded("Unable to get the NumberFormat property of the Range class",
                 [&] { return sheet_->Book()->Format(FormatKeyAt(*sheet_, top_, left_)).code; });
}

void Range::SetNumberFormat(std::string_view code) {
  Session& session = sheet_->Owner();
  Guarded("Unable to set the NumberFormat property of the Range class", [&] {
    // The code is translated and its key looked up once; the whole area then goes out as a single
    // format write, unlike values.
    const auto key = sheet_->Book()->FormatKey(OfficeFormatFromApplication(code));
    session.PutFormat(*sheet_, Area{top_, left_, bottom_, right_}, key);
  });
}

// Answers for the top left cell. Unlike Value(), this does not make the sheet learn its layout: if
// that is not known yet, the office is asked about this one cell.
std::string Range::Formula() const {
  Session& session = sheet_->Owner();
  return Guarded("Unable to get the Formula property of the Range class", [&]() -> std::string {
    // Texts and empty cells the layer knows are answered from what it knows,
    // a template cell's formula from the first time it was read.
    const CellPos at{top_, left_};
    SheetModel& model = sheet_->model;
    std::string* remembered = nullptr;
    if (auto w = model.written.find(at); w != model.written.end()) {
      if (w->second.kind == PendingCell::Kind::Empty) return "";
      if (w->second.kind == PendingCell::Kind::Text) return w->second.text;
      // Sending this cell is enough: the text of a formula, unlike its result, does not depend on
      // what other cells hold.
      session.FlushCell(*sheet_, top_, left_);
    } else if (model.layout->learned) {
      auto c = model.layout->cells.find(at);
      if (c == model.layout->cells.end()) return "";
      if (c->second.kind != SheetLayout::Cell::Kind::Formula) return c->second.text;
      auto known = model.layout->applicationFormulas.find(at);
      if (known != model.layout->applicationFormulas.end()) return known->second;
      remembered = &model.layout->applicationFormulas[at];
    }
    auto cell = OfficeCell(*sheet_, top_, left_);
    std::string text;
    switch (cell->getType()) {
      case table::CellContentType_EMPTY:
        break;
      case table::CellContentType_TEXT:
        text = FromOffice(uno::Reference<text::XText>(cell, uno::UNO_QUERY_THROW)->getString());
        break;
      case table::CellContentType_FORMULA: {
        // The formula is read as tokens, and its text is built for this cell's position and sheet.
        uno::Reference<sheet::XFormulaTokens> tokens(cell, uno::UNO_QUERY_THROW);
        text = sheet_->Book()->ApplicationFormula(tokens->getTokens(), top_, left_, SheetIndexOf(*sheet_));
        break;
      }
      default:
        text = FromOffice(cell->getFormula());  // a constant, locale-free
    }
    if (remembered) *remembered = text;
    return text;
  });
}

// Takes the same path as typed text, so a string that is not a formula is stored as the number,
// date or text it reads as.
void Range::SetFormula(std::string_view formula) { SetValue(Variant(std::string(formula))); }

// Counts from 1 at the top left corner but may go past the bottom right one: in a range of rows 5
// to 6, row 3 is sheet row 7. Only the sheet's limits are enforced.
Range Range::Cells(long row, long column) const {
  sheet_->Owner();
  const long r = top_ + row - 1, c = left_ + column - 1;
  if (row < 1 || column < 1 || r > kMaxRows || c > kMaxColumns) throw ExcelError(kValueFailed);
  return Range(sheet_, r, c, r, c);
}

// Keeps the range's width. As with Cells, n may pass the last row of the range but not that of the
// sheet.
Range Range::Rows(long n) const {
  sheet_->Owner();
  const long r = top_ + n - 1;
  if (n < 1 || r > kMaxRows) throw ExcelError(kValueFailed);
  return Range(sheet_, r, left_, r, right_);
}

// Keeps the range's height: in a range starting at column 4, k = 2 gives column 5.
Range Range::Columns(long k) const {
  sheet_->Owner();
  const long c = left_ + k - 1;
  if (k < 1 || c > kMaxColumns) throw ExcelError(kValueFailed);
  return Range(sheet_, top_, c, bottom_, c);
}

// Built from the stored corners alone, without the office; a single cell gives one address instead
// of two equal ones.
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

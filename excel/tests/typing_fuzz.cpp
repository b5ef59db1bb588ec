// Any text as typed into a cell, and as a cell reference: neither may
// crash, and what comes back must hold together. A typed text is exactly
// one kind; a leading apostrophe always keeps the rest as the text itself
// (what the scripts rely on to keep a report's texts as texts); a number is
// finite; a date's serial is a day of years 1 to 9999. A reference that
// parses lies within the sheet, counts its cells, and its first cell's
// address parses back to that cell.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cell_reference.h"
#include "excel/excel.h"
#include "typing.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

// Four regional settings: the defaults, day first with a comma decimal,
// year first, and a 24-hour time with words for the designators.
plat::RegionalSettings Settings(std::uint8_t choice) {
  plat::RegionalSettings s;
  switch (choice % 4) {
    case 1:
      s.shortDate = "dd.MM.yyyy";
      s.longDate = "dddd, d. MMMM yyyy";
      s.decimal = ",";
      s.thousand = ".";
      break;
    case 2:
      s.shortDate = "yyyy-MM-dd";
      s.thousand = " ";
      break;
    case 3:
      s.shortDate = "d/M/yy";
      s.timeFormat = "HH:mm:ss";
      s.am = "vorm";
      s.pm = "nachm";
      break;
    default:
      break;
  }
  return s;
}

void CheckTyping(const std::string& text, const plat::RegionalSettings& settings) {
  using Kind = excel::TypedInput::Kind;
  const excel::TypedInput typed = excel::InterpretTyping(text, settings);
  Check((typed.kind == Kind::Empty) == text.empty(), "only the empty text is empty");
  if (typed.kind == Kind::Formula) Check(typed.text == text && text.front() == '=', "a formula is the text as typed");
  if (typed.kind == Kind::Number) Check(std::isfinite(typed.number), "a finite number");
  if (typed.kind == Kind::Date)
    Check(typed.number >= excel::DateSerial({1, 1, 1}) && typed.number < excel::DateSerial({10000, 1, 1}),
          "a date of years 1 to 9999");
  if (typed.kind != Kind::Date) Check(!typed.hasTime, "a time only with a date");

  const excel::TypedInput kept = excel::InterpretTyping("'" + text, settings);
  Check(kept.kind == Kind::Text && kept.text == text, "an apostrophe keeps the text as it is");
}

void CheckReference(const std::string& text) {
  excel::Rect r{};
  const long count = excel::ReferenceCellCount(text);
  if (!excel::ParseCellReference(text, r)) {
    Check(count == 0, "no cells for what is no reference");
    return;
  }
  Check(r.top >= 1 && r.top <= r.bottom && r.bottom <= excel::kMaxRows, "rows within the sheet");
  Check(r.left >= 1 && r.left <= r.right && r.right <= excel::kMaxColumns, "columns within the sheet");
  Check(count == (r.bottom - r.top + 1) * (r.right - r.left + 1), "the cell count");
  excel::Rect back{};
  for (const bool absolute : {false, true}) {
    Check(excel::ParseCellReference(excel::CellAddress(r.top, r.left, absolute), back), "an address parses");
    Check(back.top == r.top && back.left == r.left && back.bottom == r.top && back.right == r.left,
          "an address parses back to its cell");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  CheckTyping(text, Settings(data[0]));
  CheckReference(text);
  return 0;
}

// Cell addresses in the application's A1 notation, within the office's
// sheet size.
#pragma once

#include <string>
#include <string_view>

namespace excel {

// The office's sheet size (1,024 columns unless its large sheets are on).
constexpr long kMaxRows = 1048576;
constexpr long kMaxColumns = 1024;

struct Rect {
  long top, left, bottom, right;  // 1-based, inclusive
};

// "A1", "$B$7", "A1:C4" (case ignored); false for anything else.
bool ParseCellReference(std::string_view reference, Rect& out);
std::string CellAddress(long row, long column, bool absolute);  // "$B$7"

}  // namespace excel

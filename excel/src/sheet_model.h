// What the layer knows of a sheet's cells without asking the office: what
// the sheet held when it was read once (its layout, shared by every copy
// made of it, since each copy starts the same), and what the layer has
// written to it since. Reads of contents and number formats are answered
// from here, so a read costs no remote call and sends no buffered cell.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "write_buffer.h"

namespace excel {

struct CellPos {
  long row = 0, column = 0;
  auto operator<=>(const CellPos&) const = default;
};

struct Area {
  long top = 0, left = 0, bottom = 0, right = 0;  // 1-based, inclusive
  bool Contains(long row, long column) const {
    return row >= top && row <= bottom && column >= left && column <= right;
  }
  bool Overlaps(const Area& o) const {
    return top <= o.bottom && o.top <= bottom && left <= o.right && o.left <= right;
  }
};

struct SheetLayout {
  bool learned = false;  // cells, notes and formats below are filled
  struct Cell {
    enum class Kind { Number, Text, Formula };
    Kind kind = Kind::Text;
    double number = 0;
    std::string text;  // Text: the text; Number: its formula text as the office gives it
    // A block may send it back as it is: false for a text with characters
    // of its own (attributes within the cell, or outside Windows-1252).
    bool refill = true;
  };
  std::map<CellPos, Cell> cells;                       // every cell with content
  std::set<CellPos> notes;                             // cells with a note
  std::vector<std::pair<Area, std::int32_t>> formats;  // number format keys by area; elsewhere 0
  std::set<long> rowsSetByHand;                        // rows of the used area whose height the office does not fit
  bool RowsSetByHand(long top, long bottom) const {
    if (!learned) return false;
    for (long r = top; r <= bottom; ++r)
      if (!rowsSetByHand.count(r)) return false;
    return true;
  }

  // Looked up on first use, valid for every copy as well.
  std::map<std::string, std::optional<Area>> names;    // a defined name, upper-cased, resolved on the sheet
  std::map<CellPos, std::string> applicationFormulas;  // formula cells, in the application's syntax
};

class SheetModel {
 public:
  std::shared_ptr<SheetLayout> layout = std::make_shared<SheetLayout>();
  std::map<CellPos, PendingCell> written;                 // last content written through the layer, per cell
  std::vector<std::pair<Area, std::int32_t>> formatsSet;  // formats set through the layer, in order

  // The cell's number format key; nullopt when the layout is not learned and
  // the layer set none there.
  std::optional<std::int32_t> FormatKey(long row, long column) const;
  // What a block write may put in a cell it was not asked to write, leaving
  // the cell as it is: its own known content; nullopt when that is unknown,
  // or a formula, a note or a template constant the block must not retype.
  std::optional<PendingCell> Filler(long row, long column) const;
  // Forgets what was written: the layout now holds it.
  void Relearned() {
    written.clear();
    formatsSet.clear();
  }
};

// Pending number formats, grouped so that each group (one key) can go to
// the office in one call: areas join the latest group of their key unless an
// area of another key set after that group overlaps them (then order
// matters and a new group starts).
struct FormatArea {
  std::uint64_t sheet = 0;
  Area area;
  std::int32_t key = 0;
};
struct FormatGroup {
  std::int32_t key = 0;
  std::vector<FormatArea> areas;
};
std::vector<FormatGroup> GroupFormatAreas(const std::vector<FormatArea>& inOrder);

}  // namespace excel

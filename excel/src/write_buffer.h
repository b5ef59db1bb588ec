// Write-behind buffer of single-cell writes. Every remote call to the office
// costs about a millisecond, while one block of thousands of cells costs tens,
// so cell writes are kept here and sent as rectangular blocks: values and
// texts in one kind of block, formulas in another, cleared cells in a third. A later write to the same
// cell replaces the earlier one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace excel {

struct PendingCell {
  enum class Kind { Empty, Number, Text, Formula };
  Kind kind = Kind::Empty;
  double number = 0;
  std::string text;  // Text, or Formula in the office's own syntax (Windows-1252)
};

// How a block goes to the office: values and texts as data, formulas as
// formula text, empty cells as cleared contents.
enum class BlockKind { Data, Formulas, Clear };
BlockKind BlockKindOf(const PendingCell& cell);

// One rectangle of cells of one sheet, all of one block kind. Rows and
// columns are 1-based.
struct PendingBlock {
  std::uint64_t sheet = 0;
  long top = 0, left = 0;
  BlockKind kind = BlockKind::Data;
  std::vector<std::vector<PendingCell>> rows;  // all of the same length
  long bottom() const { return top + static_cast<long>(rows.size()) - 1; }
  long right() const { return left + static_cast<long>(rows.empty() ? 0 : rows[0].size()) - 1; }
};

class WriteBuffer {
 public:
  void Put(std::uint64_t sheet, long row, long column, PendingCell cell);
  bool Empty() const { return cells_.empty(); }
  std::size_t Size() const { return cells_.size(); }
  void Clear() { cells_.clear(); }

  // Groups the buffered cells into rectangles, and empties the buffer.
  // Cells of a row that follow one another and are of the same kind form a
  // run; runs with the same columns and kind in consecutive rows form one
  // block. Blocks come sheet by sheet, top to bottom.
  std::vector<PendingBlock> TakeBlocks();

 private:
  struct Key {
    std::uint64_t sheet;
    long row, column;
    bool operator<(const Key& o) const {
      if (sheet != o.sheet) return sheet < o.sheet;
      if (row != o.row) return row < o.row;
      return column < o.column;
    }
  };
  std::map<Key, PendingCell> cells_;
};

}  // namespace excel

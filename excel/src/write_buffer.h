// Write-behind buffer of single-cell writes. Every remote call to the office
// costs about a millisecond, while one block of thousands of cells costs tens,
// so cell writes are kept here and sent as rectangular blocks: values and
// texts in one kind of block, formulas in another, cleared cells in a third. A later write to the same
// cell replaces the earlier one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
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

// What a data block may write into a cell of its rectangle that is not
// buffered (or, with `pendingFormula`, that holds a buffered formula, which
// its formula block writes afterwards), leaving the cell as it is; nullopt
// when nothing may. An empty cell buffered for clearing asks too: it may go
// in a data block only where that is the same as clearing it.
using BlockFiller =
    std::function<std::optional<PendingCell>(std::uint64_t sheet, long row, long column, bool pendingFormula)>;

class WriteBuffer {
 public:
  void Put(std::uint64_t sheet, long row, long column, PendingCell cell);
  bool Empty() const { return cells_.empty(); }
  std::size_t Size() const { return cells_.size(); }
  void Clear() { cells_.clear(); }
  bool HoldsSheet(std::uint64_t sheet) const;
  // Takes one cell out of the buffer, when it is there.
  std::optional<PendingCell> Take(std::uint64_t sheet, long row, long column);

  // Groups the buffered cells into rectangles, and empties the buffer.
  // Values and texts of a row form one run as long as the cells between
  // them may be filled (see BlockFiller); formulas, and cleared cells that
  // may not go in a data block, form runs of cells that follow one another.
  // Runs with the same columns and kind in consecutive rows form one block.
  // Blocks come sheet by sheet, top to bottom; formula blocks are to be sent
  // after the others (they may write over a data block's filler).
  std::vector<PendingBlock> TakeBlocks(const BlockFiller& fill = {});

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

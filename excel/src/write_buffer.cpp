#include "write_buffer.h"

#include <tuple>

namespace excel {

BlockKind BlockKindOf(const PendingCell& cell) {
  switch (cell.kind) {
    case PendingCell::Kind::Formula:
      return BlockKind::Formulas;
    case PendingCell::Kind::Empty:
      return BlockKind::Clear;
    default:
      return BlockKind::Data;
  }
}

void WriteBuffer::Put(std::uint64_t sheet, long row, long column, PendingCell cell) {
  cells_[Key{sheet, row, column}] = std::move(cell);
}

bool WriteBuffer::HoldsSheet(std::uint64_t sheet) const {
  auto it = cells_.lower_bound(Key{sheet, 0, 0});
  return it != cells_.end() && it->first.sheet == sheet;
}

std::optional<PendingCell> WriteBuffer::Take(std::uint64_t sheet, long row, long column) {
  auto it = cells_.find(Key{sheet, row, column});
  if (it == cells_.end()) return std::nullopt;
  PendingCell cell = std::move(it->second);
  cells_.erase(it);
  return cell;
}

namespace {

struct Run {
  long left = 0;
  BlockKind kind = BlockKind::Data;
  std::vector<PendingCell> cells;
  long right() const { return left + static_cast<long>(cells.size()) - 1; }
};

// The buffered cells of one row, by column.
using RowCells = std::map<long, PendingCell*>;

// The first step: one row's cells in runs, in column order. Values and
// texts form one run as long as the cells between them may be filled;
// formulas, and cleared cells that may not go in a data block, form runs of
// cells that follow one another.
std::vector<Run> RunsOfRow(std::uint64_t sheet, long row, const RowCells& rowCells, const BlockFiller& fill) {
  std::vector<Run> runs;  // in column order
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t data = kNone;  // the run of values still growing
  for (auto& [column, cell] : rowCells) {
    BlockKind kind = BlockKindOf(*cell);
    if (kind == BlockKind::Clear && fill && fill(sheet, row, column, false)) kind = BlockKind::Data;
    if (kind != BlockKind::Data) {
      // Formulas and cleared cells: runs of neighbours only.
      if (!runs.empty() && runs.back().kind == kind && runs.back().right() == column - 1) {
        runs.back().cells.push_back(std::move(*cell));
      } else {
        runs.push_back(Run{column, kind, {}});
        runs.back().cells.push_back(std::move(*cell));
      }
      continue;
    }
    if (data != kNone && runs[data].right() < column - 1) {
      // Bridge the gap when every cell in it may be filled.
      Run& run = runs[data];
      std::vector<PendingCell> gap;
      for (long c = run.right() + 1; c < column && fill; ++c) {
        auto pending = rowCells.find(c);
        const bool formula = pending != rowCells.end() && BlockKindOf(*pending->second) == BlockKind::Formulas;
        if (pending != rowCells.end() && !formula) break;  // a cleared cell with its own run
        auto filler = fill(sheet, row, c, formula);
        if (!filler) break;
        gap.push_back(std::move(*filler));
      }
      if (static_cast<long>(gap.size()) == column - 1 - run.right()) {
        for (auto& g : gap) run.cells.push_back(std::move(g));
      } else {
        data = kNone;
      }
    }
    if (data == kNone) {
      data = runs.size();
      runs.push_back(Run{column, BlockKind::Data, {}});
    }
    runs[data].cells.push_back(std::move(*cell));
  }
  return runs;
}

// The second step: runs, row after row, into blocks. A run with the same
// columns and kind as a block ending on the row above extends it; a run of
// values within the columns of a data block ending on the row above joins
// it when every other cell of its row in those columns may be filled (and
// is not written by another run of this row).
class BlockPlacer {
 public:
  explicit BlockPlacer(const BlockFiller& fill) : fill_(fill) {}

  void Place(std::uint64_t sheet, long row, Run&& run, const RowCells& rowCells) {
    if (sheet != currentSheet_ || row != currentRow_) {
      above_ = (sheet == currentSheet_ && row == currentRow_ + 1) ? std::move(current_) : std::vector<std::size_t>{};
      current_.clear();
      currentSheet_ = sheet;
      currentRow_ = row;
    }
    const auto key = std::make_tuple(sheet, run.left, run.right(), run.kind);
    auto found = open_.find(key);
    if (found != open_.end() && blocks_[found->second].bottom() == row - 1) {
      blocks_[found->second].rows.push_back(std::move(run.cells));
      if (run.kind == BlockKind::Data) current_.push_back(found->second);
      return;
    }
    if (run.kind == BlockKind::Data && fill_ && JoinAbove(sheet, row, run, rowCells)) return;
    PendingBlock block;
    block.sheet = sheet;
    block.top = row;
    block.left = run.left;
    block.kind = run.kind;
    block.rows.push_back(std::move(run.cells));
    open_[key] = blocks_.size();
    if (run.kind == BlockKind::Data) current_.push_back(blocks_.size());
    blocks_.push_back(std::move(block));
  }

  std::vector<PendingBlock> Take() { return std::move(blocks_); }

 private:
  // Pads the run to the columns of a data block ending on the row above
  // and adds it to that block; false, the run as it was, when none takes it.
  bool JoinAbove(std::uint64_t sheet, long row, Run& run, const RowCells& rowCells) {
    for (const std::size_t b : above_) {
      PendingBlock& block = blocks_[b];
      if (block.bottom() != row - 1 || block.left > run.left || block.right() < run.right()) continue;
      std::vector<PendingCell> padded;
      bool ok = true;
      for (long c = block.left; c <= block.right() && ok; ++c) {
        if (c >= run.left && c <= run.right()) {
          padded.push_back(std::move(run.cells[static_cast<std::size_t>(c - run.left)]));
          continue;
        }
        auto filler = rowCells.count(c) ? std::nullopt : fill_(sheet, row, c, false);
        if (filler)
          padded.push_back(std::move(*filler));
        else
          ok = false;
      }
      if (!ok) {
        // Put back what was moved: the run stays as it was.
        for (long c = run.left; c <= run.right(); ++c) {
          const auto at = static_cast<std::size_t>(c - block.left);
          if (at < padded.size()) run.cells[static_cast<std::size_t>(c - run.left)] = std::move(padded[at]);
        }
        continue;
      }
      block.rows.push_back(std::move(padded));
      current_.push_back(b);
      return true;
    }
    return false;
  }

  const BlockFiller& fill_;
  std::vector<PendingBlock> blocks_;
  // Blocks still growing downwards, by (sheet, left, right, kind): the index
  // of the block whose last row is the row above the current one.
  std::map<std::tuple<std::uint64_t, long, long, BlockKind>, std::size_t> open_;
  // Data blocks that ended on the row above, for runs padded to their columns.
  std::vector<std::size_t> above_, current_;
  long currentRow_ = -1;
  std::uint64_t currentSheet_ = 0;
};

}  // namespace

std::vector<PendingBlock> WriteBuffer::TakeBlocks(const BlockFiller& fill) {
  BlockPlacer placer(fill);
  auto it = cells_.begin();
  while (it != cells_.end()) {
    const std::uint64_t sheet = it->first.sheet;
    const long row = it->first.row;
    RowCells rowCells;
    for (; it != cells_.end() && it->first.sheet == sheet && it->first.row == row; ++it)
      rowCells[it->first.column] = &it->second;
    for (auto& run : RunsOfRow(sheet, row, rowCells, fill)) placer.Place(sheet, row, std::move(run), rowCells);
  }
  cells_.clear();
  return placer.Take();
}

}  // namespace excel

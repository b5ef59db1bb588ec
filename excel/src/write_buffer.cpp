#include "write_buffer.h"

#include <tuple>

namespace excel {

BlockKind BlockKindOf(const PendingCell& cell) {
  switch (cell.kind) {
    case PendingCell::Kind::Formula: return BlockKind::Formulas;
    case PendingCell::Kind::Empty: return BlockKind::Clear;
    default: return BlockKind::Data;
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

}  // namespace

std::vector<PendingBlock> WriteBuffer::TakeBlocks(const BlockFiller& fill) {
  std::vector<PendingBlock> blocks;
  // Blocks still growing downwards, by (sheet, left, right, kind): the index
  // of the block whose last row is the row above the current one.
  std::map<std::tuple<std::uint64_t, long, long, BlockKind>, std::size_t> open;
  // Data blocks that ended on the row above, for runs padded to their columns.
  std::vector<std::size_t> above, current;
  long currentRow = -1;
  std::uint64_t currentSheet = 0;
  auto place = [&](std::uint64_t sheet, long row, Run&& run, const std::map<long, PendingCell*>& rowCells) {
    if (sheet != currentSheet || row != currentRow) {
      above = (sheet == currentSheet && row == currentRow + 1) ? std::move(current) : std::vector<std::size_t>{};
      current.clear();
      currentSheet = sheet;
      currentRow = row;
    }
    const auto key = std::make_tuple(sheet, run.left, run.right(), run.kind);
    auto found = open.find(key);
    if (found != open.end() && blocks[found->second].bottom() == row - 1) {
      blocks[found->second].rows.push_back(std::move(run.cells));
      if (run.kind == BlockKind::Data) current.push_back(found->second);
      return;
    }
    // A run of values within the columns of a data block ending on the row
    // above joins it when every other cell of its row in those columns may
    // be filled (and is not written by another run of this row).
    if (run.kind == BlockKind::Data && fill) {
      for (const std::size_t b : above) {
        PendingBlock& block = blocks[b];
        if (block.bottom() != row - 1 || block.left > run.left || block.right() < run.right()) continue;
        std::vector<PendingCell> padded;
        bool ok = true;
        for (long c = block.left; c <= block.right() && ok; ++c) {
          if (c >= run.left && c <= run.right()) {
            padded.push_back(std::move(run.cells[static_cast<std::size_t>(c - run.left)]));
            continue;
          }
          auto filler = rowCells.count(c) ? std::nullopt : fill(sheet, row, c, false);
          if (filler) padded.push_back(std::move(*filler));
          else ok = false;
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
        current.push_back(b);
        return;
      }
    }
    PendingBlock block;
    block.sheet = sheet;
    block.top = row;
    block.left = run.left;
    block.kind = run.kind;
    block.rows.push_back(std::move(run.cells));
    open[key] = blocks.size();
    if (run.kind == BlockKind::Data) current.push_back(blocks.size());
    blocks.push_back(std::move(block));
  };

  auto it = cells_.begin();
  while (it != cells_.end()) {
    const std::uint64_t sheet = it->first.sheet;
    const long row = it->first.row;
    std::map<long, PendingCell*> rowCells;
    for (; it != cells_.end() && it->first.sheet == sheet && it->first.row == row; ++it)
      rowCells[it->first.column] = &it->second;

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
    for (auto& run : runs) place(sheet, row, std::move(run), rowCells);
  }
  cells_.clear();
  return blocks;
}

}  // namespace excel

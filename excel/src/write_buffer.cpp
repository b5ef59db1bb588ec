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

std::vector<PendingBlock> WriteBuffer::TakeBlocks() {
  std::vector<PendingBlock> blocks;
  // Blocks still growing downwards, by (sheet, left, right, formulas): the
  // index of the block whose last row is the row above the current one.
  std::map<std::tuple<std::uint64_t, long, long, BlockKind>, std::size_t> open;

  auto it = cells_.begin();
  while (it != cells_.end()) {
    const Key start = it->first;
    const BlockKind kind = BlockKindOf(it->second);
    std::vector<PendingCell> run;
    long column = start.column;
    while (it != cells_.end() && it->first.sheet == start.sheet && it->first.row == start.row &&
           it->first.column == column && BlockKindOf(it->second) == kind) {
      run.push_back(std::move(it->second));
      ++it;
      ++column;
    }
    const long right = column - 1;
    const auto key = std::make_tuple(start.sheet, start.column, right, kind);
    auto found = open.find(key);
    if (found != open.end() && blocks[found->second].bottom() == start.row - 1) {
      blocks[found->second].rows.push_back(std::move(run));
    } else {
      PendingBlock block;
      block.sheet = start.sheet;
      block.top = start.row;
      block.left = start.column;
      block.kind = kind;
      block.rows.push_back(std::move(run));
      open[key] = blocks.size();
      blocks.push_back(std::move(block));
    }
  }
  cells_.clear();
  return blocks;
}

}  // namespace excel

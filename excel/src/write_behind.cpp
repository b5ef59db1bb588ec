/*
 * Holds back cell writes and number formats and sends them to the office in rectangular blocks, so
 * that many small writes need few calls. Each write is recorded twice: in the sheet's model, which
 * keeps it after sending, and in the pending state, which sending empties. Send turns the waiting
 * cells into blocks, sends values and clears first, then formulas, then formats; SendCell sends
 * one cell ahead of the rest. Pending work names its sheet by id, and pendingSheets_ leads from
 * the id back to the handle, so a sheet must be entered there before its work is sent.
 */
#include "write_behind.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangeFormula.hpp>
#include <com/sun/star/sheet/XSheetCellRangeContainer.hpp>
#include <com/sun/star/sheet/XSheetOperation.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/table/XCellRange.hpp>

#include <algorithm>
#include <set>

#include "book_handle.h"
#include "office_text.h"
#include "parallel.h"
#include "sheet_handle.h"

using namespace css;

namespace excel {

// The handle is held weakly, so waiting writes do not keep a closed workbook's sheet alive. The
// model gets its copy first, because the buffer then takes the cell by move.
void WriteBehind::Put(SheetHandle& sheet, long row, long column, PendingCell cell) {
  pendingSheets_[sheet.Id()] = sheet.weak_from_this();
  sheet.model.written[CellPos{row, column}] = cell;
  buffer_.Put(sheet.Id(), row, column, std::move(cell));
}

void WriteBehind::PutFormat(SheetHandle& sheet, const Area& area, std::int32_t key) {
  pendingSheets_[sheet.Id()] = sheet.weak_from_this();
  sheet.model.formatsSet.emplace_back(area, key);
  pendingFormats_.push_back(FormatArea{sheet.Id(), area, key});
}

// A sheet with only a format waiting counts as held too.
bool WriteBehind::Holds(const SheetHandle& sheet) const {
  if (buffer_.HoldsSheet(sheet.Id())) return true;
  return std::any_of(pendingFormats_.begin(), pendingFormats_.end(),
                     [&](const FormatArea& f) { return f.sheet == sheet.Id(); });
}

void WriteBehind::SendBlock(const PendingBlock& block, SheetHandle& handle) {
  // Blocks count rows and columns from 1, the office from 0, and both ends are included: rows 3 to
  // 4 of columns 2 to 4 are asked for as (1, 2, 3, 3).
  auto range =
      handle.Cells()->getCellRangeByPosition(block.left - 1, block.top - 1, block.right() - 1, block.bottom() - 1);
  // The first row sets the width for the whole block, so a block needs at least one row and all
  // its rows must be equally long.
  const sal_Int32 width = static_cast<sal_Int32>(block.rows[0].size());
  if (block.kind == BlockKind::Clear) {
    // Contents go; formats and notes stay, as when a cell is emptied.
    using namespace sheet::CellFlags;
    uno::Reference<sheet::XSheetOperation>(range, uno::UNO_QUERY_THROW)
        ->clearContents(VALUE | DATETIME | STRING | FORMULA);
  } else if (block.kind == BlockKind::Formulas) {
    uno::Sequence<uno::Sequence<OUString>> data(static_cast<sal_Int32>(block.rows.size()));
    auto* rows = data.getArray();
    for (std::size_t r = 0; r < block.rows.size(); ++r) {
      rows[r].realloc(width);
      auto* out = rows[r].getArray();
      for (sal_Int32 c = 0; c < width; ++c) out[c] = ToOffice(block.rows[r][c].text);
    }
    uno::Reference<sheet::XCellRangeFormula>(range, uno::UNO_QUERY_THROW)->setFormulaArray(data);
  } else {
    // Here numbers travel as doubles and texts as strings, whereas a formula block sends each cell
    // as a string for the office to parse.
    uno::Sequence<uno::Sequence<uno::Any>> data(static_cast<sal_Int32>(block.rows.size()));
    auto* rows = data.getArray();
    for (std::size_t r = 0; r < block.rows.size(); ++r) {
      rows[r].realloc(width);
      auto* out = rows[r].getArray();
      for (sal_Int32 c = 0; c < width; ++c) {
        const PendingCell& cell = block.rows[r][c];
        switch (cell.kind) {
          case PendingCell::Kind::Number:
            out[c] <<= cell.number;
            break;
          case PendingCell::Kind::Text:
            out[c] <<= ToOffice(cell.text);
            break;
          default:
            out[c] <<= OUString();
            break;  // an empty text leaves the cell empty
        }
      }
    }
    uno::Reference<sheet::XCellRangeData>(range, uno::UNO_QUERY_THROW)->setDataArray(data);
  }
}

void WriteBehind::SendFormats(std::vector<FormatArea> areas) {
  if (areas.empty()) return;
  // Kept across the groups, so a sheet with several formats has its index looked up once.
  std::map<std::uint64_t, int> sheetIndex;  // sheets do not move while this runs
  for (const FormatGroup& group : GroupFormatAreas(areas)) {
    // One list of ranges per workbook, its format set in one call.
    std::map<BookHandle*, std::vector<table::CellRangeAddress>> byBook;
    // Areas count from 1 and addresses from 0, with both ends included: rows 2 to 5 of column 3
    // become rows 1 to 4 of column 2.
    for (const FormatArea& f : group.areas) {
      auto handle = pendingSheets_[f.sheet].lock();
      if (!handle) continue;  // its workbook was closed
      auto book = handle->Book();
      auto index = sheetIndex.find(f.sheet);
      if (index == sheetIndex.end()) index = sheetIndex.emplace(f.sheet, SheetIndexOf(*handle)).first;
      table::CellRangeAddress a;
      a.Sheet = static_cast<sal_Int16>(index->second);
      a.StartColumn = f.area.left - 1;
      a.StartRow = f.area.top - 1;
      a.EndColumn = f.area.right - 1;
      a.EndRow = f.area.bottom - 1;
      byBook[book.get()].push_back(a);
    }
    for (auto& [book, addresses] : byBook) {
      uno::Reference<lang::XMultiServiceFactory> factory(book->Doc(), uno::UNO_QUERY_THROW);
      uno::Reference<sheet::XSheetCellRangeContainer> ranges(
          factory->createInstance("com.sun.star.sheet.SheetCellRanges"), uno::UNO_QUERY_THROW);
      ranges->addRangeAddresses(
          uno::Sequence<table::CellRangeAddress>(addresses.data(), static_cast<sal_Int32>(addresses.size())), false);
      uno::Reference<beans::XPropertySet>(ranges, uno::UNO_QUERY_THROW)
          ->setPropertyValue("NumberFormat", uno::Any(group.key));
    }
  }
}

namespace {

// The office's row fitting off for some workbooks, on again at the end.
class RowFittingHeld {
 public:
  explicit RowFittingHeld(const std::set<BookHandle*>& books) {
    for (BookHandle* book : books) {
      uno::Reference<beans::XPropertySet> props(book->Doc(), uno::UNO_QUERY_THROW);
      props->setPropertyValue("IsAdjustHeightEnabled", uno::Any(false));
      held_.push_back(props);
    }
  }
  // This may run while another exception is on its way out, so a failure here must not escape, and
  // one workbook's failure does not stop the others from being switched on.
  ~RowFittingHeld() {
    for (const auto& props : held_) {
      try {
        props->setPropertyValue("IsAdjustHeightEnabled", uno::Any(true));
      } catch (...) {}
    }
  }
  // A copy's destructor would switch row fitting on again while the original still means to hold
  // it.
  RowFittingHeld(const RowFittingHeld&) = delete;
  RowFittingHeld& operator=(const RowFittingHeld&) = delete;

 private:
  std::vector<uno::Reference<beans::XPropertySet>> held_;
};

}  // namespace

// With booksOpen false, the waiting formats are dropped rather than sent; cell blocks are still
// sent for sheets whose handles are alive.
void WriteBehind::Send(OfficeStats& stats, bool booksOpen) {
  if (Empty()) return;
  PhaseTimer timer(stats, "flush");
  ++stats.flushes;
  // Read before TakeBlocks takes the cells out of the buffer.
  stats.cells += buffer_.Size();
  // Offers a cell to fill a gap in a block, or nothing when the gap must stay. Where a formula is
  // pending, an empty cell will do, since the formula is sent later and writes over it; this needs
  // a learned layout with no note on that cell. Elsewhere the filler comes from what the model
  // knows of the cell.
  auto fill = [&](std::uint64_t sheet, long row, long column, bool pendingFormula) -> std::optional<PendingCell> {
    auto handle = pendingSheets_[sheet].lock();
    if (!handle) return std::nullopt;
    const SheetModel& model = handle->model;
    if (pendingFormula) {
      if (model.layout->learned && !model.layout->notes.count(CellPos{row, column})) return PendingCell{};
      return std::nullopt;
    }
    return model.Filler(row, column);
  };
  auto blocks = buffer_.TakeBlocks(fill);
  // Clears count with the values here, and the order within each part is kept: formula, value,
  // clear becomes value, clear, formula.
  std::stable_partition(blocks.begin(), blocks.end(),
                        [](const PendingBlock& b) { return b.kind != BlockKind::Formulas; });
  stats.blocks += blocks.size();
  // The formats leave the pending list before any call to the office, so a failed send does not
  // leave them waiting. The clear makes the moved-from vector surely empty.
  auto formats = std::move(pendingFormats_);
  pendingFormats_.clear();
  if (!booksOpen) formats.clear();
  // Blocks of values go first, formulas (which may write over their fillers)
  // after them. Blocks of one kind never share a cell, so they go on a few
  // threads at once: each call waits for its answer, and the waits overlap.
  // Within each kind, blocks whose rows all have heights set by hand go
  // with the office's row fitting held: it would measure every cell of
  // those rows after each block and then keep the heights as they are.
  std::vector<Work> groups[2][2];  // [formulas][rows set by hand]
  // Each entry points into blocks, which must not change until all are sent, and holds its sheet's
  // handle strongly, so the sheet stays alive for the threads.
  for (const auto& block : blocks)
    if (auto handle = pendingSheets_[block.sheet].lock())  // else closed
      groups[block.kind == BlockKind::Formulas][handle->model.layout->RowsSetByHand(block.top, block.bottom())]
          .emplace_back(&block, std::move(handle));
  Guarded("Application-defined or object-defined error", [&] {
    for (const auto& kind : groups) {
      if (!kind[1].empty()) {
        // A set, so a workbook with several such blocks is held only once.
        std::set<BookHandle*> held;
        for (const auto& w : kind[1]) held.insert(w.second->Book().get());
        // The hold ends with this scope, so row fitting is on again before the blocks in kind[0],
        // whose rows may need it, are sent.
        RowFittingHeld hold(held);
        SendInParallel(kind[1]);
      }
      SendInParallel(kind[0]);
    }
    SendFormats(std::move(formats));
  });
  // Cleared last, because the fillers, the grouping and SendFormats all look up their sheets here.
  pendingSheets_.clear();
}

// SendBlock runs on several threads at once, so it must keep to its block and handle and leave the
// members of this class alone.
void WriteBehind::SendInParallel(const std::vector<Work>& work) {
  RunInParallel(work.size(), [&](std::size_t i) { SendBlock(*work[i].first, *work[i].second); });
}

// Taking the cell out of the buffer keeps a later Send from writing it again. Formats waiting for
// the sheet stay waiting, and a cell that is not pending costs no call.
void WriteBehind::SendCell(SheetHandle& sheet, long row, long column, OfficeStats& stats) {
  auto cell = buffer_.Take(sheet.Id(), row, column);
  if (!cell) return;
  PendingBlock block;
  block.sheet = sheet.Id();
  block.top = row;
  block.left = column;
  // The kind must be read before the next line moves the cell away.
  block.kind = BlockKindOf(*cell);
  block.rows = {{std::move(*cell)}};
  ++stats.blocks;
  Guarded("Application-defined or object-defined error", [&] { SendBlock(block, sheet); });
}

// Drops what is waiting without sending it; what Put and PutFormat recorded in the sheet models
// stays.
void WriteBehind::Clear() {
  buffer_.Clear();
  pendingFormats_.clear();
  pendingSheets_.clear();
}

}  // namespace excel

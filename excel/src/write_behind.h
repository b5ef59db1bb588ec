// Write-behind: cell writes and number formats buffered for the sheets they
// are for, and sent together as blocks, several at once.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "office_stats.h"
#include "sheet_model.h"
#include "write_buffer.h"

namespace excel {

class SheetHandle;

class WriteBehind {
 public:
  // Buffers a cell write, and records it in the sheet's model.
  void Put(SheetHandle& sheet, long row, long column, PendingCell cell);
  // Buffers a number format for an area of the sheet.
  void PutFormat(SheetHandle& sheet, const Area& area, std::int32_t key);
  bool Empty() const { return buffer_.Empty() && pendingFormats_.empty(); }
  // Whether anything is buffered for the sheet.
  bool Holds(const SheetHandle& sheet) const;
  // Sends everything buffered for sheets still open: blocks of values and
  // texts, then formulas, then the number formats (dropped when no
  // workbook is open). Throws ExcelError.
  void Send(OfficeStats& stats, bool booksOpen);
  // Sends the one buffered cell, if there is one.
  void SendCell(SheetHandle& sheet, long row, long column, OfficeStats& stats);
  void Clear();  // forgets everything buffered

 private:
  using Work = std::pair<const PendingBlock*, std::shared_ptr<SheetHandle>>;
  void SendBlock(const PendingBlock& block, SheetHandle& sheet);
  void SendInParallel(const std::vector<Work>& work);
  void SendFormats(std::vector<FormatArea> areas);

  WriteBuffer buffer_;
  std::vector<FormatArea> pendingFormats_;
  std::map<std::uint64_t, std::weak_ptr<SheetHandle>> pendingSheets_;
};

}  // namespace excel

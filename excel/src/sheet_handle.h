// A sheet's handle: the office's sheet, its interfaces asked for once, a
// copy of it still waiting to be made, and the layer's model of its cells.
#pragma once

#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/table/XCellRange.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "sheet_model.h"

namespace excel {

class Session;
class BookHandle;
class SheetHandle;

int SheetIndexOf(const SheetHandle& sheet);  // 0-based position in its workbook

class SheetHandle : public std::enable_shared_from_this<SheetHandle> {
 public:
  SheetHandle(std::weak_ptr<BookHandle> book, css::uno::Reference<css::sheet::XSpreadsheet> sheet, std::string name,
              std::uint64_t id)
      : book_(std::move(book)), sheet_(std::move(sheet)), name_(std::move(name)), id_(id) {}

  std::shared_ptr<BookHandle> Book() const;  // throws when the workbook is closed
  Session& Owner() const;                    // throws when the application has ended
  // The office's sheet. Asking for it (or for any interface below) makes the
  // copies still waiting first, so that the office's sheets are as the
  // layer's handles say.
  const css::uno::Reference<css::sheet::XSpreadsheet>& Sheet();
  // The office's sheet as it is, for reading what copies share with it.
  const css::uno::Reference<css::sheet::XSpreadsheet>& SheetAsIs() const { return sheet_; }
  // The sheet's other interfaces, asked for once (each asking is a call).
  const css::uno::Reference<css::table::XCellRange>& Cells();
  const css::uno::Reference<css::sheet::XCellRangeAddressable>& Addressable();
  const css::uno::Reference<css::container::XNamed>& Named();
  // Empty while the copy waits, unless it was named while waiting.
  const std::string& Name() const { return pendingCopy && pendingCopy->name ? *pendingCopy->name : name_; }
  void SetCachedName(std::string name) { name_ = std::move(name); }
  std::uint64_t Id() const { return id_; }

  // A copy not yet made in the office: made, with the copies waiting beside
  // it, when anything needs the office's sheets; under its name if it was
  // named while waiting.
  struct PendingCopy {
    std::shared_ptr<SheetHandle> source, before;
    std::optional<std::string> name;
  };
  std::optional<PendingCopy> pendingCopy;
  void Attach(css::uno::Reference<css::sheet::XSpreadsheet> sheet, std::string name) {
    sheet_ = std::move(sheet);
    name_ = std::move(name);
    pendingCopy.reset();
  }

  // Its cells as the layer knows them (a copy starts with its source's).
  SheetModel model;
  // Whether it is visible, as the layer last set or read it (a copy of a
  // visible sheet is visible); unknown otherwise.
  std::optional<bool> visible;
  // Reads the sheet's layout from the office, once: contents, notes and
  // number formats. Sends buffered writes first.
  void Learn();

 private:
  std::weak_ptr<BookHandle> book_;
  css::uno::Reference<css::sheet::XSpreadsheet> sheet_;
  css::uno::Reference<css::table::XCellRange> cells_;
  css::uno::Reference<css::sheet::XCellRangeAddressable> addressable_;
  css::uno::Reference<css::container::XNamed> named_;
  std::string name_;
  std::uint64_t id_;
};

}  // namespace excel

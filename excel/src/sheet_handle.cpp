// A sheet's handle: the office's sheet and its interfaces, asked for once.

#include "session.h"

#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/table/XCellRange.hpp>

using namespace css;

namespace excel {

int SheetIndexOf(const SheetHandle& sheet) {
  return const_cast<SheetHandle&>(sheet).Addressable()->getRangeAddress().Sheet;
}

const uno::Reference<sheet::XSpreadsheet>& SheetHandle::Sheet() {
  if (auto book = book_.lock(); book && !book->pendingCopies.empty()) book->PlacePendingCopies();
  return sheet_;
}

// Each asks for the sheet first: a copy of it may be waiting, and must be
// made before the office changes it.
const uno::Reference<table::XCellRange>& SheetHandle::Cells() {
  const auto& sheet = Sheet();
  if (!cells_.is()) cells_.set(sheet, uno::UNO_QUERY_THROW);
  return cells_;
}

const uno::Reference<sheet::XCellRangeAddressable>& SheetHandle::Addressable() {
  const auto& sheet = Sheet();
  if (!addressable_.is()) addressable_.set(sheet, uno::UNO_QUERY_THROW);
  return addressable_;
}

const uno::Reference<container::XNamed>& SheetHandle::Named() {
  const auto& sheet = Sheet();
  if (!named_.is()) named_.set(sheet, uno::UNO_QUERY_THROW);
  return named_;
}

std::shared_ptr<BookHandle> SheetHandle::Book() const {
  auto book = book_.lock();
  if (!book || book->Closed()) throw ExcelError("The workbook has been closed.");
  return book;
}

Session& SheetHandle::Owner() const { return Book()->Owner(); }

}  // namespace excel

// A worksheet's print settings: the area that prints.
#include <com/sun/star/sheet/XPrintAreas.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>

#include <vector>

#include "cell_reference.h"
#include "session.h"

using namespace css;

namespace excel {

PageSetup Worksheet::PageSetup() const {
  sheet_->Owner();
  // The class is named in full because plain PageSetup means the member function here.
  return excel::PageSetup(sheet_);
}

std::string PageSetup::PrintArea() const {
  sheet_->Owner();
  return Guarded("Unable to get the PrintArea property of the PageSetup class", [&] {
    uno::Reference<sheet::XPrintAreas> areas(sheet_->Sheet(), uno::UNO_QUERY_THROW);
    std::string text;
    // The office counts from 0 and includes the end, so rows 0 to 9 come out as 1 to 10. Both
    // corners are written even for a single cell.
    for (const auto& a : areas->getPrintAreas()) {
      if (!text.empty()) text += ',';
      text +=
          CellAddress(a.StartRow + 1, a.StartColumn + 1, true) + ":" + CellAddress(a.EndRow + 1, a.EndColumn + 1, true);
    }
    return text;
  });
}

// The whole text is parsed before setPrintAreas is called, so a piece that does not parse throws
// with the old areas still in place.
void PageSetup::SetPrintArea(std::string_view text) {
  sheet_->Owner();
  const std::string failed = "Unable to set the PrintArea property of the PageSetup class";
  std::vector<Rect> rects;
  // The bound includes text.size(), so an empty text still makes one pass and the piece after a
  // trailing comma is parsed too.
  for (std::size_t from = 0; from <= text.size();) {
    const std::size_t comma = std::min(text.find(',', from), text.size());
    Rect r;
    if (!ParseCellReference(text.substr(from, comma - from), r)) {
      // Only a wholly empty text may fail to parse: rects then stays empty, and an empty sequence
      // is set.
      if (!text.empty()) throw ExcelError(failed);
      break;
    }
    rects.push_back(r);
    from = comma + 1;
  }
  Guarded(failed, [&] {
    const sal_Int16 sheet = static_cast<sal_Int16>(sheet_->Addressable()->getRangeAddress().Sheet);
    uno::Sequence<table::CellRangeAddress> ranges(static_cast<sal_Int32>(rects.size()));
    auto* out = ranges.getArray();
    for (std::size_t i = 0; i < rects.size(); ++i)
      out[i] = table::CellRangeAddress(
          sheet, static_cast<sal_Int32>(rects[i].left - 1), static_cast<sal_Int32>(rects[i].top - 1),
          static_cast<sal_Int32>(rects[i].right - 1), static_cast<sal_Int32>(rects[i].bottom - 1));
    uno::Reference<sheet::XPrintAreas>(sheet_->Sheet(), uno::UNO_QUERY_THROW)->setPrintAreas(ranges);
  });
}

}  // namespace excel

// Learning a sheet's layout from the office, once: what its model answers from.

#include "session.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangeFormula.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XUniqueCellFormatRangesSupplier.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>

#include <algorithm>
#include <vector>

using namespace css;

namespace excel {

namespace {

// The returned addresses use the office's 0-based rows and columns; AreaOf shifts them before they
// reach the layout. A range without the query interface throws here instead of giving an empty
// list.
std::vector<table::CellRangeAddress> ContentAddresses(const uno::Reference<table::XCellRange>& range, sal_Int16 flags) {
  uno::Reference<sheet::XCellRangesQuery> query(range, uno::UNO_QUERY_THROW);
  const auto found = query->queryContentCells(flags)->getRangeAddresses();
  return std::vector<table::CellRangeAddress>(found.begin(), found.end());
}

// Shifts both ends by one, since Area counts from 1 and includes its last row and column: StartRow
// 0 and EndRow 4 become top 1 and bottom 5.
Area AreaOf(const table::CellRangeAddress& a) {
  return Area{a.StartRow + 1, a.StartColumn + 1, a.EndRow + 1, a.EndColumn + 1};
}

}  // namespace

// Fills a new layout off to the side and puts it into the model only at the end, so an exception
// on the way leaves the model's old layout and its record of writes in place. Other holders of the
// old layout keep theirs unchanged.
void SheetHandle::Learn() {
  Session& session = Owner();
  // Relearned() below forgets what the layer wrote, so those writes must be in the office before
  // the sheet is read, or the model would lose them.
  session.Flush();
  PhaseTimer timer(session.stats, "learn");
  auto layout = std::make_shared<SheetLayout>();
  // The application's formula texts are not carried over; that map starts empty again.
  layout->names = model.layout->names;  // names do not change
  // Cells() makes a waiting copy first, which is why the later lines can use sheet_ directly.
  const uno::Reference<table::XCellRange>& whole = Cells();
  if (!visible) {
    bool shown = true;
    uno::Reference<beans::XPropertySet>(sheet_, uno::UNO_QUERY_THROW)->getPropertyValue("IsVisible") >>= shown;
    visible = shown;  // and so each copy made of it now
  }

  // Contents of the used area, with its formula cells told apart.
  uno::Reference<sheet::XSheetCellCursor> cursor = sheet_->createCursor();
  uno::Reference<sheet::XUsedAreaCursor> used(cursor, uno::UNO_QUERY_THROW);
  // The first move collapses the cursor to the start of the used area; the second, with true,
  // stretches it from there to the end.
  used->gotoStartOfUsedArea(false);
  used->gotoEndOfUsedArea(true);
  const auto a = uno::Reference<sheet::XCellRangeAddressable>(cursor, uno::UNO_QUERY_THROW)->getRangeAddress();
  auto range = whole->getCellRangeByPosition(a.StartColumn, a.StartRow, a.EndColumn, a.EndRow);
  const auto data = uno::Reference<sheet::XCellRangeData>(range, uno::UNO_QUERY_THROW)->getDataArray();
  const auto formulas = uno::Reference<sheet::XCellRangeFormula>(range, uno::UNO_QUERY_THROW)->getFormulaArray();
  std::vector<Area> formulaAreas;
  // The data array holds a formula's result and the formula array also returns constants, so
  // neither alone shows which cells are formulas; this query does.
  for (const auto& f : ContentAddresses(range, sheet::CellFlags::FORMULA)) formulaAreas.push_back(AreaOf(f));
  for (sal_Int32 r = 0; r < data.getLength() && r < formulas.getLength(); ++r) {
    for (sal_Int32 c = 0; c < data[r].getLength() && c < formulas[r].getLength(); ++c) {
      // The arrays count from the used area's corner: with StartRow 2, r = 0 is row 3 of the
      // sheet.
      const CellPos at{a.StartRow + r + 1, a.StartColumn + c + 1};
      const std::string formula = FromOffice(formulas[r][c]);
      SheetLayout::Cell cell;
      // Tested before the value, because a formula's result would otherwise pass for a number or
      // text constant, and one giving an empty text for an empty cell.
      if (std::any_of(formulaAreas.begin(), formulaAreas.end(),
                      [&](const Area& f) { return f.Contains(at.row, at.column); })) {
        cell.kind = SheetLayout::Cell::Kind::Formula;
        cell.text = formula;
      } else if (double number = 0; data[r][c] >>= number) {
        cell.kind = SheetLayout::Cell::Kind::Number;
        cell.number = number;
        cell.text = formula;
      } else if (OUString text; (data[r][c] >>= text) && !text.isEmpty()) {
        cell.kind = SheetLayout::Cell::Kind::Text;
        cell.text = FromOffice(text);
        // A text that does not survive the conversion there and back must not be written again, or
        // it would come back altered.
        cell.refill = ToOffice(cell.text) == text;
      } else {
        // A position missing from a learned layout is what Filler reports as known empty.
        continue;  // empty
      }
      layout->cells[at] = std::move(cell);
    }
  }
  // Rows whose height is set by hand: the office keeps it whatever the
  // cells hold. Asked row by row, on a few threads.
  {
    uno::Reference<container::XIndexAccess> rows(
        uno::Reference<table::XColumnRowRange>(range, uno::UNO_QUERY_THROW)->getRows(), uno::UNO_QUERY_THROW);
    // One char per row, not vector<bool>, whose packed bits threads could not set independently.
    std::vector<char> byHand(static_cast<std::size_t>(a.EndRow - a.StartRow + 1), 0);
    RunInParallel(byHand.size(), [&](std::size_t i) {
      uno::Reference<beans::XPropertySet> row(rows->getByIndex(static_cast<sal_Int32>(i)), uno::UNO_QUERY_THROW);
      bool fitted = true;
      row->getPropertyValue("OptimalHeight") >>= fitted;
      byHand[i] = !fitted;
    });
    // The set is filled here on one thread, since std::set does not allow concurrent inserts.
    for (std::size_t i = 0; i < byHand.size(); ++i)
      if (byHand[i]) layout->rowsSetByHand.insert(a.StartRow + 1 + static_cast<long>(i));
  }
  // Texts with attributes of their own within the cell.
  for (const auto& f : ContentAddresses(whole, sheet::CellFlags::FORMATTED)) {
    // Writing such a cell back as plain text would drop its attributes, so Filler must refuse it.
    const Area area = AreaOf(f);
    for (long r = area.top; r <= area.bottom; ++r)
      for (long c = area.left; c <= area.right; ++c)
        if (auto cell = layout->cells.find(CellPos{r, c}); cell != layout->cells.end()) cell->second.refill = false;
  }
  // Asked of the whole sheet, so a note on an empty cell counts too and keeps Filler from offering
  // that cell as empty.
  for (const auto& n : ContentAddresses(whole, sheet::CellFlags::ANNOTATION)) {
    const Area area = AreaOf(n);
    for (long r = area.top; r <= area.bottom; ++r)
      for (long c = area.left; c <= area.right; ++c) layout->notes.insert(CellPos{r, c});
  }

  // Number formats: the sheet in areas of one cell format each.
  uno::Reference<sheet::XUniqueCellFormatRangesSupplier> unique(sheet_, uno::UNO_QUERY_THROW);
  const auto groups = unique->getUniqueCellFormatRanges();
  for (sal_Int32 i = 0; i < groups->getCount(); ++i) {
    uno::Reference<sheet::XSheetCellRanges> ranges(groups->getByIndex(i), uno::UNO_QUERY_THROW);
    sal_Int32 key = 0;
    uno::Reference<beans::XPropertySet>(ranges, uno::UNO_QUERY_THROW)->getPropertyValue("NumberFormat") >>= key;
    // Key 0 needs no entry: FormatKey answers 0 wherever no area matches.
    if (key == 0) continue;
    for (const auto& address : ranges->getRangeAddresses()) layout->formats.emplace_back(AreaOf(address), key);
  }
  layout->learned = true;
  model.layout = std::move(layout);
  model.Relearned();
}

}  // namespace excel

/*
 * Lays list entries out on copies of the template sheet and writes their cells. ListPages::NextRow
 * starts a page when the placer reports the current one full, then takes a row from the placer,
 * whose row count StartPage resets. WriteRowCells writes the cells of such a row in as few calls
 * as their columns allow.
 */
#include "scripts/common/list_pages.h"

#include <algorithm>

#include "platform/regional.h"
#include "scripts/common/report_reader.h"
#include "scripts/common/workbook.h"

namespace script {

std::string ListPageName(const std::string& baseName, int pageNumber) {
  if (pageNumber <= 1) return baseName;
  return baseName + "- " + std::to_string(pageNumber);
}

std::string ListRowPlacer::StartPage() {
  pageCount_ = pageCount_ <= 0 ? 1 : pageCount_ + 1;
  rows_ = 0;
  return ListPageName(layout_.baseName, pageCount_);
}

// RowOf counts entries from 1, hence the increment first. It throws beyond the page's capacity, so
// a full page must be replaced before this call.
long ListRowPlacer::PlaceRow() { return pageRows_.RowOf(++rows_); }

const excel::Worksheet& ListPages::NewPage() {
  excel::Worksheet copy = CopyTemplateSheet();
  copy.SetName(placer_.StartPage());
  page_ = ExcelApp().ActiveSheet();
  WriteHeaderFields(*page_);
  if (afterHeader_) afterHeader_(*page_);
  return *page_;
}

long ListPages::NextRow() {
  if (placer_.PageFull()) NewPage();
  return placer_.PlaceRow();
}

const excel::Worksheet& ListPages::Page() const {
  if (!page_) throw ScriptError("Object variable not set");
  return *page_;
}

// Joins neighbouring columns into one write. The cells of ListTextCells, if none is blank, go out
// as columns 2 to 8 and then 10.
void WriteRowCells(const excel::Worksheet& page, long row, const std::vector<RowCell>& cells) {
  std::vector<const RowCell*> sorted;
  for (const RowCell& c : cells) sorted.push_back(&c);
  // Stable, so that of two cells for the same column the one given later is also written later.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const RowCell* a, const RowCell* b) { return a->column < b->column; });

  std::vector<excel::Variant> run;
  long runStart = 0;
  auto flushRun = [&] {
    if (!run.empty()) page.Cells(row, runStart).SetValues({run});
    run.clear();
  };
  for (const RowCell* c : sorted) {
    std::optional<excel::Variant> value =
        CellValueOf(c->value, [&] { return page.Cells(row, c->column).NumberFormat(); });
    if (!value) {
      // A cell without a value ends the run, which leaves that cell on the sheet untouched.
      flushRun();
      continue;
    }
    if (run.empty() || c->column != runStart + static_cast<long>(run.size())) {
      flushRun();
      runStart = c->column;
    }
    run.push_back(std::move(*value));
  }
  flushRun();
}

std::string ValueText(const Value& v) {
  if (const auto* t = std::get_if<std::string>(&v)) return *t;
  if (const auto* n = std::get_if<double>(&v)) return plat::FormatGeneralNumber(*n, Regional());
  if (const auto* d = std::get_if<ScriptDate>(&v)) return ShortDateText(*d);
  return "";
}

std::string DistanceOrPaymentText(const Expense& e) {
  if (e.Category != "Mileage") return e.PaymentType;
  return plat::FormatGeneralNumber(e.Miles, Regional()) + " " +
         ValueText(gState.HeaderValues[ts::report::kDistanceLabelShort]);
}

// Column 9 is not filled here.
std::vector<RowCell> ListTextCells(const Expense& e) {
  return {{2, Value(e.TrailingText)},
          {3, Value(e.Category)},
          {4, Value(e.Description)},
          {5, Value(e.Folder)},
          {6, Value(DistanceOrPaymentText(e))},
          {7, Value(e.DetailLocation)},
          {8, Value(e.DetailName)},
          {10, Value(e.DetailDescription)}};
}

}  // namespace script

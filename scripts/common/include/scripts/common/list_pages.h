// Pages of a list script: one row per listed expense, on copies of the
// template sheet, each page holding its rows in two parts (the two printed
// pages of the sheet). Shared by the Personal list, the Odometer log and the
// Tradeledger business list; each keeps only its own columns and names.
//
//   static const ListLayout kLayout{"Expenses", 14, 40, 59, 48};
//   ListPages pages(kLayout, [](const excel::Worksheet& page) { /* after the header */ });
//   if (ReadNextSelectedExpense()) {
//     pages.NewPage();                 // the first page, before the first row
//     do {
//       const long row = pages.NextRow();   // a new page first when full
//       WriteRowCells(pages.Page(), row, {{2, Value(text)}, {3, Value(amount)}});
//     } while (ReadNextSelectedExpense() && !gState.ReadFailed);
//   }
//
// Pages are named "<base>" for the first and "<base>- 2", "<base>- 3" after
// it. Each new page is inserted in front of the active sheet (the previous
// page), becomes the current page with no rows, and gets the header fields
// (WriteHeaderFields), then whatever the script's after-header step writes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "excel/excel.h"
#include "scripts/common/row_parts.h"
#include "scripts/common/script_state.h"

namespace script {

// Where a page's rows go: the first part from firstTop downwards, then the
// second part from secondTop downwards (rows 1-based).
struct ListLayout {
  std::string baseName;  // "Expenses"
  long firstTop = 0;
  int firstRows = 0;
  long secondTop = 0;
  int secondRows = 0;

  int RowsPerPage() const { return firstRows + secondRows; }
  // A page's rows: the first block, then the second.
  RowParts Rows() const { return {{firstTop, firstRows}, {secondTop, secondRows}}; }
};

// "Expenses" for page 1 (or less), "Expenses- 2" for page 2, and so on.
std::string ListPageName(const std::string& baseName, int pageNumber);

// The counting behind the pages, without the spreadsheet: which page, how
// many rows on it, and where the next row goes.
class ListRowPlacer {
 public:
  explicit ListRowPlacer(ListLayout layout) : layout_(std::move(layout)), pageRows_(layout_.Rows()) {}

  // A page was started: counts it and returns its name.
  std::string StartPage();
  // True when there is no page yet or the current page has all its rows.
  bool PageFull() const { return pageCount_ <= 0 || rows_ >= layout_.RowsPerPage(); }
  // Counts a row on the current page and returns its sheet row; the caller
  // starts a page first when PageFull().
  long PlaceRow();

  int Rows() const { return rows_; }
  int PageCount() const { return pageCount_; }
  const ListLayout& Layout() const { return layout_; }

 private:
  ListLayout layout_;
  RowParts pageRows_;
  int rows_ = 0;
  int pageCount_ = 0;
};

class ListPages {
 public:
  using PageStep = std::function<void(const excel::Worksheet&)>;

  explicit ListPages(ListLayout layout, PageStep afterHeader = {})
      : placer_(std::move(layout)), afterHeader_(std::move(afterHeader)) {}

  // Copies the template sheet in front of the active sheet, names the copy,
  // makes it the current page with no rows, writes the header fields on it,
  // then runs the after-header step.
  const excel::Worksheet& NewPage();
  // The sheet row for the next listed expense: starts a new page first when
  // the current one is full (or none exists).
  long NextRow();

  bool HasPage() const { return page_.has_value(); }
  // The current page; throws ScriptError before the first page.
  const excel::Worksheet& Page() const;
  int Rows() const { return placer_.Rows(); }
  int PageCount() const { return placer_.PageCount(); }

 private:
  ListRowPlacer placer_;
  PageStep afterHeader_;
  std::optional<excel::Worksheet> page_;
};

// One cell of a list row: its 1-based column and its value.
struct RowCell {
  long column = 0;
  Value value;
};

// Writes the cells into `row` of `page` as WriteCell takes values (a text of
// blanks only leaves the cell as it is; a date goes in as the system's short
// date text, or by the cell's format under form A), each run of adjacent
// columns as one block write. A failed write of the spreadsheet is not caught here.
void WriteRowCells(const excel::Worksheet& page, long row, const std::vector<RowCell>& cells);

// The payment or distance column of the lists: for an expense of category
// "Mileage" (exactly) its distance in the system's number format, a blank
// and the report's short distance label (header slot 32), as "120 mi"; for
// any other its payment method.
std::string DistanceOrPaymentText(const Expense& e);

// The texts of an expense as the lists show them, columns B to H and J:
// trailing text, category, description, folder, DistanceOrPaymentText,
// place, companions, details.
std::vector<RowCell> ListTextCells(const Expense& e);

// A header value as text: a text as it is, a number in the system's number
// format, a date as the short date, nothing as "".
std::string ValueText(const Value& v);

}  // namespace script

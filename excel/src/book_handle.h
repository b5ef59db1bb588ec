// A workbook's handle: its document, the handles of its sheets and the
// copies of them still waiting, its names, and its parts of one job each
// (number formats, formula syntax, window).
#pragma once

#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book_formats.h"
#include "book_formulas.h"
#include "book_view.h"
#include "cell_reference.h"
#include "excel/excel.h"
#include "sheet_handle.h"

namespace excel {

class BookHandle : public std::enable_shared_from_this<BookHandle> {
 public:
  BookHandle(std::weak_ptr<Session> session, css::uno::Reference<css::sheet::XSpreadsheetDocument> doc,
             css::uno::Reference<css::uno::XComponentContext> context)
      : session_(std::move(session)), doc_(doc), formats_(doc), formulas_(doc), view_(doc, std::move(context)) {}

  Session& Owner() const;  // throws when the application has ended or the book is closed
  const css::uno::Reference<css::sheet::XSpreadsheetDocument>& Doc() const { return doc_; }
  // Asked for once; the copies waiting are made first.
  const css::uno::Reference<css::sheet::XSpreadsheets>& Sheets();
  // As they are, copies waiting or not.
  const css::uno::Reference<css::sheet::XSpreadsheets>& SheetsAsIs();
  // Copies not yet made in the office, in the order they were asked for.
  std::vector<std::shared_ptr<SheetHandle>> pendingCopies;
  // Makes the waiting copies in the office, each at its place and under its
  // name (else as the application names copies: "Template (2)"). Throws on
  // failure; copies not made by then still wait.
  void PlacePendingCopies();
  // A new handle for a copy made later; it waits with the others.
  std::shared_ptr<SheetHandle> DeferCopy(const std::shared_ptr<SheetHandle>& source,
                                         const std::shared_ptr<SheetHandle>& before);
  bool Closed() const { return !doc_.is(); }

  // The canonical handle of the sheet with this exact name, made on first use.
  std::shared_ptr<SheetHandle> SheetNamed(const std::string& name);
  // The handle already made for the sheet with this exact name, if any.
  std::shared_ptr<SheetHandle> KnownSheet(const std::string& name) const;
  std::shared_ptr<SheetHandle> active;
  XlWindowState windowState = XlWindowState::Normal;

  const FormatInfo& Format(std::int32_t key) { return formats_.Info(key); }
  std::int32_t FormatKey(const std::string& officeCode) { return formats_.Key(officeCode); }
  // Formula text at a cell (1-based), see FormulaSyntax.
  std::string OfficeFormula(std::string_view applicationFormula, long row, long column, const SheetHandle& sheet) {
    return formulas_.OfficeFormula(applicationFormula, row, column, sheet);
  }
  std::string ApplicationFormula(const css::uno::Sequence<css::sheet::FormulaToken>& tokens, long row, long column,
                                 int sheetIndex) {
    return formulas_.ApplicationFormula(tokens, row, column, sheetIndex);
  }

  struct NamedRect {
    int sheetIndex;  // 0-based
    Rect rect;
  };
  std::map<std::string, std::optional<NamedRect>> globalNames;  // by upper-cased name

  void Release();  // forgets the document (after closing)
  // The window, see BookView.
  void HoldBack(bool on) { view_.HoldBack(on, active.get()); }
  void ShowActive(bool evenHeldBack = false) { view_.ShowActive(active.get(), evenHeldBack); }
  bool ViewBehind() const { return view_.ViewBehind(); }
  BookView& View() { return view_; }

 private:
  std::weak_ptr<Session> session_;
  css::uno::Reference<css::sheet::XSpreadsheetDocument> doc_;
  css::uno::Reference<css::sheet::XSpreadsheets> spreadsheets_;
  std::vector<std::shared_ptr<SheetHandle>> sheets_;
  BookFormats formats_;
  FormulaSyntax formulas_;
  BookView view_;
  // One waiting copy, made in front of the sheet it was copied before.
  void PlaceCopy(const std::shared_ptr<SheetHandle>& copy);
  // Makes one waiting copy at `position` (at the end when `appended`).
  void MakeCopy(const std::shared_ptr<SheetHandle>& copy, int position, bool appended);
  // Named copies of sheets the office has, made together: appended in their
  // final order, then the sheets that belong behind them moved to the end.
  // False, with nothing done, when their places cannot be worked out so.
  bool PlaceCopiesTogether(std::vector<std::shared_ptr<SheetHandle>>& copies);
};

}  // namespace excel

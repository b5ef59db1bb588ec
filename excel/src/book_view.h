// A workbook's window while the layer has it: the office's own work on
// each change held back (undo steps, repainting, the formula bar), and the
// sheet the window shows.
#pragma once

#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/util/XCloseListener.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

namespace excel {

class SheetHandle;

class BookView {
 public:
  BookView(css::uno::Reference<css::sheet::XSpreadsheetDocument> doc,
           css::uno::Reference<css::uno::XComponentContext> context)
      : doc_(std::move(doc)), context_(std::move(context)) {}
  // Holds back the office's own work on each change while the layer has
  // the workbook (on), or lets it catch up (off), showing `active` if the
  // window was left behind.
  void HoldBack(bool on, SheetHandle* active);
  // Shows `active` in the window; held back, when the workbook is left to
  // the user, or now when `evenHeldBack` (for a save).
  void ShowActive(SheetHandle* active, bool evenHeldBack);
  bool ViewBehind() const { return viewBehind_; }
  // The file records whether the sheet tabs show: a save shows them, put
  // away while the layer has the workbook, for its time.
  class Saving {
   public:
    explicit Saving(BookView& view);
    ~Saving();
    Saving(const Saving&) = delete;
    Saving& operator=(const Saving&) = delete;

   private:
    BookView& view_;
    bool hidden_;
  };
  // Many sheet copies at once are made with the window's view taken away,
  // and a new one made after: on every copy the view lists all the sheets
  // again for its tabs, a cost that grows with the square of the sheets.
  // Only while held back; the window shows nothing for that time. The new
  // view shows the active sheet at the next save or when the user gets the
  // workbook.
  class WithoutView {
   public:
    explicit WithoutView(BookView& view);
    ~WithoutView();
    WithoutView(const WithoutView&) = delete;
    WithoutView& operator=(const WithoutView&) = delete;

   private:
    BookView& view_;
    css::uno::Reference<css::frame::XFrame> frame_;
    // The office closes a document when its last view goes: kept open.
    css::uno::Reference<css::util::XCloseListener> keepOpen_;
  };
  void Release();

 private:
  void ShowFormulaBar(const css::uno::Reference<css::frame::XModel>& model, bool shown);
  void ShowSheetTabs(bool shown);
  css::uno::Reference<css::sheet::XSpreadsheetDocument> doc_;
  // The office's, for what the workbook asks of it while the session ends.
  css::uno::Reference<css::uno::XComponentContext> context_;
  bool heldBack_ = false;
  bool formulaBarShown_ = true;  // as a new window has it
  bool sheetTabsShown_ = true;
  bool viewBehind_ = false;  // the window shows another sheet than the active one
};

}  // namespace excel

#include "book_view.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/util/CloseVetoException.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/implbase1.hxx>

#include "office_text.h"
#include "sheet_handle.h"

using namespace css;

namespace excel {

void BookView::HoldBack(bool on, SheetHandle* active) {
  if (heldBack_ == on || !doc_.is()) return;
  // While the layer has the workbook, the office keeps no undo steps and
  // does not repaint; when the layer leaves it to the user, it repaints
  // once. Saving and calculating need neither: a save is given the active
  // sheet first. (Row heights are fitted as cells change: fitting them all
  // at the end costs more.)
  uno::Reference<beans::XPropertySet> props(doc_, uno::UNO_QUERY_THROW);
  props->setPropertyValue("IsUndoEnabled", uno::Any(!on));
  uno::Reference<frame::XModel> model(doc_, uno::UNO_QUERY_THROW);
  if (on)
    model->lockControllers();
  else
    model->unlockControllers();
  heldBack_ = on;
  // The sheet tabs are laid out and painted again on every sheet copy,
  // every tab measured: put away too (and shown for each save).
  ShowSheetTabs(!on);
  // The formula bar's name box lists every sheet's names, and fills itself
  // again on every sheet copy: it is put away while the layer has the
  // workbook and comes back, filled once, when the user gets it.
  if (formulaBarShown_ == on) ShowFormulaBar(model, !on);
  if (!on && viewBehind_) ShowActive(active, false);
}

void BookView::ShowFormulaBar(const uno::Reference<frame::XModel>& model, bool shown) {
  uno::Reference<frame::XController> controller = model->getCurrentController();
  uno::Reference<frame::XDispatchProvider> frame(controller.is() ? controller->getFrame() : nullptr, uno::UNO_QUERY);
  if (!frame.is()) return;  // no window: no formula bar
  auto helper = frame::DispatchHelper::create(context_);
  uno::Sequence<beans::PropertyValue> args(1);
  args.getArray()[0] = Property("InputLineVisible", uno::Any(shown));
  helper->executeDispatch(frame, ".uno:InputLineVisible", "", 0, args);
  formulaBarShown_ = shown;
}

void BookView::ShowSheetTabs(bool shown) {
  if (sheetTabsShown_ == shown || !doc_.is()) return;
  uno::Reference<frame::XModel> model(doc_, uno::UNO_QUERY);
  uno::Reference<beans::XPropertySet> view(model.is() ? model->getCurrentController() : nullptr, uno::UNO_QUERY);
  if (!view.is()) return;  // no window: no sheet tabs
  view->setPropertyValue("HasSheetTabs", uno::Any(shown));
  sheetTabsShown_ = shown;
}

BookView::Saving::Saving(BookView& view) : view_(view), hidden_(!view.sheetTabsShown_) {
  if (hidden_) view_.ShowSheetTabs(true);
}

BookView::Saving::~Saving() {
  if (!hidden_) return;
  try {
    view_.ShowSheetTabs(false);
  } catch (...) {
    // The tabs stay: the office only lays them out on each copy again.
  }
}

void BookView::ShowActive(SheetHandle* active, bool evenHeldBack) {
  viewBehind_ = heldBack_ && !evenHeldBack;
  if (viewBehind_ || !active || !doc_.is()) return;
  uno::Reference<frame::XModel> model(doc_, uno::UNO_QUERY);
  if (!model.is()) return;
  uno::Reference<sheet::XSpreadsheetView> view(model->getCurrentController(), uno::UNO_QUERY);
  if (view.is()) view->setActiveSheet(active->Sheet());
}

namespace {

class KeepOpen : public cppu::WeakImplHelper1<util::XCloseListener> {
 public:
  void SAL_CALL queryClosing(const lang::EventObject&, sal_Bool) override {
    throw util::CloseVetoException("The workbook's view is being made again.", nullptr);
  }
  void SAL_CALL notifyClosing(const lang::EventObject&) override {}
  void SAL_CALL disposing(const lang::EventObject&) override {}
};

}  // namespace

BookView::WithoutView::WithoutView(BookView& view) : view_(view) {
  if (!view.heldBack_ || !view.doc_.is()) return;
  uno::Reference<frame::XModel> model(view.doc_, uno::UNO_QUERY);
  uno::Reference<util::XCloseable> closeable(view.doc_, uno::UNO_QUERY);
  uno::Reference<frame::XController> controller(model.is() ? model->getCurrentController() : nullptr);
  uno::Reference<frame::XFrame> frame(controller.is() ? controller->getFrame() : nullptr);
  if (!frame.is() || !closeable.is()) return;
  keepOpen_ = new KeepOpen;
  closeable->addCloseListener(keepOpen_);
  if (!frame->setComponent(nullptr, nullptr)) {
    closeable->removeCloseListener(keepOpen_);
    return;
  }
  frame_ = frame;
}

BookView::WithoutView::~WithoutView() {
  if (!frame_.is()) return;
  try {
    // Loaded into its own frame again, as the office shows a document it
    // has: the view, its menus and bars.
    uno::Sequence<beans::PropertyValue> args(1);
    args.getArray()[0] = Property("Model", uno::Any(uno::Reference<frame::XModel>(view_.doc_, uno::UNO_QUERY_THROW)));
    uno::Reference<frame::XComponentLoader>(frame_, uno::UNO_QUERY_THROW)
        ->loadComponentFromURL("private:object", "_self", 0, args);
    view_.sheetTabsShown_ = true;  // as a new view has them
    view_.ShowSheetTabs(false);
    view_.viewBehind_ = true;
  } catch (const uno::Exception&) {
    // Left without a view: the workbook stays open all the same.
  }
  try {
    uno::Reference<util::XCloseable>(view_.doc_, uno::UNO_QUERY_THROW)->removeCloseListener(keepOpen_);
  } catch (const uno::Exception&) {
  }
}

void BookView::Release() {
  context_.clear();
  doc_.clear();
}

}  // namespace excel

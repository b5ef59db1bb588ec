#include "book_view.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>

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

void BookView::Release() {
  context_.clear();
  doc_.clear();
}

}  // namespace excel

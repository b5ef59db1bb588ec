// Entry of the dialog module (action_dialog_module.h).
#include "action_dialog_module.h"

#include "action_dialog_window.h"

// C linkage and default visibility let a lookup by kActionDialogSymbol succeed; the signature has
// to match ActionDialogEntry.
extern "C" __attribute__((visibility("default"))) bool TallyCondRunActionDialog(
    tallycond::HotSyncActionSettings& settings) {
  tallycond::ActionDialogWindow dialog(settings);
  return dialog.ShowModal() == tallycond::kIdOk;
}

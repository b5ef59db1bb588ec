#include "action_dialog.h"

#include "action_dialog_window.h"
#include "platform/message_box.h"

namespace tallycond {

bool RunHotSyncActionDialog(HotSyncActionSettings& settings) {
  if (plat::IsUnattended() || !plat::EnsureToolkit())
    return RunHotSyncActionDialogUnattended(settings);
  ActionDialogWindow dialog(settings);
  return dialog.ShowModal() == kIdOk;
}

}  // namespace tallycond

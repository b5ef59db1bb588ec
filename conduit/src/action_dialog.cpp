#include "action_dialog.h"

#include <string>

#include "action_dialog_module.h"
#include "platform/message_box.h"
#include "platform/modules.h"

namespace tallycond {

bool RunHotSyncActionDialog(HotSyncActionSettings& settings) {
  if (plat::IsUnattended() || !plat::EnsureToolkit()) return RunHotSyncActionDialogUnattended(settings);
  // The dialog's window lives in a module of its own, loaded now: a HotSync
  // that never opens it never loads the toolkit.
  std::string error;
  void* module =
      plat::LoadModule(kActionDialogModuleFile, reinterpret_cast<const void*>(&RunHotSyncActionDialog), error);
  auto run = reinterpret_cast<ActionDialogEntry>(plat::ModuleSymbol(module, kActionDialogSymbol));
  if (run == nullptr) {
    plat::LogFailure("Change HotSync Action: cannot load the dialog: " + error);
    return false;
  }
  return run(settings);
}

}  // namespace tallycond

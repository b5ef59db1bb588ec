// The module that holds the toolkit form of the "Change HotSync Action"
// dialog (libTallyCondDialog.so, beside the plug-in), loaded by
// RunHotSyncActionDialog the first time the dialog is shown on a screen.
#pragma once

#include "hotsync_action_settings.h"

namespace tallycond {

inline constexpr char kActionDialogModuleFile[] = "libTallyCondDialog.so";
inline constexpr char kActionDialogSymbol[] = "TallyCondRunActionDialog";
// Runs the modal dialog over the settings; true when closed with OK.
using ActionDialogEntry = bool (*)(HotSyncActionSettings&);

}  // namespace tallycond

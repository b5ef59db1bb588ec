// The "Change HotSync Action" dialog (dialog 129).
#pragma once

#include "hotsync_action_settings.h"

namespace tallycond {

// Runs the dialog over `settings` (its opening steps included); true when
// it was closed with OK, after the registry values were written. With a
// toolkit it is a modal dialog, started on first need in a host that has
// none. Unattended (or without a display) it follows the clicks listed in
// TALLYSTRAND_DIALOG_CLICKS and logs what it showed and did.
bool RunHotSyncActionDialog(HotSyncActionSettings& settings);

// The unattended form on its own, for hosts and tests without a toolkit.
bool RunHotSyncActionDialogUnattended(HotSyncActionSettings& settings);

}  // namespace tallycond

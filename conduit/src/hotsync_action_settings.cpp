/*
 * Holds the dialog's choices, reads and writes the two shared receiver values, and turns the
 * choices into the codes for the HotSync Manager.
 */
#include "hotsync_action_settings.h"

#include "platform/process.h"
#include "transfer/shared_settings.h"

namespace tallycond {

HotSyncActionSettings::HotSyncActionSettings(std::int32_t currentAction)
    : action_(currentAction >= 0 && currentAction <= 2 ? kDialogActionOverwrite : kDialogActionNothing) {}

void HotSyncActionSettings::Load() {
  // The test is for presence, not for the number, so a stored 0 is kept and not replaced by the
  // default.
  if (auto v = ts::ReadSharedValue(ts::LaunchReceiverValue)) {
    launch_ = *v;
  } else {
    ts::WriteSharedValue(ts::LaunchReceiverValue, 1);
    launch_ = 1;
  }
  if (auto v = ts::ReadSharedValue(ts::ExitReceiverValue)) {
    exit_ = *v;
  } else {
    ts::WriteSharedValue(ts::ExitReceiverValue, 0);
    exit_ = 0;
  }
}

void HotSyncActionSettings::Save() const {
  ts::WriteSharedValue(ts::LaunchReceiverValue, launch_);
  ts::WriteSharedValue(ts::ExitReceiverValue, exit_);
}

std::int32_t HotSyncActionSettings::ChosenSyncAction() const { return action_ == kDialogActionNothing ? 6 : 2; }

std::int32_t HotSyncActionSettings::ChosenPreference() const { return setAsDefault_ ? 1 : 2; }

std::string HelpFilePath() {
  // Its address lies in this module, which gives ModuleFolder a point inside the plug-in to work
  // from.
  static const int anchor = 0;
  return plat::ModuleFolder(&anchor) + "\\TallyCond.html";
}

}  // namespace tallycond

// The dialog without a screen: the same opening steps and reactions to
// clicks as the toolkit dialog, each logged to the message log.
#include <string>

#include "action_dialog.h"
#include "platform/message_box.h"

namespace tallycond {
namespace {

std::string Checked(bool on) { return on ? "checked" : "unchecked"; }

void Log(const std::string& what) { plat::LogActivity("Change HotSync Action: " + what); }

// Gives the raw registry numbers beside the check marks because the two can differ: an
// ExitReceiver of 2 shows as unchecked, a LaunchReceiver of 2 as checked.
std::string State(const HotSyncActionSettings& s) {
  return std::string("action ") +
         (s.action() == kDialogActionNothing ? "\"Do Nothing\"" : "\"Handheld overwites desktop\"") + "; 1001 " +
         Checked(s.launch_checked()) + "; 1003 " + Checked(s.set_as_default()) + "; 1011 " + Checked(s.exit_checked()) +
         " (hidden); LaunchReceiver " + std::to_string(s.launch_value()) + ", ExitReceiver " +
         std::to_string(s.exit_value());
}

}  // namespace

// Load comes first, so missing registry values get their defaults written even when the run ends
// in Cancel. Clicks are handled in list order up to the first OK or Cancel; later ones are not
// looked at.
bool RunHotSyncActionDialogUnattended(HotSyncActionSettings& settings) {
  settings.Load();
  Log("opened; " + State(settings));
  for (int id : plat::DialogClicks()) {
    switch (id) {
      case kIdOk:
        settings.Save();
        Log("OK; " + State(settings));
        return true;
      case kIdCancel:
        Log("Cancel");
        return false;
      case kIdOverwrite:
        settings.set_action(kDialogActionOverwrite);
        Log("click 1006 \"Handheld overwites desktop\"");
        break;
      case kIdDoNothing:
        settings.set_action(kDialogActionNothing);
        Log("click 1007 \"Do Nothing\"");
        break;
      case kIdLaunchReceiver:
        // A click flips the check mark, not the stored number: 5 counts as checked and becomes 0,
        // and the next click makes it 1.
        settings.set_launch_checked(!settings.launch_checked());
        Log("click 1001, now " + Checked(settings.launch_checked()));
        break;
      case kIdSetAsDefault:
        settings.set_set_as_default(!settings.set_as_default());
        Log("click 1003, now " + Checked(settings.set_as_default()));
        break;
      case kIdHelp:
        Log("click Help");
        plat::ShowHelp(HelpFilePath(), kHelpContext);
        break;
      // The settings stay as they were loaded, so a later OK writes the ExitReceiver value back
      // unchanged.
      case kIdExitReceiver:
        Log("click 1011 ignored: the control is not visible");
        break;
      default:
        Log("click " + std::to_string(id) + " ignored: no such control");
        break;
    }
  }
  // The list ended without a closing button: the dialog is cancelled.
  Log("Cancel");
  return false;
}

}  // namespace tallycond

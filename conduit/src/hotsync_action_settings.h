// What the "Change HotSync Action" dialog edits, apart from its controls:
// the action, the receiver's launch and exit values and the set-as-default
// choice, with the registry reads on opening and the writes on OK. The
// toolkit dialog (action_dialog_window.h) and the unattended run both drive it.
#pragma once

#include <cstdint>
#include <string>

namespace tallycond {

// Control ids of dialog 129.
enum DialogControl : int {
  kIdOk = 1,
  kIdCancel = 2,
  kIdLaunchReceiver = 1001,  // "Auto Generate Expense Reports During HotSync"
  kIdSetAsDefault = 1003,
  kIdOverwriteBitmap = 1004,
  kIdDoNothingBitmap = 1005,
  kIdOverwrite = 1006,  // "Handheld overwites desktop"
  kIdDoNothing = 1007,
  kIdVersion = 1010,
  kIdExitReceiver = 1011,  // not visible
  kIdHelp = 57670,
};

// The dialog's own action codes.
inline constexpr int kDialogActionOverwrite = 0;
inline constexpr int kDialogActionNothing = 3;

inline constexpr std::uint32_t kHelpContext = 0x20066;

class HotSyncActionSettings {
 public:
  // The HotSync Manager's current action: 0, 1 or 2 preselect "Handheld
  // overwites desktop", anything else "Do Nothing".
  explicit HotSyncActionSettings(std::int32_t currentAction);

  // Reads "LaunchReceiver" and "ExitReceiver", writing 1 and 0 for the
  // ones that are missing.
  void Load();
  // On OK: writes both values back as they now stand.
  void Save() const;

  int action() const { return action_; }
  void set_action(int action) { action_ = action; }
  std::uint32_t launch_value() const { return launch_; }
  std::uint32_t exit_value() const { return exit_; }
  bool set_as_default() const { return setAsDefault_; }
  void set_set_as_default(bool on) { setAsDefault_ = on; }

  bool launch_checked() const { return launch_ != 0; }
  bool exit_checked() const { return exit_ == 1; }
  void set_launch_checked(bool on) { launch_ = on ? 1 : 0; }
  void set_exit_checked(bool on) { exit_ = on ? 1 : 0; }

  // The action and preference the HotSync Manager is told on OK.
  std::int32_t ChosenSyncAction() const;  // 6 for "Do Nothing", else 2
  std::int32_t ChosenPreference() const;  // 1 set as default, else 2

 private:
  int action_;
  std::uint32_t launch_ = 1;
  std::uint32_t exit_ = 0;
  bool setAsDefault_ = false;
};

// The help page opened by the Help button, beside the plug-in.
std::string HelpFilePath();

}  // namespace tallycond

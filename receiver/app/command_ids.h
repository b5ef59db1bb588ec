// Command numbers of the receiver's menus and keys.
//
// The toolkit takes item ids below 32767 only, so each command number N is
// given to it as the id N - kToolkitIdOffset; everything else (the menu
// contents, the test hook) speaks in command numbers.
#pragma once

namespace rcvr {

inline constexpr int kToolkitIdOffset = 0x4000;
constexpr int ToolkitId(int command) { return command - kToolkitIdOffset; }
constexpr int CommandNumber(int toolkitId) { return toolkitId + kToolkitIdOffset; }

inline constexpr int kIdAppAbout = 32801;
inline constexpr int kIdAppExit = 32802;
inline constexpr int kIdNextPane = 32803;
inline constexpr int kIdPrevPane = 32804;
inline constexpr int kIdRunScriptOnReport = 32805;

// Scripts menu: the placeholder the menu starts with, and one command per
// script list entry (entry i is kIdFirstScript + i).
inline constexpr int kIdScriptsPlaceholder = 32779;
inline constexpr int kIdFirstScript = 32771;
inline constexpr int kIdLastScript = 32790;

}  // namespace rcvr

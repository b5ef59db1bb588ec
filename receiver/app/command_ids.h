// Command numbers of the receiver's menus and keys.
#pragma once

namespace rcvr {

inline constexpr int kIdAppAbout = 0xE140;
inline constexpr int kIdAppExit = 0xE141;
inline constexpr int kIdNextPane = 0xE150;
inline constexpr int kIdPrevPane = 0xE151;

// Scripts menu: the placeholder the menu starts with, and one command per
// script list entry (entry i is kIdFirstScript + i).
inline constexpr int kIdScriptsPlaceholder = 32779;
inline constexpr int kIdFirstScript = 32771;
inline constexpr int kIdLastScript = 32790;

}  // namespace rcvr

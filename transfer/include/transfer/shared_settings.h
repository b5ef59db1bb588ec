// What the conduit and the receiver share: three DWORD values under one
// registry key of the current user, the drop folder for transfer files and
// the place of the receiver's program.
//
//   HKEY_CURRENT_USER\SOFTWARE\Brightfold\Tallystrand
//     "LaunchReceiver"              0 no, 1 after every transfer, 2 once
//     "ExitReceiver"                the user's wish: close after importing
//     "ExitReceiverUponCompletion"  one-shot request, set by the conduit right
//                                   before it starts the receiver, reset by
//                                   the receiver when it finds it set
//
// A value counts as present only when it reads as REG_DWORD.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "transfer/string_table.h"

namespace ts {

inline constexpr std::string_view SharedKey = "SOFTWARE\\Brightfold\\Tallystrand";
inline constexpr std::string_view LaunchReceiverValue = "LaunchReceiver";
inline constexpr std::string_view ExitReceiverValue = "ExitReceiver";
inline constexpr std::string_view ExitReceiverUponCompletionValue = "ExitReceiverUponCompletion";

// String ids and their built-in texts.
constexpr int ReceiverProgramStringId = 900;  // conduit's table
constexpr int InstallFolderStringId = 901;    // conduit's table
constexpr int DropFolderStringId = 902;       // both tables
inline constexpr std::string_view ReceiverProgramFile = "Tallystrand Receiver.exe";
inline constexpr std::string_view InstallFolderText = "\\Program Files\\Tallystrand\\";
inline constexpr std::string_view DropFolderText = "\\ToTallystRcvr";
inline constexpr std::string_view TempFolderText = "\\TEMP";

// HKEY_LOCAL_MACHINE: the receiver's registration, whose REG_SZ "Path" names
// its installation folder.
inline constexpr std::string_view AppPathsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";
inline constexpr std::string_view AppPathsFolderValue = "Path";

// The value when it reads as REG_DWORD; a missing key or value, or another
// type, is missing.
std::optional<std::uint32_t> ReadSharedValue(std::string_view name);
// Creates the key when needed and sets a REG_DWORD; failures are ignored.
void WriteSharedValue(std::string_view name, std::uint32_t value);

// The Windows folder + "\TEMP" + string 902, without a trailing backslash.
// Makes the TEMP folder and the drop folder when missing; failures to make
// them are not reported (later file operations fail where they happen).
std::string GetDropFolder(const StringTable& table);
// The same with the receiver's table (both tables hold the same text).
std::string GetDropFolder();

// The Windows folder's text up to its first backslash ("C:").
std::string WindowsDrive();
// The drive of the Windows folder + string 901 ("C:\Program Files\Tallystrand\").
std::string ReceiverInstallFolder(const StringTable& table);
// String 900, the receiver's program file name.
std::string ReceiverProgramFileName(const StringTable& table);
// AppPathsKey + "\" + string 900.
std::string ReceiverAppPathsKey(const StringTable& table);

}  // namespace ts

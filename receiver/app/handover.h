// What the receiver shares with the conduit: the drop folder, the
// exit-on-completion request, and the receiver's error messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rcvr {

// The drop folder (made when missing), a platform path.
std::string DropFolder();
// Reads "ExitReceiverUponCompletion" (missing or unreadable: 0); when it is
// set, writes 0 back so that the next start by hand stays open, and is true.
bool TakeExitRequest();
// The sub-folder of the drop folder that keeps transfer files whose data
// could not be made into a report; the cycle passes over folders.
inline constexpr std::string_view kSetAsideFolder = "Not imported";
// Moves a transfer file of the drop folder into kSetAsideFolder (made when
// missing), replacing an older file of the same name there. When it cannot
// be moved it stays where it is.
void SetAsideTransferFile(std::string_view name, std::string_view fullPath);
// The message box for an import result code (the receiver's string table).
void ReportImportError(std::uint16_t code);

}  // namespace rcvr

// What the receiver shares with the conduit: the drop folder, the
// exit-on-completion request, and the receiver's error messages; and with
// another receiver on the same prefix: whose turn it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_lock.h"

namespace rcvr {

// One receiver per prefix. The running one holds the prefix's receiver lock
// for its whole life. One started meanwhile leaves a hand-over request and
// ends as soon as the running one has taken it; the running one then looks
// at the drop folder again, so what arrived meanwhile is imported by it.
enum class ReceiverTurn {
  Mine,        // `lock` now holds the receiver lock: go on as usual
  HandedOver,  // the running receiver took the request: end at once
  Unanswered,  // it neither took the request nor ended within the bound
};
// How long a receiver started meanwhile waits for its answer.
inline constexpr double kHandOverWaitSeconds = 10;
// Takes the receiver lock into `lock`, or hands over (waiting at most
// `seconds` for the running receiver to take the request or to end).
ReceiverTurn TakeReceiverTurn(plat::FileLock& lock, double seconds);
// For the running receiver: true when a request was waiting (now taken).
bool TakeHandOverRequest();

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

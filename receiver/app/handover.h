// What the receiver shares with the conduit: the drop folder, the
// exit-on-completion request, and the receiver's error messages.
#pragma once

#include <cstdint>
#include <string>

namespace rcvr {

// The drop folder (made when missing), a platform path.
std::string DropFolder();
// Reads "ExitReceiverUponCompletion" (missing or unreadable: 0); when it is
// set, writes 0 back so that the next start by hand stays open, and is true.
bool TakeExitRequest();
// The message box for an import result code (the receiver's string table).
void ReportImportError(std::uint16_t code);

}  // namespace rcvr

// Starting the receiver after a successful transfer, so that the new
// transfer files are imported at once. The receiver is found in its
// installation folder under "Program Files" on the Windows folder's drive,
// or else through its App Paths registration, and started with an empty
// command line; the conduit does not wait for it.
#pragma once

#include <cstdint>
#include <string_view>

namespace tallycond {

enum LaunchCode : std::uint16_t {
  kLaunchFindFailed = 203,   // a fallback program was found but would not start
  kLaunchStartFailed = 204,  // nothing could be started
  kLaunchNoRegistryPath = 206,
};

// "LaunchReceiver" 1: yes; 2: yes, once (the value is set to 0 first);
// missing or anything else: no.
bool ShouldLaunchReceiver();

// Writes "ExitReceiverUponCompletion" from "ExitReceiver", then tries the
// installation folder and then the registered path. 0 or 203, 204, 206.
std::uint16_t StartReceiver();

// Starts `program` (a platform path) with an empty command line in
// `workingFolder`. 0, or 204 when no process could be made.
std::uint16_t StartProgram(std::string_view program, std::string_view workingFolder);

}  // namespace tallycond

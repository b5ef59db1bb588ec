/*
 * Reads a shared setting to decide whether the receiver starts, and starts it by two methods in
 * turn. StartReceiver stores the exit choice first, then tries the installation folder; any
 * nonzero code there leads on to the registered folder, whose code is then the result. Both
 * methods prefer the configured program name and fall back to the first program of the folder.
 */
#include "receiver_launch.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "transfer/error_report.h"
#include "transfer/shared_settings.h"

namespace tallycond {
namespace {

// The first program file ("*.exe") of a folder, in the order the search
// returns them; folders that happen to match are not programs.
std::optional<std::string> FirstProgramIn(std::string_view folder) {
  for (const plat::FoundEntry& entry : plat::FindEntries(folder, "*.exe"))
    if (!entry.isFolder) return entry.fullPath;
  return std::nullopt;
}

// Method A: the installation folder on the Windows folder's drive.
std::uint16_t StartFromInstallationFolder() {
  const ts::StringTable& strings = ts::ConduitStringTable();
  const std::string folder = ts::ReceiverInstallFolder(strings);
  const std::string programName = ts::ReceiverProgramFileName(strings);

  std::optional<std::string> program;
  for (const plat::FoundEntry& entry : plat::FindEntries(folder, programName))
    if (!entry.isFolder) {
      program = entry.fullPath;
      break;
    }
  // The fallback is for a name that was not found; a named program that is found but does not
  // start ends this method.
  if (!program) program = FirstProgramIn(folder);
  if (!program) return kLaunchStartFailed;
  return StartProgram(*program, folder);
}

// Method B: the folder the receiver's installation registered.
std::uint16_t StartFromRegisteredPath() {
  const ts::StringTable& strings = ts::ConduitStringTable();
  const std::optional<std::string> path =
      plat::RegGetString(plat::RegRoot::LocalMachine, ts::ReceiverAppPathsKey(strings), ts::AppPathsFolderValue);
  if (!path) return kLaunchNoRegistryPath;
  // The start itself is the test here: no search comes first, so an absent file and a failed start
  // both lead to the fallback.
  if (StartProgram(*path + "\\" + ts::ReceiverProgramFileName(strings), *path) == 0) return 0;
  const std::optional<std::string> other = FirstProgramIn(*path);
  if (!other) return kLaunchStartFailed;
  return StartProgram(*other, *path) == 0 ? 0 : kLaunchFindFailed;
}

}  // namespace

bool ShouldLaunchReceiver() {
  const std::optional<std::uint32_t> launch = ts::ReadSharedValue(ts::LaunchReceiverValue);
  if (launch == 1u) return true;
  if (launch == 2u) {
    // Stored before the start is tried, so a failed start still uses up the 2, and a second call
    // would return false.
    ts::WriteSharedValue(ts::LaunchReceiverValue, 0);
    return true;
  }
  return false;
}

std::uint16_t StartReceiver() {
  const std::optional<std::uint32_t> exit = ts::ReadSharedValue(ts::ExitReceiverValue);
  // Written before either start, so the value is in place when the program runs. Missing or 0
  // gives 0; a stored 2 gives 1.
  ts::WriteSharedValue(ts::ExitReceiverUponCompletionValue, exit.has_value() && *exit != 0 ? 1 : 0);
  if (StartFromInstallationFolder() == 0) return 0;
  return StartFromRegisteredPath();
}

std::uint16_t StartProgram(std::string_view program, std::string_view workingFolder) {
  return plat::StartProgram(program, {}, workingFolder) == 0 ? 0 : kLaunchStartFailed;
}

}  // namespace tallycond

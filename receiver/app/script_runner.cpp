/*
 * Starts a report script with the report's title as its argument and turns a failed start into a
 * CAppException. StartReportScript enters the scripts folder, composes the command, matches the
 * program's name to the one on disk and starts it there; RunReportScript adds a bounded wait for
 * its end.
 */
#include "receiver/app/script_runner.h"

#include <cerrno>

#include "platform/files.h"
#include "platform/process.h"
#include "receiver/app/script_list.h"
#include "receiver/app/working_folder.h"
#include "receiver/core/app_exception.h"

namespace rcvr {
namespace {
constexpr std::string_view kWhere = "void CTsRcvrDoc::DisplayTransmission(void)";

// The start reports its failure as a platform code, not through errno, so
// the reason is the C library's text for the error that code stands for.
std::string StartFailureReason(int code, int errnoAfterStart) {
  // Two codes have a fixed errno counterpart. Any other uses the errno left by the start, or EIO
  // when that is 0, so the message never gives the text for "no error".
  switch (code) {
    case plat::kErrorAccessDenied:
      return plat::SystemErrorText(EACCES);
    case plat::kErrorBadFormat:
      return plat::SystemErrorText(ENOEXEC);
    default:
      return plat::SystemErrorText(errnoAfterStart != 0 ? errnoAfterStart : EIO);
  }
}

}  // namespace

std::string ScriptArgument(std::string_view title) {
  std::string argument(title.substr(0, kMaxTitleArgument));
  // Each separator is replaced one for one after the cut, so the length limit still holds:
  // "Boston/NY" becomes "Boston-NY".
  for (char& c : argument)
    if (c == '/' || c == '\\') c = '-';
  return argument;
}

ScriptCommand ComposeScriptCommand(std::string_view scriptsFolder, std::string_view scriptName,
                                   std::string_view title) {
  ScriptCommand command;
  // An empty or overlong folder is left out, and the program is then the bare file name.
  if (!scriptsFolder.empty() && scriptsFolder.size() <= kMaxFolderPath) {
    command.program = std::string(scriptsFolder);
    if (command.program.back() != '\\') command.program += '\\';
  }
  command.program += std::string(scriptName) + ".exe";
  command.commandLine = command.program + " " + ScriptArgument(title);
  if (command.commandLine.size() > kMaxCommandLine) command.commandLine.resize(kMaxCommandLine);
  // What is left of the line after the program and its space.
  if (command.commandLine.size() > command.program.size() + 1)
    command.argument = command.commandLine.substr(command.program.size() + 1);
  return command;
}

// The script list drops the extension and ComposeScriptCommand adds ".exe", so a file stored as
// "Monthly.EXE" may not be found under the composed name. The search accepts an entry only with
// the same length and exactly the same stem, then takes over its last four characters. Without a
// match the program is returned unchanged and the start reports the failure.
std::string ProgramOnDisk(const std::string& scriptsFolder, std::string_view scriptName, std::string program) {
  if (plat::FileExists(program)) return program;
  const std::string wanted = std::string(scriptName) + ".exe";
  for (const plat::FoundEntry& entry : plat::FindEntries(scriptsFolder, wanted)) {
    if (entry.isFolder || entry.name.size() != wanted.size() ||
        entry.name.compare(0, scriptName.size(), scriptName) != 0)
      continue;
    program.replace(program.size() - 4, 4, entry.name.substr(entry.name.size() - 4));
    break;
  }
  return program;
}

std::optional<plat::StartedProgram> StartReportScript(std::string_view scriptName, std::string_view title) {
  if (scriptName == kNoScript) return std::nullopt;

  WorkingFolderChange change;  // back to the receiver's folder on every path
  if (!change.Enter(kScriptsFolder)) throw CAppException(kWhere, std::string_view("Script directory not found"));

  const std::string scriptsFolder = plat::CurrentFolder();
  const ScriptCommand command = ComposeScriptCommand(scriptsFolder, scriptName, title);
  // Cleared so that an error from earlier work is not given as the reason for a failed start.
  errno = 0;
  const std::string program = ProgramOnDisk(scriptsFolder, scriptName, command.program);
  plat::StartedProgram started;
  const int code = plat::StartProgram(program, {command.argument}, scriptsFolder, &started);
  // Saved at once, since building the exceptions below could change errno.
  const int startErrno = errno;
  if (code == plat::kErrorFileNotFound || code == plat::kErrorPathNotFound)
    throw CAppException(kWhere, static_cast<std::int32_t>(code), std::string_view("Report script not found"));
  if (code == plat::kErrorNotEnoughMemory)
    throw CAppException(kWhere, static_cast<std::int32_t>(code),
                        std::string_view("Not enough memory to start report script"));
  if (code != 0) throw CAppException(kWhere, "Error starting report script - " + StartFailureReason(code, startErrno));
  return started;
}

void RunReportScript(std::string_view scriptName, std::string_view title) {
  // An empty result means the "- NONE - " entry, and nothing is waited for. This wait does not go
  // through PauseForScript, so no status text is shown.
  if (auto started = StartReportScript(scriptName, title)) started->WaitForEnd(plat::ScriptPauseSeconds());
}

}  // namespace rcvr

// Starting the selected report script on a new report file.
//
// The script gets one argument, the report title, after its program path (a
// "C:\...\Scripts\Monthly.exe Boston trip" command line); it takes everything
// after the program name as the title, so a path with spaces is never
// ambiguous. It runs with the "Scripts" folder as its working folder, in a
// process group of its own, with the receiver's environment.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/process.h"

namespace rcvr {

// Longest command line, and the longest working folder path that is used in
// the program path (a longer one leaves just "<name>.exe").
inline constexpr std::size_t kMaxCommandLine = 511;
inline constexpr std::size_t kMaxFolderPath = 131;
inline constexpr std::size_t kMaxTitleArgument = 64;

struct ScriptCommand {
  std::string program;      // "<scripts folder>\<name>.exe" or "<name>.exe"
  std::string argument;     // the title as it reaches the script
  std::string commandLine;  // program, a space, argument; at most 511 chars
};

// The title (at most 64 characters) with every "/" and "\" made "-".
std::string ScriptArgument(std::string_view title);
ScriptCommand ComposeScriptCommand(std::string_view scriptsFolder, std::string_view scriptName, std::string_view title);

// `program` as it is spelt on disk: the script list matches ".exe" without
// regard to case, as the original platform's file system does, so a script
// may be "Monthly.EXE" there; the start keeps the extension as the file
// spells it. `program` unchanged when no such file is found.
std::string ProgramOnDisk(const std::string& scriptsFolder, std::string_view scriptName, std::string program);

// Starts `scriptName` on the report `title` and gives the started script to
// watch; "- NONE - " starts nothing and gives nullopt. The working folder is
// the same afterwards. Throws CAppException "Script directory not found",
// "Report script not found" (with the system code 2 or 3), "Not enough memory
// to start report script" (8) or "Error starting report script - <reason>".
std::optional<plat::StartedProgram> StartReportScript(std::string_view scriptName, std::string_view title);

// The pause after a start, for a caller without a window: until the script
// has ended (it has then handed its workbook to the office), at most
// plat::ScriptPauseSeconds().
void RunReportScript(std::string_view scriptName, std::string_view title);

}  // namespace rcvr

/*
 * Turns parsed options into a ReceiverCommand and keeps one for the whole process. Values are
 * converted to Windows-1252, and a bad combination is noted in the error field rather than thrown,
 * so the caller has to look at that field. Until SetReceiverCommand is called,
 * GivenReceiverCommand returns a default command with runReport false.
 */
#include "receiver/app/command_line.h"

#include <cctype>

#include "platform/encoding.h"
#include "receiver/app/app_texts.h"

namespace rcvr {
namespace {

ReceiverCommand g_command;

// Ignores case. A name that is nothing but ".txt" does not count, so cutting the ending never
// leaves an empty title. The cast to unsigned char keeps accented Windows-1252 bytes from reaching
// tolower as negative values.
bool EndsWithTxt(const std::string& name) {
  if (name.size() <= 4) return false;
  std::string end = name.substr(name.size() - 4);
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".txt";
}

}  // namespace

const plat::CliProgram& ReceiverCommandLine() {
  static const plat::CliProgram program{
      .name = kProgramName,
      .synopsis = {"", "--report TITLE [--script NAME]"},
      .summary =
          "Imports the transfer files a HotSync left in the drop folder into expense\n"
          "report files, runs the selected report script on each, and shows its small\n"
          "window. Started by the conduit after a HotSync, or by hand from its\n"
          "installation folder; it needs a display (xvfb-run gives a virtual one).\n"
          "With --report it imports nothing: it runs a report script on a report file\n"
          "already in Expense Reports, as after a HotSync, and closes.",
      .options = {{"report", "TITLE", "run a script on the report file TITLE (.txt may be left out)"},
                  {"script", "NAME", "the script to run (default: the one selected in the Scripts menu)"}},
      .exitStatus =
          "0 done; 1 no such report file or script, or the script did not start;\n"
          "2 a wrong command line",
  };
  return program;
}

ReceiverCommand ReceiverCommandFrom(const plat::CommandLine& cli) {
  ReceiverCommand command;
  if (auto report = cli.Value("report")) {
    command.runReport = true;
    command.report = plat::Utf8ToCp1252(*report);
    // "March.TXT" has 9 characters and is cut to 5, "March". Only one ending goes: "a.txt.txt"
    // becomes "a.txt".
    if (EndsWithTxt(command.report)) command.report.resize(command.report.size() - 4);
    if (command.report.empty()) command.error = "--report needs the title of a report file";
  }
  // Checked after the report, so when both values are empty the message about the script replaces
  // the one about the title.
  if (auto script = cli.Value("script")) {
    command.script = plat::Utf8ToCp1252(*script);
    if (!command.runReport)
      command.error = "--script goes with --report";
    else if (command.script.empty())
      command.error = "--script needs a script name";
  }
  return command;
}

void SetReceiverCommand(ReceiverCommand command) { g_command = std::move(command); }

// Refers to the stored command itself, so a later SetReceiverCommand changes what the caller sees
// through it.
const ReceiverCommand& GivenReceiverCommand() { return g_command; }

}  // namespace rcvr

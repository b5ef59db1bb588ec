// The receiver's command line. Without options it starts as the conduit
// starts it: the import cycle. With --report it runs one report script on a
// report file already in "Expense Reports", as the cycle starts a script,
// and closes again:
//
//   Tallystrand Receiver --report TITLE [--script NAME]
//
// TITLE is the report file's name with or without ".txt"; NAME is a script
// of the Scripts folder (default: the one selected in the Scripts menu).
#pragma once

#include <string>

#include "platform/command_line.h"

namespace rcvr {

struct ReceiverCommand {
  bool runReport = false;
  std::string report;  // the title: the file name without ".txt" (Windows-1252)
  std::string script;  // empty: the selected script
  std::string error;   // not empty: options that do not go together, and why
};

// --help, --version, --report, --script.
const plat::CliProgram& ReceiverCommandLine();
ReceiverCommand ReceiverCommandFrom(const plat::CommandLine& cli);

// What main() found, for the application object.
void SetReceiverCommand(ReceiverCommand command);
const ReceiverCommand& GivenReceiverCommand();

}  // namespace rcvr

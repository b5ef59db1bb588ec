// The receiver's command line. Without arguments it starts as the conduit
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
#include <vector>

namespace rcvr {

struct ReceiverCommand {
  bool runReport = false;
  std::string report;  // the title: the file name without ".txt"
  std::string script;  // empty: the selected script
  std::string error;   // not empty: the command line is wrong, and why
};

inline constexpr const char* kReceiverUsage =
    "usage: Tallystrand Receiver [--report TITLE [--script NAME]]";

// `args` are the arguments after the program name.
ReceiverCommand ParseReceiverCommandLine(const std::vector<std::string>& args);

}  // namespace rcvr

// One report script run on one report, as the receiver's cycle starts it
// (from the "Scripts" folder, the title as its argument, unattended), waited
// for, and what came of it.
#pragma once

#include <string>
#include <vector>

namespace rcvr {

struct ScriptRunResult {
  bool saved = false;                 // it ended well and its workbook is there
  bool nothingSelected = false;       // it ended well: its options select no expense, so no workbook
  std::string failure;                // why not (UTF-8), when not saved
  std::vector<std::string> messages;  // what it reported on its way (UTF-8)
};

// A run that takes longer than this is ended and fails.
inline constexpr double kScriptRunSeconds = 600;

// Runs `script` on the report `title`. `scriptsFolder` is the full platform
// path of the "Scripts" folder; `workbookPath` the platform path of the
// ".xlsx" it is to save.
ScriptRunResult RunScriptOnReport(const std::string& scriptsFolder, const std::string& script, const std::string& title,
                                  const std::string& workbookPath);

// The run's lines on standard error as a reader wants them: each message
// box as "<caption>: <text>", each failure or activity line as its text
// (beeps left out), anything else as it stands.
std::vector<std::string> ReadRunMessages(const std::string& errorOutput);

}  // namespace rcvr

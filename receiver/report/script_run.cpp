/*
 * Starts one script as a child process, waits for it and judges the run from its exit, its
 * standard error and the workbook's write time. RunScriptOnReport does the judging, and
 * ReadRunMessages turns the error output into the lines that the result carries. Those messages
 * are also evidence: one with a certain ending marks a run that had nothing to save.
 */
#include "receiver/report/script_run.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/encoding.h"
#include "platform/paths.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "receiver/app/script_runner.h"
#include "scripts/common/run_script.h"

namespace rcvr {

namespace fs = std::filesystem;

namespace {

// Every run of line ends as one space; no trailing space.
std::string OneLine(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c != '\r' && c != '\n')
      out += c;
    else if (!out.empty() && out.back() != ' ')
      out += ' ';
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// When the file was last written; nullopt when there is none.
std::optional<fs::file_time_type> WrittenAt(const std::string& platformPath) {
  // An error of any kind reads as no file, because the error code is used instead of an exception.
  std::error_code ec;
  const auto at = fs::last_write_time(plat::HostPath(platformPath), ec);
  return ec ? std::nullopt : std::optional<fs::file_time_type>(at);
}

std::string StartFailure(int code) {
  switch (code) {
    case plat::kErrorFileNotFound:
    case plat::kErrorPathNotFound:
      return "Report script not found";
    case plat::kErrorNotEnoughMemory:
      return "Not enough memory to start report script";
    default:
      return "Error starting report script (code " + std::to_string(code) + ")";
  }
}

}  // namespace

// Works through the text line by line; a last line without a line end still counts, and blank
// lines are dropped.
std::vector<std::string> ReadRunMessages(const std::string& errorOutput) {
  std::vector<std::string> messages;
  std::size_t start = 0;
  while (start < errorOutput.size()) {
    std::size_t end = errorOutput.find('\n', start);
    if (end == std::string::npos) end = errorOutput.size();
    const std::string_view line(errorOutput.data() + start, end - start);
    start = end + 1;
    if (line.find_first_not_of(" \r") == std::string_view::npos) continue;
    // Five tabs, so six fields, mark a log line. The kind is trusted only then, so other output
    // that happens to parse is kept as plain text.
    const bool logLine = std::count(line.begin(), line.end(), '\t') == 5;
    const plat::LogLine entry = plat::ParseLogLine(line);
    if (logLine && entry.kind == "beep") continue;
    if (logLine && entry.kind == "message")
      messages.push_back(OneLine(plat::Cp1252ToUtf8(entry.caption + ": " + entry.text)));
    else if (logLine && (entry.kind == "failure" || entry.kind == "activity"))
      messages.push_back(OneLine(plat::Cp1252ToUtf8(entry.text)));
    else
      messages.push_back(OneLine(line));
  }
  return messages;
}

ScriptRunResult RunScriptOnReport(const std::string& scriptsFolder, const std::string& script, const std::string& title,
                                  const std::string& workbookPath) {
  const ScriptCommand command = ComposeScriptCommand(scriptsFolder, script, title);
  const std::string program = ProgramOnDisk(scriptsFolder, script, command.program);
  // Taken before the start, because an older workbook of the same name may already be there.
  const auto before = WrittenAt(workbookPath);
  const plat::ProgramRun run = plat::RunProgram(program, {command.argument}, scriptsFolder, kScriptRunSeconds);
  ScriptRunResult result;
  result.messages = ReadRunMessages(run.errorOutput);
  // The order of these tests matters: a run that never started or was stopped has no exit status
  // worth reporting, and the messages and the workbook count only after a clean end.
  if (run.startCode != 0) {
    result.failure = StartFailure(run.startCode);
  } else if (run.timedOut) {
    result.failure = "still running after " + std::to_string(static_cast<int>(kScriptRunSeconds)) + " s; ended";
  } else if (run.exitStatus != 0) {
    // Statuses above 128 carry a signal number, so 139 reads as signal 11.
    result.failure = run.exitStatus > 128 ? "ended by signal " + std::to_string(run.exitStatus - 128)
                                          : "ended with exit status " + std::to_string(run.exitStatus);
  } else if (std::any_of(result.messages.begin(), result.messages.end(), [](const std::string& m) {
               // The size test keeps the subtraction from wrapping below zero. Only the ending is
               // compared, since a caption may stand in front.
               return m.size() >= script::kNothingSelectedEnding.size() &&
                      m.compare(m.size() - script::kNothingSelectedEnding.size(), std::string::npos,
                                script::kNothingSelectedEnding) == 0;
             })) {
    // `failure` stays empty here, so callers must test this flag before they report a failure.
    result.nothingSelected = true;
  } else if (const auto after = WrittenAt(workbookPath); !after || after == before) {
    // An unchanged write time means the file is left from an earlier run.
    result.failure = "it saved no workbook";
  } else {
    result.saved = true;
  }
  return result;
}

}  // namespace rcvr

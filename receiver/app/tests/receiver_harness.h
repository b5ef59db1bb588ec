// Test harness for the receiver: a private X server, an installed receiver
// layout in the test prefix, transfer files made with the conduit's writer,
// and the real program started and waited for.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/test_prefix.h"

namespace rcvr::test {

// An Xvfb of its own (a free display number chosen by the server).
class XServer {
 public:
  explicit XServer(int depth = 24, int width = 1280, int height = 1024);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  const std::string& Display() const { return display_; }
  bool Ok() const { return !display_.empty(); }

 private:
  int pid_ = -1;
  std::string display_;
};

struct Expense {
  std::string category = "Lunch";
  std::int16_t categoryIndex = 1;
  std::int32_t amount = 1250;  // hundredths
  std::int16_t day = 11;
};

struct TransferPlan {
  std::string title = "Boston trip";
  bool submitted = false;
  std::vector<Expense> expenses{Expense{}};
};

// Host paths inside the prefix, and the layout of an installed receiver.
class ReceiverInstall {
 public:
  // Makes the Windows folder, as every installed system has one.
  explicit ReceiverInstall(const plat::test::TestPrefix& prefix);

  std::string InstallFolder() const;  // host path of C:\Program Files\Tallystrand
  std::string ScriptsFolder() const;  // its Scripts folder
  std::string ReportsFolder() const;  // its Expense Reports folder
  std::string DropFolder() const;     // C:\WINDOWS\TEMP\ToTallystRcvr
  std::string ProfilePath() const;    // C:\WINDOWS\Tallystrand Receiver.INI

  // Copies the recording test script into Scripts under each name + ".exe".
  void AddScripts(const std::vector<std::string>& names) const;
  // The recording script then runs on for `seconds` after it has logged its
  // call (0: it ends at once again).
  void SetScriptRunTime(double seconds) const;
  // A report file in Expense Reports, as the receiver would have written it.
  void WriteReportFile(const std::string& title) const;
  void WriteTransfer(const std::string& fileName, const TransferPlan& plan) const;
  void WriteProfile(const std::string& text) const;
  std::string ReadProfile() const;  // "" when there is none

  // Lines of Scripts\calls.log, each split at "|": name, folder, argc, args..., ms.
  std::vector<std::vector<std::string>> ScriptCalls() const;
  // The title argument of each call, in order.
  std::vector<std::string> CalledTitles() const;
  std::vector<std::string> DropEntries() const;
  std::vector<std::string> Reports() const;

 private:
  const plat::test::TestPrefix& prefix_;
};

struct RunOptions {
  std::string display;                     // empty: no display at all
  std::map<std::string, std::string> env;  // added to (or, with "", removed from) the environment
  std::string steps;                       // TALLYSTRAND_RECEIVER_TEST_STEPS
  std::vector<std::string> args;           // the command line after the program
  double scriptPause = 0.2;
  int timeoutSeconds = 60;
};

struct RunResult {
  int exitCode = -1;  // -1: killed after the time limit
  bool timedOut = false;
  std::string errorOutput;
};

// "Tallystrand Receiver.exe" started unattended in the install folder.
class ReceiverProcess {
 public:
  ReceiverProcess(const ReceiverInstall& install, const RunOptions& options);
  ~ReceiverProcess();  // kills a program still running
  ReceiverProcess(const ReceiverProcess&) = delete;
  ReceiverProcess& operator=(const ReceiverProcess&) = delete;

  // Waits (within the run's time limit) for an activity line equal to `text`;
  // false when the program ended or the time ran out first.
  bool WaitForActivity(const std::string& text);
  RunResult Wait();
  void Kill();  // SIGKILL, then reaped

 private:
  int pid_ = -1;
  bool reaped_ = false;  // WaitForActivity saw it end
  int status_ = 0;
  std::string errPath_;
  int timeoutSeconds_;
  std::chrono::steady_clock::time_point deadline_;
};

// Starts the receiver and waits for it to end.
RunResult RunReceiver(const ReceiverInstall& install, const RunOptions& options);

// `import -window root` of the display into <build>/test-artefacts/receiver/
// <name>.png; the path, or "" when it failed.
std::string Screenshot(const std::string& display, const std::string& name);

// "activity" lines of the message log, and the "message" boxes as
// "caption|icon|text".
std::vector<std::string> Activities();
// The first activity line that starts with `start`.
std::optional<std::string> ActivityStarting(const std::string& start);
std::vector<std::string> Boxes();

}  // namespace rcvr::test

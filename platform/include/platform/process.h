// Starting programs, pauses and the environment.
//
// StartProgram uses posix_spawn: the given working folder, a new process
// group, standard input from /dev/null, standard output and error the
// starter's, every other descriptor closed, the starter's environment. It
// never waits for the program. To leave no zombie without touching the
// host's SIGCHLD handling, each started child is reaped by a small detached
// thread blocked in waitpid on that one pid; once the starter ends, the child
// belongs to init like any orphan.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Platform codes a start can fail with.
constexpr int kErrorFileNotFound = 2;
constexpr int kErrorPathNotFound = 3;
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorNotEnoughMemory = 8;
constexpr int kErrorBadFormat = 11;
constexpr int kErrorGenFailure = 31;

// A started program, for a starter that wants to know when it has ended. It
// learns that from the thread that reaps the child; a copy watches the same
// program. One that was never started (or whose reaper could not be made)
// never ends.
class StartedProgram {
 public:
  StartedProgram();
  bool HasEnded() const;
  // Waits at most `seconds` for the end; true when the program has ended.
  bool WaitForEnd(double seconds) const;

  struct EndState;

 private:
  friend int StartProgram(std::string_view, const std::vector<std::string>&, std::string_view, StartedProgram*);
  std::shared_ptr<EndState> end_;
};

// `program` and `workingFolder` are platform texts; `args` follow argv[0]
// (the program's host path), each converted to UTF-8. An empty working
// folder keeps the starter's. Returns 0 when the program runs, or:
//   2  the program file does not exist
//   3  a folder on the program's path, or the working folder, does not exist
//   5  the program cannot be executed (permissions)
//   8  not enough memory (or argument list too long)
//   11 the file is not a program the host can run
//   31 any other failure
// The test-only fault plan's "start N" (fault_plan.h) makes every start fail
// with that code without starting anything. `started`, when given, watches
// the program that was started.
int StartProgram(std::string_view program, const std::vector<std::string>& args, std::string_view workingFolder,
                 StartedProgram* started = nullptr);

// What a program run to its end left.
struct ProgramRun {
  int startCode = 0;        // 0, or the code StartProgram would have returned
  int exitStatus = -1;      // its exit status; 128 + the signal's number when a signal ended it
  bool timedOut = false;    // it ran past its bound and was ended
  std::string errorOutput;  // what it wrote to standard error
};

// Starts the program as StartProgram does, but with its standard error
// captured, and waits for its end. One that runs longer than
// `timeoutSeconds` (0: no bound) has its process group ended: TERM, then
// KILL five seconds later.
ProgramRun RunProgram(std::string_view program, const std::vector<std::string>& args, std::string_view workingFolder,
                      double timeoutSeconds);

// Replaces this process with `program` (a platform text), run with `args`
// (host texts, UTF-8, after argv[0]) in `workingFolder`, the starter's
// environment kept: a launcher's last step. Returns only when that fails,
// with the system's reason (UTF-8).
std::string ReplaceProcess(std::string_view program, std::string_view workingFolder,
                           const std::vector<std::string>& args = {});

// The longest pause after starting a report script (it ends sooner when the
// script does): 26 seconds, or TALLYSTRAND_SCRIPT_PAUSE (seconds, may be
// fractional).
double ScriptPauseSeconds();
void SleepSeconds(double seconds);

// The environment, converted to Windows-1252.
std::optional<std::string> GetEnv(std::string_view name);
// Sets (or with nullopt removes) a variable of this process.
void SetEnv(std::string_view name, const std::optional<std::string>& value);

// Platform text of the running program's folder, no trailing backslash.
std::string ExecutableFolder();
// Platform text of the folder of the module (program or shared library)
// holding `addressInModule`, for a plug-in that looks beside itself.
std::string ModuleFolder(const void* addressInModule);

}  // namespace plat

// The office program as a child process: started with a user installation
// and a pipe name of its own, and ended (politely by the caller first, then
// by signal) when the application object ends it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace excel {

class OfficeProcess {
 public:
  // Starts the office in a process group of its own, with no descriptor of
  // this process but the lock on its user installation. That folder is made
  // under <prefix>/office/, a copy of <prefix>/office-profile/ (made at
  // first use); folders that runs killed before they could tidy up go
  // first. Headless, the office ends when this process dies. Throws
  // ExcelError.
  OfficeProcess(bool headless);
  ~OfficeProcess();  // Terminate() unless Detach() was called
  OfficeProcess(const OfficeProcess&) = delete;
  OfficeProcess& operator=(const OfficeProcess&) = delete;

  const std::string& PipeName() const { return pipeName_; }
  pid_t Pid() const { return pid_; }          // -1 once it has ended
  int Restarts() const { return restarts_; }  // restarts the office asked for
  bool Running();                             // false once the child has exited (it is reaped)
  // Waits up to `seconds` for the child to exit by itself; true when it has.
  bool WaitForExit(double seconds);
  // Ends the process group (TERM, then KILL; KILL alone `atOnce`, when
  // nothing of the office is needed any more) and removes the user
  // installation folder.
  void Terminate(bool atOnce = false) noexcept;
  // Leaves the office running for the user; it is no longer ours to end.
  void Detach() noexcept;
  // The clean end, once the office was asked to terminate: it is given
  // `seconds` to end on its own (and remove its pipes and temporary files
  // itself), then it is killed; what it left is removed either way.
  void EndWithin(double seconds) noexcept;
  // Notes the pipes the office has made (named sockets in the system's
  // temporary folder, which the office puts there whatever it is told), so
  // that they are removed if it does not end cleanly: by this run, or by
  // the next start if this one is killed.
  void RecordPipes() noexcept;
  // The run's own folder for files being made: inside the user
  // installation, removed with it.
  std::string WorkFolder() const { return userInstallation_ + "/tmp"; }

 private:
  static constexpr int kRestartRequested = 81;
  int Spawn();                             // 0 or the errno of the failed start
  void RemoveUserInstallation() noexcept;  // the folder, its pipes and its lock
  int lockFd_ = -1;
  pid_t pid_ = -1;
  std::string program_;
  std::vector<std::string> args_, env_;
  bool headless_ = false;
  bool ending_ = false;
  bool pipesRecorded_ = false;
  int restarts_ = 0;
  std::string pipeName_;
  std::string userInstallation_;  // host path
};

}  // namespace excel

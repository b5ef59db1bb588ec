#include "platform/process.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/encoding.h"
#include "platform/fault_plan.h"
#include "platform/paths.h"
#include "platform/regional.h"

extern char** environ;

namespace plat {

struct StartedProgram::EndState {
  std::mutex mutex;
  std::condition_variable changed;
  bool ended = false;
};

namespace {

bool IsHostFolder(const std::string& host) {
  struct stat st {};
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string HostParent(const std::string& host) {
  const std::size_t slash = host.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host.substr(0, slash);
}

int PlatformCode(int err, const std::string& hostProgram) {
  switch (err) {
    case ENOENT:
      return IsHostFolder(HostParent(hostProgram)) ? kErrorFileNotFound : kErrorPathNotFound;
    case ENOTDIR:
      return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kErrorAccessDenied;
    case ENOMEM:
    case E2BIG:
    case EAGAIN:
      return kErrorNotEnoughMemory;
    case ENOEXEC:
    case ELIBBAD:
      return kErrorBadFormat;
    default:
      return kErrorGenFailure;
  }
}

// Collects the child's exit status so it never lingers as a zombie. The
// thread only waits on this one pid, so the host's own children and its
// SIGCHLD handling are not disturbed. `end`, when given, hears of the end.
void ReapInBackground(pid_t pid, std::shared_ptr<StartedProgram::EndState> end) {
  try {
    std::thread([pid, end = std::move(end)] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
      if (!end) return;
      {
        std::lock_guard<std::mutex> hold(end->mutex);
        end->ended = true;
      }
      end->changed.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the child is reaped by init once we end.
  }
}

// Owns the spawn attributes and file actions.
struct SpawnSetup {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// What a start needs made before the spawn: the host program, argv, the
// spawn attributes and the file actions.
struct PreparedStart {
  SpawnSetup setup;
  std::string hostProgram;
  std::vector<std::string> hostArgs;
  std::vector<char*> argv;
};

// 0 when `start` is ready to spawn, else the platform code of the failure.
int PrepareStart(PreparedStart& start, std::string_view program, const std::vector<std::string>& args,
                 std::string_view workingFolder) {
  if (auto planned = PlannedStartError()) return *planned;
  // A relative program name is found from the starter's current folder, not
  // from the working folder the child changes to before it runs.
  start.hostProgram = HostPath(program);
  if (!start.hostProgram.empty() && start.hostProgram.front() != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) != nullptr) start.hostProgram = std::string(cwd) + "/" + start.hostProgram;
  }
  std::string hostFolder;
  if (!workingFolder.empty()) {
    hostFolder = HostPath(workingFolder);
    if (!IsHostFolder(hostFolder)) return kErrorPathNotFound;
  }

  SpawnSetup& setup = start.setup;
  // Own process group; default signal dispositions and an empty mask, so an
  // ignored SIGPIPE or a blocked signal of the starter does not leak in.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setpgroup(&setup.attr, 0);
  posix_spawnattr_setsigmask(&setup.attr, &none);
  posix_spawnattr_setsigdefault(&setup.attr, &all);
  posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!hostFolder.empty()) posix_spawn_file_actions_addchdir_np(&setup.actions, hostFolder.c_str());

  start.hostArgs.reserve(args.size() + 1);
  start.hostArgs.push_back(start.hostProgram);
  for (const auto& a : args) start.hostArgs.push_back(Cp1252ToUtf8(a));
  for (auto& a : start.hostArgs) start.argv.push_back(a.data());
  start.argv.push_back(nullptr);
  return 0;
}

// glibc reports a failed exec from posix_spawn itself, so the reason is
// known before this returns.
int Spawn(PreparedStart& start, pid_t& pid) {
  posix_spawn_file_actions_addclosefrom_np(&start.setup.actions, STDERR_FILENO + 1);
  const int err = ::posix_spawn(&pid, start.hostProgram.c_str(), &start.setup.actions, &start.setup.attr,
                                start.argv.data(), environ);
  return err == 0 ? 0 : PlatformCode(err, start.hostProgram);
}

int ExitStatusOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Takes what the child wrote to the pipe until it has ended (or a grandchild
// that kept the pipe open is all that is left), ending it once `timeout`
// seconds (0: no bound) have passed.
void WaitCapturing(pid_t pid, int readEnd, double timeout, ProgramRun& run) {
  const double started = SteadySeconds();
  bool exited = false, pipeOpen = true, terminated = false;
  double killAt = 0;
  int status = 0;
  while (!exited || pipeOpen) {
    if (pipeOpen) {
      pollfd fd{readEnd, POLLIN, 0};
      if (::poll(&fd, 1, exited ? 0 : 50) > 0) {
        char buffer[4096];
        const ssize_t n = ::read(readEnd, buffer, sizeof buffer);
        if (n > 0) {
          run.errorOutput.append(buffer, static_cast<std::size_t>(n));
          continue;
        }
        if (n == 0 || errno != EINTR) pipeOpen = false;
      } else if (exited) {
        pipeOpen = false;  // ended; a descendant may hold the pipe, its output is not the run's
      }
    }
    if (!exited) {
      if (!pipeOpen) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const pid_t r = ::waitpid(pid, &status, WNOHANG);
      if (r == pid) {
        exited = true;
      } else if (r < 0 && errno != EINTR) {
        exited = true;
        status = -1;
      } else if (timeout > 0) {
        const double now = SteadySeconds();
        if (!terminated && now - started >= timeout) {
          run.timedOut = true;
          terminated = true;
          ::kill(-pid, SIGTERM);
          killAt = now + 5;
        } else if (terminated && now >= killAt) {
          ::kill(-pid, SIGKILL);
          killAt = now + 3600;
        }
      }
    }
  }
  run.exitStatus = status < 0 ? -1 : ExitStatusOf(status);
}

}  // namespace

StartedProgram::StartedProgram() : end_(std::make_shared<EndState>()) {}

bool StartedProgram::HasEnded() const {
  std::lock_guard<std::mutex> hold(end_->mutex);
  return end_->ended;
}

bool StartedProgram::WaitForEnd(double seconds) const {
  std::unique_lock<std::mutex> hold(end_->mutex);
  if (!(seconds > 0)) return end_->ended;
  return end_->changed.wait_for(hold, std::chrono::duration<double>(seconds), [&] { return end_->ended; });
}

int StartProgram(std::string_view program, const std::vector<std::string>& args, std::string_view workingFolder,
                 StartedProgram* started) {
  PreparedStart start;
  if (const int code = PrepareStart(start, program, args, workingFolder); code != 0) return code;
  pid_t pid = 0;
  if (const int code = Spawn(start, pid); code != 0) return code;
  std::shared_ptr<StartedProgram::EndState> end;
  if (started) {
    *started = StartedProgram();
    end = started->end_;
  }
  ReapInBackground(pid, std::move(end));
  return 0;
}

ProgramRun RunProgram(std::string_view program, const std::vector<std::string>& args, std::string_view workingFolder,
                      double timeoutSeconds) {
  ProgramRun run;
  PreparedStart start;
  if ((run.startCode = PrepareStart(start, program, args, workingFolder)) != 0) return run;
  int errorPipe[2];
  if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
    run.startCode = PlatformCode(errno, start.hostProgram);
    return run;
  }
  posix_spawn_file_actions_adddup2(&start.setup.actions, errorPipe[1], STDERR_FILENO);
  pid_t pid = 0;
  run.startCode = Spawn(start, pid);
  ::close(errorPipe[1]);
  if (run.startCode == 0) WaitCapturing(pid, errorPipe[0], timeoutSeconds, run);
  ::close(errorPipe[0]);
  return run;
}

double ScriptPauseSeconds() {
  double seconds = 26;
  if (const char* env = std::getenv("TALLYSTRAND_SCRIPT_PAUSE")) {
    double v = 0;
    if (ParseNumber(env, v) && v >= 0) seconds = v;
  }
  return seconds;
}

void SleepSeconds(double seconds) {
  if (!(seconds > 0)) return;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::optional<std::string> GetEnv(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  if (v == nullptr) return std::nullopt;
  return Utf8ToCp1252(v);
}

void SetEnv(std::string_view name, const std::optional<std::string>& value) {
  const std::string n(name);
  if (value) {
    ::setenv(n.c_str(), Cp1252ToUtf8(*value).c_str(), 1);
  } else {
    ::unsetenv(n.c_str());
  }
}

std::string ExecutableFolder() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return PlatformPath(HostParent(std::string(buf, static_cast<std::size_t>(n))));
}

std::string ModuleFolder(const void* addressInModule) {
  Dl_info info{};
  if (::dladdr(addressInModule, &info) == 0 || info.dli_fname == nullptr) return {};
  char* real = ::realpath(info.dli_fname, nullptr);
  if (real == nullptr) return {};
  std::string path(real);
  std::free(real);
  return PlatformPath(HostParent(path));
}

}  // namespace plat

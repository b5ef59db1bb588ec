#include "platform/process.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/encoding.h"
#include "platform/paths.h"
#include "platform/regional.h"

extern char** environ;

namespace plat {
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
    case ENOENT: return IsHostFolder(HostParent(hostProgram)) ? kErrorFileNotFound : kErrorPathNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR: return kErrorAccessDenied;
    case ENOMEM:
    case E2BIG:
    case EAGAIN: return kErrorNotEnoughMemory;
    case ENOEXEC:
    case ELIBBAD: return kErrorBadFormat;
    default: return kErrorGenFailure;
  }
}

std::optional<int> FakeStartError() {
  const char* fake = std::getenv("TALLYSTRAND_FAKE_START_ERROR");
  if (fake == nullptr || *fake == '\0') return std::nullopt;
  int code = 0;
  const char* end = fake + std::strlen(fake);
  auto [ptr, ec] = std::from_chars(fake, end, code);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return code;
}

// Collects the child's exit status so it never lingers as a zombie. The
// thread only waits on this one pid, so the host's own children and its
// SIGCHLD handling are not disturbed.
void ReapInBackground(pid_t pid) {
  try {
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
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

}  // namespace

int StartProgram(std::string_view program, const std::vector<std::string>& args,
                 std::string_view workingFolder) {
  if (auto fake = FakeStartError()) return *fake;
  // A relative program name is found from the starter's current folder, not
  // from the working folder the child changes to before it runs.
  std::string hostProgram = HostPath(program);
  if (!hostProgram.empty() && hostProgram.front() != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) != nullptr) hostProgram = std::string(cwd) + "/" + hostProgram;
  }
  std::string hostFolder;
  if (!workingFolder.empty()) {
    hostFolder = HostPath(workingFolder);
    if (!IsHostFolder(hostFolder)) return kErrorPathNotFound;
  }

  SpawnSetup setup;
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
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);

  std::vector<std::string> hostArgs;
  hostArgs.reserve(args.size() + 1);
  hostArgs.push_back(hostProgram);
  for (const auto& a : args) hostArgs.push_back(Cp1252ToUtf8(a));
  std::vector<char*> argv;
  for (auto& a : hostArgs) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  // glibc reports a failed exec from posix_spawn itself, so the reason is
  // known before this returns.
  const int err = ::posix_spawn(&pid, hostProgram.c_str(), &setup.actions, &setup.attr, argv.data(), environ);
  if (err != 0) return PlatformCode(err, hostProgram);
  ReapInBackground(pid);
  return 0;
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

#include "office_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "excel/excel.h"
#include "platform/encoding.h"
#include "platform/paths.h"

extern char** environ;

namespace excel {

namespace {

std::string UniqueName() {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "tallystrand_%ld_%u_%08x", static_cast<long>(getpid()),
                counter.fetch_add(1), random());
  return buffer;
}

// file:// URL of a host path: enough escaping for the characters a prefix
// folder may hold.
std::string FileUrl(const std::string& hostPath) {
  std::string url = "file://";
  static const char hex[] = "0123456789ABCDEF";
  for (unsigned char c : hostPath) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

}  // namespace

OfficeProcess::OfficeProcess(bool headless) {
  namespace fs = std::filesystem;
  pipeName_ = UniqueName();
  std::error_code ec;
  const fs::path root = fs::path(plat::PrefixHostPath()) / "office";
  fs::create_directories(root, ec);
  userInstallation_ = (root / pipeName_).string();
  fs::create_directories(userInstallation_, ec);
  if (ec) {
    throw ExcelError("Cannot start the spreadsheet application: cannot make the folder " +
                     plat::Utf8ToCp1252(userInstallation_) + ".");
  }

  // Seam for tests: another program in the office's place.
  const char* other = std::getenv("TALLYSTRAND_OFFICE_PROGRAM");
  const std::string program = other && *other ? other : std::string(TS_OFFICE_PROGRAM_DIR) + "/soffice";
  std::vector<std::string> args = {
      program,
      "-env:UserInstallation=" + FileUrl(userInstallation_),
      "--accept=pipe,name=" + pipeName_ + ";urp;",
      "--norestore",
      "--nologo",
      "--nodefault",
      "--nolockcheck",
      "--nofirststartwizard",
  };
  if (headless) args.push_back("--headless");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setpgroup(&attr, 0);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const int rc = posix_spawn(&pid_, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    pid_ = -1;
    fs::remove_all(userInstallation_, ec);
    throw ExcelError("Cannot start the spreadsheet application (" + program + "): " + std::strerror(rc) + ".");
  }
}

OfficeProcess::~OfficeProcess() { Terminate(); }

bool OfficeProcess::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  const pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == pid_ || (r < 0 && errno == ECHILD)) {
    // The launcher has gone; whatever it left in its group goes too.
    kill(-pid_, SIGKILL);
    pid_ = -1;
    return false;
  }
  return true;
}

bool OfficeProcess::WaitForExit(double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (Running()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void OfficeProcess::Terminate() noexcept {
  if (pid_ > 0) {
    if (kill(-pid_, SIGTERM) != 0) kill(pid_, SIGTERM);
    if (!WaitForExit(10)) {
      kill(-pid_, SIGKILL);
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
  }
  if (!userInstallation_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(userInstallation_, ec);
    userInstallation_.clear();
  }
}

void OfficeProcess::Detach() noexcept {
  pid_ = -1;
  userInstallation_.clear();
}

}  // namespace excel

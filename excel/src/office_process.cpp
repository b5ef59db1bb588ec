#include "office_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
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
  // Unattended, the office program itself is started, without its launcher
  // (oosplash): the launcher does not reliably pass on the signal that ends
  // it when this process dies (see Spawn), the office program does.
  program_ = other && *other ? other
             : std::string(TS_OFFICE_PROGRAM_DIR) + (headless ? "/soffice.bin" : "/soffice");
  headless_ = headless;
  args_ = {
      program_,
      "-env:UserInstallation=" + FileUrl(userInstallation_),
      "--accept=pipe,name=" + pipeName_ + ";urp;",
      "--norestore",
      "--nologo",
      "--nodefault",
      "--nolockcheck",
      "--nofirststartwizard",
  };
  if (headless) args_.push_back("--headless");
  // What the launcher script would have set.
  env_ = {"SAL_ENABLE_FILE_LOCKING=1"};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "SAL_ENABLE_FILE_LOCKING=", 24) != 0) env_.emplace_back(*e);

  const int rc = Spawn();
  if (rc != 0) {
    fs::remove_all(userInstallation_, ec);
    userInstallation_.clear();
    throw ExcelError("Cannot start the spreadsheet application (" + program_ + "): " + std::strerror(rc) + ".");
  }
}

int OfficeProcess::Spawn() {
  // Everything the child needs is made before the fork.
  std::vector<char*> argv;
  for (auto& a : args_) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : env_) envp.push_back(e.data());
  envp.push_back(nullptr);
  sigset_t none;
  sigemptyset(&none);

  // fork and exec rather than posix_spawn, for the one thing spawn cannot
  // say: unattended, the office is to end when this process dies, however it
  // dies. On screen the office must outlive the script, so there it is left
  // alone.
  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) return errno;
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    if (headless_) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(127);  // the parent is already gone
    }
    signal(SIGPIPE, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int nul = open("/dev/null", O_RDWR);
    if (nul >= 0) {
      dup2(nul, 0);
      dup2(nul, 1);
      dup2(nul, 2);
      if (nul > 2) close(nul);
    }
    execve(program_.c_str(), argv.data(), envp.data());
    const int err = errno;
    (void)!write(errorPipe[1], &err, sizeof err);
    _exit(127);
  }
  close(errorPipe[1]);
  int rc = 0;
  if (child < 0) {
    rc = errno;
  } else {
    pid_ = child;
    int err = 0;
    // Closed by exec: nothing to read. Otherwise the reason exec failed.
    ssize_t got;
    do {
      got = read(errorPipe[0], &err, sizeof err);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof err)) {
      rc = err;
      int status = 0;
      waitpid(child, &status, 0);
      pid_ = -1;
    }
  }
  close(errorPipe[0]);
  return rc;
}

OfficeProcess::~OfficeProcess() { Terminate(); }

bool OfficeProcess::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  const pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == 0 || (r < 0 && errno != ECHILD)) return true;
  // Gone; whatever it left in its group goes too.
  kill(-pid_, SIGKILL);
  pid_ = -1;
  // A first start with a new user installation asks to be restarted (exit
  // code 81); the launcher would do that, so here it is done.
  const bool restart = r > 0 && WIFEXITED(status) && WEXITSTATUS(status) == kRestartRequested;
  if (restart && !ending_ && restarts_ < 3) {
    ++restarts_;
    return Spawn() == 0;
  }
  return false;
}

bool OfficeProcess::WaitForExit(double seconds) {
  ending_ = true;  // an exit now is no restart request
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (Running()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void OfficeProcess::Terminate() noexcept {
  ending_ = true;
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

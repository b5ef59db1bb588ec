#include "office_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "excel/excel.h"
#include "platform/encoding.h"
#include "platform/host_file.h"
#include "platform/paths.h"

extern char** environ;

namespace excel {

namespace {

std::string UniqueName() {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "tallystrand_%ld_%u_%08x", static_cast<long>(getpid()), counter.fetch_add(1),
                random());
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

// Closes every descriptor from `first` on, except `keep` (-1: none); safe
// between fork and exec.
void CloseDescriptorsFrom(int first, int keep) {
  auto closeRange = [](unsigned from, unsigned to) {
    if (from > to) return;
    if (syscall(SYS_close_range, from, to, 0) != 0) {
      const long limit = sysconf(_SC_OPEN_MAX);
      for (long fd = from; fd <= std::min<long>(to, limit > 0 ? limit : 65536); ++fd) close(static_cast<int>(fd));
    }
  };
  if (keep >= first) {
    closeRange(static_cast<unsigned>(first), static_cast<unsigned>(keep) - 1);
    closeRange(static_cast<unsigned>(keep) + 1, ~0U);
  } else {
    closeRange(static_cast<unsigned>(first), ~0U);
  }
}

// Takes the lock that marks a user installation as in use: an exclusive
// lock on "<folder>.lock", held by this process and by the office it starts
// (the descriptor is passed on), so it ends when both have ended, however
// they end. -1 when the lock file cannot be made.
int LockUserInstallation(const std::string& folder) {
  const std::string path = folder + ".lock";
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    // A cleaner may have taken the file for a dead run's between open and
    // lock and removed it; then it is not ours to keep.
    struct stat opened {
    }, named{};
    if (flock(fd, LOCK_EX) == 0 && fstat(fd, &opened) == 0 && stat(path.c_str(), &named) == 0 &&
        opened.st_ino == named.st_ino && opened.st_dev == named.st_dev)
      return fd;
    close(fd);
  }
  return -1;
}

// The file in a user installation that lists the office's pipes.
constexpr const char* kPipesFile = "pipes";

// Removes the pipes a user installation's record lists: named sockets of
// this user only, whatever else the record might say.
void RemoveRecordedPipes(const std::filesystem::path& userInstallation) {
  std::string record;
  if (!plat::ReadWholeHostFile((userInstallation / kPipesFile).string(), record)) return;
  std::istringstream in(record);
  for (std::string path; std::getline(in, path);) {
    struct stat st {};
    if (!path.empty() && path.front() == '/' && lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) &&
        st.st_uid == geteuid())
      unlink(path.c_str());
  }
}

// The named sockets the processes of group `group` have bound, from
// /proc/net/unix and each process's descriptors.
std::vector<std::string> BoundSockets(pid_t group) {
  namespace fs = std::filesystem;
  std::vector<std::string> inodes;
  std::error_code ec;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string pid = it->path().filename().string();
    if (pid.empty() || !std::all_of(pid.begin(), pid.end(), ::isdigit)) continue;
    if (getpgid(static_cast<pid_t>(std::stol(pid))) != group) continue;
    std::error_code fdError;
    for (fs::directory_iterator fd(it->path() / "fd", fdError), fdEnd; !fdError && fd != fdEnd; fd.increment(fdError)) {
      std::error_code linkError;
      const std::string target = fs::read_symlink(fd->path(), linkError).string();
      if (!linkError && target.rfind("socket:[", 0) == 0) inodes.push_back(target.substr(8, target.size() - 9));
    }
  }
  std::vector<std::string> paths;
  std::string text;
  if (!plat::ReadWholeHostFile("/proc/net/unix", text)) return paths;
  std::istringstream table(text);
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    // Num RefCount Protocol Flags Type St Inode Path
    std::istringstream fields(line);
    std::string num, refs, protocol, flags, type, state, inode, path;
    if (!(fields >> num >> refs >> protocol >> flags >> type >> state >> inode >> path)) continue;
    if (path.front() == '/' && std::find(inodes.begin(), inodes.end(), inode) != inodes.end()) paths.push_back(path);
  }
  return paths;
}

// Removes a folder that an office started by a run now dead was making the
// prepared user installation in (a kill during the first start on a
// prefix): "<prepared>.tallystrand_<pid>_...".
void RemoveDeadPreparations(const std::filesystem::path& prepared) {
  namespace fs = std::filesystem;
  const std::string stem = prepared.filename().string() + ".tallystrand_";
  std::error_code ec;
  for (fs::directory_iterator it(prepared.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(stem, 0) != 0) continue;
    const long pid = std::atol(name.c_str() + stem.size());
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      fs::remove_all(it->path(), ignored);
    }
  }
}

// Removes what runs that have ended left under `root`: each user
// installation whose lock nobody holds any more (a run killed before it could
// tidy up), with the pipes its office left. Installations of live runs keep
// their lock and stay.
void RemoveDeadUserInstallations(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path lockPath = it->path();
    if (lockPath.extension() != ".lock") continue;
    const int fd = open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      std::error_code ignored;
      RemoveRecordedPipes(fs::path(lockPath).replace_extension());
      fs::remove_all(fs::path(lockPath).replace_extension(), ignored);
      unlink(lockPath.c_str());
    }
    close(fd);
  }
}

// Runs the office until it ends, with nothing inherited; its exit status or
// -1.
int RunToEnd(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    const int nul = open("/dev/null", O_RDWR);
    if (nul >= 0) {
      dup2(nul, 0);
      dup2(nul, 1);
      dup2(nul, 2);
    }
    CloseDescriptorsFrom(3, -1);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The office's own version ("7.4"), from its configuration; empty when it
// cannot be read.
std::string OfficeSetupVersion() {
  std::string text;
  if (!plat::ReadWholeHostFile(std::string(TS_OFFICE_PROGRAM_DIR) + "/../share/registry/main.xcd", text)) return "";
  const std::string prop = "oor:name=\"ooSetupVersion\">";
  const auto at = text.find(prop);
  if (at == std::string::npos) return "";
  const auto open = text.find("<value>", at + prop.size());
  const auto close = open == std::string::npos ? open : text.find("</value>", open);
  if (close == std::string::npos || close - open > 7 + 16) return "";
  return text.substr(open + 7, close - open - 7);
}

// Adds `item` to a user installation's settings unless they name `marker`
// already. The file is replaced whole, as runs may be copying it.
void AddSettingsItem(const std::filesystem::path& userInstallation, const std::string& marker,
                     const std::string& item) {
  const std::filesystem::path file = userInstallation / "user" / "registrymodifications.xcu";
  std::string text;
  if (!plat::ReadWholeHostFile(file.string(), text)) return;
  const auto end = text.rfind("</oor:items>");
  if (end == std::string::npos || text.find(marker) != std::string::npos) return;
  text.insert(end, item + "\n");
  plat::ReplaceWholeHostFile(file.string(), text);
}

// Records in a user installation that this version of the office has
// already started with it. An office that finds no such record does the work
// of a first start after an installation or upgrade (it tests its graphics
// output, about a second) on every start from a copy.
void RecordOfficeVersion(const std::filesystem::path& userInstallation) {
  const std::string version = OfficeSetupVersion();
  if (version.empty()) return;
  AddSettingsItem(userInstallation, "ooSetupLastVersion",
                  "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" "
                  "oor:op=\"fuse\"><value>" +
                      version + "</value></prop></item>");
}

// An office on screen: the user saves its workbook, which was made from a
// template and has no type of its own yet; the Save dialog then offers the
// office's default type for spreadsheets first, here the one the unattended
// save writes (.xlsx).
void SaveSpreadsheetsAsXlsx(const std::filesystem::path& userInstallation) {
  const std::string factory =
      "/org.openoffice.Setup/Office/Factories/org.openoffice.Setup:Factory['com.sun.star.sheet.SpreadsheetDocument']";
  AddSettingsItem(userInstallation, factory,
                  "<item oor:path=\"" + factory +
                      "\"><prop oor:name=\"ooSetupFactoryDefaultFilter\" "
                      "oor:op=\"fuse\"><value>Calc MS Excel 2007 XML</value></prop></item>");
}

// The user installation every run starts from: made once, at first use, by
// an office that sets one up and ends at once. A copy of it lets the office
// start without restarting itself, as it does on a new user installation.
// Empty when it cannot be made (the office then makes its own, and restarts).
std::string PreparedUserInstallation(const std::filesystem::path& prepared, const std::string& program,
                                     const std::vector<std::string>& env) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory(prepared / "user", ec)) {
    RecordOfficeVersion(prepared);  // made by an earlier build, without the record
    return prepared.string();
  }
  const fs::path making = fs::path(prepared.string() + "." + UniqueName());
  // Its temporary files go into a folder of its own beside, removed after.
  const fs::path temporary = fs::path(making.string() + ".tmp");
  fs::create_directories(temporary, ec);
  std::vector<std::string> ownEnv = env;
  std::erase_if(ownEnv, [](const std::string& e) { return e.rfind("TMPDIR=", 0) == 0; });
  ownEnv.push_back("TMPDIR=" + temporary.string());
  int status = -1;
  for (int attempt = 0; attempt < 3 && status != 0; ++attempt)
    status = RunToEnd({program, "-env:UserInstallation=" + FileUrl(making.string()), "--headless", "--norestore",
                       "--nologo", "--nodefault", "--nolockcheck", "--nofirststartwizard", "--terminate_after_init"},
                      ownEnv);
  fs::remove_all(temporary, ec);
  // Another run may have made it meanwhile; either copy serves.
  if (status == 0 && fs::is_directory(making / "user", ec)) {
    RecordOfficeVersion(making);
    fs::rename(making, prepared, ec);
  }
  fs::remove_all(making, ec);
  return fs::is_directory(prepared / "user", ec) ? prepared.string() : std::string();
}

// The office allocates and frees small blocks by the million as a workbook
// grows (every sheet name again for each name it saves, among others), and
// the system's allocator grows its heap a page at a time: with a faster
// allocator loaded into it, 200 week sheets take a tenth less time, 1,000 a
// seventh to a fifth less. TALLYSTRAND_OFFICE_ALLOCATOR names another
// library, or none when empty; one that is not there is left out.
void PreloadAllocator(std::vector<std::string>& env) {
  const char* chosen = std::getenv("TALLYSTRAND_OFFICE_ALLOCATOR");
  const std::string allocator = chosen ? chosen : TS_OFFICE_ALLOCATOR;
  std::error_code ec;
  if (allocator.empty() || !std::filesystem::is_regular_file(allocator, ec)) return;
  const std::string key = "LD_PRELOAD=";
  auto preload = std::find_if(env.begin(), env.end(), [&](const std::string& e) { return e.rfind(key, 0) == 0; });
  if (preload == env.end())
    env.push_back(key + allocator);
  else if (preload->size() == key.size())
    *preload += allocator;
  else
    *preload += ":" + allocator;  // the starter's own come first
}

}  // namespace

OfficeProcess::OfficeProcess(bool headless) {
  namespace fs = std::filesystem;
  pipeName_ = UniqueName();
  std::error_code ec;
  const fs::path root = fs::path(plat::PrefixHostPath()) / "office";
  fs::create_directories(root, ec);
  RemoveDeadUserInstallations(root);
  userInstallation_ = (root / pipeName_).string();
  lockFd_ = LockUserInstallation(userInstallation_);

  // Seam for tests: another program in the office's place.
  const char* other = std::getenv("TALLYSTRAND_OFFICE_PROGRAM");
  const bool office = !(other && *other);
  // Unattended, the office program itself is started, without its launcher
  // (oosplash): the launcher does not reliably pass on the signal that ends
  // it when this process dies (see Spawn), the office program does.
  program_ = office ? std::string(TS_OFFICE_PROGRAM_DIR) + (headless ? "/soffice.bin" : "/soffice") : other;
  headless_ = headless;
  // What the launcher script would have set.
  env_ = {"SAL_ENABLE_FILE_LOCKING=1"};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "SAL_ENABLE_FILE_LOCKING=", 24) != 0) env_.emplace_back(*e);
  PreloadAllocator(env_);

  const fs::path preparedPath = fs::path(plat::PrefixHostPath()) / "office-profile";
  RemoveDeadPreparations(preparedPath);
  const std::string prepared =
      office ? PreparedUserInstallation(preparedPath, std::string(TS_OFFICE_PROGRAM_DIR) + "/soffice.bin", env_) : "";
  if (!prepared.empty()) fs::copy(prepared, userInstallation_, fs::copy_options::recursive, ec);
  if (!prepared.empty() && !ec && !headless) SaveSpreadsheetsAsXlsx(userInstallation_);
  if (prepared.empty() || ec) {
    fs::remove_all(userInstallation_, ec);
    fs::create_directories(userInstallation_, ec);
  }
  // The office's temporary files go into the run's own folder, which goes
  // with the user installation, not into the system's temporary folder.
  if (!ec) fs::create_directories(WorkFolder(), ec);
  std::erase_if(env_, [](const std::string& e) { return e.rfind("TMPDIR=", 0) == 0; });
  env_.push_back("TMPDIR=" + WorkFolder());
  if (ec || lockFd_ < 0) {
    RemoveUserInstallation();
    throw ExcelError("Cannot start the spreadsheet application: cannot make the folder " +
                     plat::Utf8ToCp1252(userInstallation_) + ".");
  }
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

  const int rc = Spawn();
  if (rc != 0) {
    RemoveUserInstallation();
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
    }
    // Nothing of this process's goes with the office but the lock on its
    // user installation; the error pipe closes itself at exec.
    if (lockFd_ >= 0) fcntl(lockFd_, F_SETFD, 0);
    const int keep[2] = {std::min(lockFd_, errorPipe[1]), std::max(lockFd_, errorPipe[1])};
    if (keep[0] < 3) {
      CloseDescriptorsFrom(3, keep[1]);
    } else {
      for (int fd = 3; fd < keep[0]; ++fd) close(fd);
      CloseDescriptorsFrom(keep[0] + 1, keep[1]);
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
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void OfficeProcess::Terminate(bool atOnce) noexcept {
  ending_ = true;
  if (pid_ > 0) {
    // An office nobody recorded the pipes of (one a batch shares): noted now,
    // while it still holds them, so that they go with it.
    if (!pipesRecorded_) RecordPipes();
    if (!atOnce && kill(-pid_, SIGTERM) != 0) kill(pid_, SIGTERM);
    if (atOnce || !WaitForExit(10)) {
      kill(-pid_, SIGKILL);
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
  }
  RemoveUserInstallation();
}

void OfficeProcess::EndWithin(double seconds) noexcept {
  if (pid_ > 0) WaitForExit(seconds);
  Terminate(true);  // kills what is still running, removes what is left
}

void OfficeProcess::RecordPipes() noexcept {
  if (pid_ <= 0 || userInstallation_.empty()) return;
  try {
    std::string record;
    for (const std::string& path : BoundSockets(pid_)) record += path + '\n';
    // Without the record a killed office's pipes stay; the run goes on.
    pipesRecorded_ =
        plat::ReplaceWholeHostFile((std::filesystem::path(userInstallation_) / kPipesFile).string(), record);
  } catch (...) {}
}

void OfficeProcess::RemoveUserInstallation() noexcept {
  if (!userInstallation_.empty()) {
    RemoveRecordedPipes(userInstallation_);
    std::error_code ec;
    std::filesystem::remove_all(userInstallation_, ec);
    if (lockFd_ >= 0) unlink((userInstallation_ + ".lock").c_str());
    userInstallation_.clear();
  }
  if (lockFd_ >= 0) close(lockFd_);
  lockFd_ = -1;
}

void OfficeProcess::Detach() noexcept {
  pid_ = -1;
  userInstallation_.clear();
  // The office keeps the lock on its installation while it runs; the run
  // after it ends removes the folder.
  if (lockFd_ >= 0) close(lockFd_);
  lockFd_ = -1;
}

}  // namespace excel

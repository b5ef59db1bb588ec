#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/paths.h"

namespace plat {
namespace {

// Polling keeps the wait bounded and lets the caller say it is waiting; a
// quarter of a tenth of a second is far below a HotSync's own duration.
constexpr std::chrono::milliseconds kPollInterval{25};

}  // namespace

FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FileLock::~FileLock() { Release(); }

void FileLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // closing the descriptor drops the lock
  fd_ = -1;
}

FileLock TryLockFile(const std::string& hostPath) {
  const int fd = ::open(hostPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return FileLock();
  int rc = 0;
  while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
  if (rc != 0) {
    ::close(fd);
    return FileLock();
  }
  return FileLock(fd);
}

FileLock LockFile(const std::string& hostPath, const LockWait& wait) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  bool told = false;
  for (;;) {
    FileLock lock = TryLockFile(hostPath);
    if (lock.Held()) return lock;
    // A file that cannot even be opened will not open later either.
    const int fd = ::open(hostPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return FileLock();
    ::close(fd);
    const auto waited = Clock::now() - start;
    if (wait.limit && waited >= *wait.limit) return FileLock();
    if (!told && waited >= wait.patience) {
      told = true;
      if (wait.onWait) wait.onWait();
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::string PrefixLockPath(std::string_view name) { return PrefixHostPath() + "/" + std::string(name) + ".lock"; }

}  // namespace plat

// Exclusive locks between processes: flock(2) on a lock file, held while a
// FileLock object lives and dropped when it goes or its process ends,
// however it ends (a killed holder never leaves a stale lock behind).
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

class FileLock {
 public:
  FileLock() = default;  // holds nothing
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  bool Held() const { return fd_ >= 0; }
  void Release();

 private:
  friend FileLock TryLockFile(const std::string& hostPath);
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// The lock of `hostPath` (a host path; the file is made when missing) when
// nobody else holds it; a FileLock that holds nothing otherwise, or when the
// file cannot be opened.
FileLock TryLockFile(const std::string& hostPath);

struct LockWait {
  // How long to wait before `onWait` is called, once, if still waiting.
  std::chrono::milliseconds patience{1000};
  std::function<void()> onWait;
  // Give up after this long; none waits until the lock is free.
  std::optional<std::chrono::milliseconds> limit;
};

// Waits until the lock of `hostPath` is free and takes it. Holds nothing
// when the limit passed or the file cannot be opened.
FileLock LockFile(const std::string& hostPath, const LockWait& wait = {});

// The host path of the prefix's lock file for one kind of work:
// "<prefix>/<name>.lock".
std::string PrefixLockPath(std::string_view name);

}  // namespace plat

#include "palm/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace palm {

namespace {

std::optional<std::size_t> FakeWriteLimit() {
  const char* v = std::getenv("TALLYSTRAND_FAKE_WRITE_LIMIT");
  if (!v || !*v) return std::nullopt;
  char* end = nullptr;
  const unsigned long long n = std::strtoull(v, &end, 10);
  if (*end) return std::nullopt;
  return std::size_t(n);
}

bool Fail(std::string& error, int* errnoOut, const std::string& what, int err) {
  error = what + ": " + std::strerror(err);
  if (errnoOut) *errnoOut = err;
  return false;
}

// Writes everything (at `offset` when given), as far as the test seam lets it.
bool WriteAll(int fd, std::span<const std::uint8_t> content, int& err,
              std::optional<off_t> offset = std::nullopt,
              std::optional<std::size_t> limit = FakeWriteLimit()) {
  std::size_t done = 0;
  while (done < content.size()) {
    std::size_t chunk = content.size() - done;
    if (limit) {
      if (*limit == 0) {
        err = ENOSPC;
        return false;
      }
      chunk = std::min(chunk, *limit);
    }
    const ssize_t n = offset ? ::pwrite(fd, content.data() + done, chunk, *offset + off_t(done))
                             : ::write(fd, content.data() + done, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    done += std::size_t(n);
    if (limit) *limit -= std::size_t(n);
  }
  return true;
}

// A new temporary file beside `hostPath`, locked; -1 on failure. A cleaner
// may take a file away between its creation and the lock (it found it
// unheld): then it is made anew.
int CreateLockedTemporary(const std::string& hostPath, std::string& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = hostPath + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return -1;
    struct stat st {};
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
    ::close(fd);
  }
  errno = EAGAIN;
  return -1;
}

bool IsTemporaryName(const std::string& name, const std::string& suffix) {
  constexpr std::size_t kRandom = 6;  // mkstemp's XXXXXX
  if (name.size() < suffix.size() + 1 + kRandom + 1) return false;
  const std::size_t stem = name.size() - suffix.size() - 1 - kRandom;
  if (name.compare(stem, suffix.size(), suffix) != 0 || name[stem + suffix.size()] != '.') return false;
  for (std::size_t i = name.size() - kRandom; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace

int RemoveDeadTemporaryFiles(const std::string& hostFolder, const std::string& suffix) {
  DIR* dir = ::opendir(hostFolder.c_str());
  if (dir == nullptr) return 0;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(dir))
    if (IsTemporaryName(e->d_name, suffix)) names.push_back(e->d_name);
  ::closedir(dir);
  int removed = 0;
  for (const std::string& name : names) {
    const std::string path = hostFolder + "/" + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat st {};
    // Held by no writer: its writer died. Removed while the lock is held,
    // so a writer that just made it sees it gone once it gets its lock.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::unlink(path.c_str()) == 0)
      ++removed;
    ::close(fd);
  }
  return removed;
}

bool ReplaceFileAtomically(const std::string& hostPath,
                           std::span<const std::uint8_t> content,
                           std::string& error, int* errnoOut) {
  std::string temp;
  const int fd = CreateLockedTemporary(hostPath, temp);
  if (fd < 0) return Fail(error, errnoOut, hostPath, errno);
  // Keep the permissions an ordinary new file gets, not mkstemp's 0600.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);

  int err = 0;
  if (WriteAll(fd, content, err) && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return Fail(error, errnoOut, hostPath, err);
  }
  if (::rename(temp.c_str(), hostPath.c_str()) != 0) {
    err = errno;
    ::unlink(temp.c_str());
    return Fail(error, errnoOut, hostPath, err);
  }
  return true;
}

PatchResult PatchFileInPlace(const std::string& hostPath, std::uint64_t fileSize,
                             std::size_t offset, std::span<const std::uint8_t> expected,
                             std::span<const std::uint8_t> content, std::string& error,
                             int* errnoOut) {
  const int fd = ::open(hostPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    Fail(error, errnoOut, hostPath, errno);
    return PatchResult::kFailed;
  }
  // Patch only the file that was read: same size, same bytes where the
  // patch goes. Anything else was replaced meanwhile and is not ours to mend.
  struct stat st {};
  std::vector<std::uint8_t> current(expected.size());
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || std::uint64_t(st.st_size) != fileSize ||
      ::pread(fd, current.data(), current.size(), off_t(offset)) != ssize_t(current.size()) ||
      !std::equal(current.begin(), current.end(), expected.begin(), expected.end())) {
    ::close(fd);
    return PatchResult::kChanged;
  }
  int err = 0;
  if (WriteAll(fd, content, err, off_t(offset)) && ::fsync(fd) != 0) err = errno;
  if (err != 0) {
    // Put the old bytes back as far as the disk lets us: a retry then
    // finds the file it read. The test seam stands for the failed write
    // only.
    int ignored = 0;
    if (WriteAll(fd, expected, ignored, off_t(offset), std::nullopt)) ::fsync(fd);
  }
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    Fail(error, errnoOut, hostPath, err);
    return PatchResult::kFailed;
  }
  return PatchResult::kDone;
}

}  // namespace palm

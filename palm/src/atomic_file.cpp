#include "palm/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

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

// Writes everything, as far as the test seam lets it.
bool WriteAll(int fd, std::span<const std::uint8_t> content, int& err) {
  std::optional<std::size_t> limit = FakeWriteLimit();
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
    const ssize_t n = ::write(fd, content.data() + done, chunk);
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

}  // namespace

bool ReplaceFileAtomically(const std::string& hostPath,
                           std::span<const std::uint8_t> content,
                           std::string& error, int* errnoOut) {
  std::string temp = hostPath + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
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

}  // namespace palm

#include "palm/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/host_file.h"

namespace palm {

namespace {

bool Fail(std::string& error, int* errnoOut, const std::string& what, int err) {
  error = what + ": " + std::strerror(err);
  if (errnoOut) *errnoOut = err;
  return false;
}

}  // namespace

int RemoveDeadTemporaryFiles(const std::string& hostFolder, const std::string& suffix) {
  return plat::RemoveDeadTemporaries(hostFolder, suffix);
}

bool ReplaceFileAtomically(const std::string& hostPath, std::span<const std::uint8_t> content, std::string& error,
                           int* errnoOut) {
  int err = 0;
  const std::string_view bytes(reinterpret_cast<const char*>(content.data()), content.size());
  if (plat::ReplaceWholeHostFile(hostPath, bytes, &err)) return true;
  return Fail(error, errnoOut, hostPath, err);
}

PatchResult PatchFileInPlace(const std::string& hostPath, std::uint64_t fileSize, std::size_t offset,
                             std::span<const std::uint8_t> expected, std::span<const std::uint8_t> content,
                             std::string& error, int* errnoOut) {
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
  if (plat::WriteFully(fd, content.data(), content.size(), err, off_t(offset))) plat::SyncDescriptor(fd, err);
  if (err != 0) {
    // Put the old bytes back as far as the disk lets us: a retry then
    // finds the file it read. Bytes written over in place take no new
    // space, so this goes straight to the disk, past the fault plan.
    std::size_t done = 0;
    while (done < expected.size()) {
      const ssize_t n = ::pwrite(fd, expected.data() + done, expected.size() - done, off_t(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += std::size_t(n);
    }
    if (done == expected.size()) ::fsync(fd);
  }
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    Fail(error, errnoOut, hostPath, err);
    return PatchResult::kFailed;
  }
  return PatchResult::kDone;
}

}  // namespace palm

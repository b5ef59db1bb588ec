/*
 * Reads, writes and replaces host files through descriptors, retrying interrupted calls and
 * letting the fault plan make opens, writes, syncs and renames fail. A replacement is written to a
 * locked temporary beside its target, synced and renamed over it, after which the folder is synced
 * too. The lock marks a temporary as in use: RemoveDeadTemporaries deletes those whose lock it can
 * get, and a new temporary is checked for that after locking. FileWriter adds a buffer and
 * remembers its first error, and FileReplacement builds on it.
 */
#include "platform/host_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/fault_plan.h"
#include "platform/paths.h"

namespace plat {
namespace {

// Returns false so that a caller can store the error and fail in one statement; a null `err` means
// nobody wants the reason.
bool Report(int* err, int value) {
  if (err != nullptr) *err = value;
  return false;
}

// open(2) through the plan; -1 with errno set on failure.
int OpenHost(const char* path, int flags, mode_t mode = 0) {
  if (const int e = PlannedFault(FaultCall::kOpen)) {
    // Set as open itself would, so callers need not tell a planned failure from a real one.
    errno = e;
    return -1;
  }
  for (;;) {
    const int fd = ::open(path, flags | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

mode_t OrdinaryFileMode() {
  // The umask is read once: reading it means setting it, which would race
  // with files other threads create.
  static const mode_t mode = [] {
    // For a moment the mask is 0, so this runs only once, when the static is set up. A mask of 022
    // gives the mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

// "/a/b" gives "/a", "/a" gives "/", and a bare name gives ".".
std::string ParentFolder(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

std::string BaseName(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

constexpr std::size_t kRandomLength = 6;  // mkstemp's XXXXXX

// For the ending "x.dat", "x.dat.Ab12Z9" matches: 12 characters put the dot at 5, with the ending
// before it and six letters or digits after. The length check keeps the subtractions from going
// below zero.
bool IsTemporaryName(std::string_view name, std::string_view nameEnding) {
  if (name.size() < nameEnding.size() + 1 + kRandomLength) return false;
  const std::size_t dot = name.size() - kRandomLength - 1;
  if (name[dot] != '.' || name.substr(dot - nameEnding.size(), nameEnding.size()) != nameEnding) return false;
  for (std::size_t i = dot + 1; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// A new temporary beside `hostTarget`, locked; -1 with errno on failure. A
// cleaner may take a file away between its creation and the lock (it found
// it unheld): then it is made anew.
int CreateLockedTemporary(const std::string& hostTarget, std::string& temp) {
  // mkostemp does not pass through OpenHost, so the plan is asked here, once for all attempts.
  if (const int e = PlannedFault(FaultCall::kOpen)) {
    errno = e;
    return -1;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    // mkostemp overwrites the XXXXXX in place, which leaves the real name in `temp`.
    temp = hostTarget + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    // The lock waits for a cleaner that holds the file; a link count of 0 afterwards means the
    // cleaner has removed the name.
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
    ::close(fd);
  }
  errno = EAGAIN;
  return -1;
}

}  // namespace

namespace {

// The bytes that reached the file: all of them, or fewer with `err` set.
std::size_t WriteCounted(int fd, const void* data, std::size_t size, int& err, std::optional<off_t> offset) {
  const auto* bytes = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < size) {
    int planned = 0;
    // The plan may allow only part. With room for 4 of 10 bytes, 4 are written, the next round
    // gets ENOSPC, and 4 is returned. Each round counts as one write in the plan.
    const std::size_t allowed = PlannedWrite(size - done, planned);
    if (allowed == 0) {
      err = planned != 0 ? planned : ENOSPC;
      break;
    }
    // With an offset the descriptor's own position stays where it is; without one, writing goes on
    // from that position.
    const ssize_t n =
        offset ? ::pwrite(fd, bytes + done, allowed, *offset + off_t(done)) : ::write(fd, bytes + done, allowed);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace

// False may still mean that part of the data was written. A size of 0 succeeds without a call.
bool WriteFully(int fd, const void* data, std::size_t size, int& err, std::optional<off_t> offset) {
  return WriteCounted(fd, data, size, err, offset) == size;
}

bool SyncDescriptor(int fd, int& err) {
  if (const int e = PlannedFault(FaultCall::kSync)) {
    err = e;
    return false;
  }
  if (::fsync(fd) == 0) return true;
  err = errno;
  return false;
}

// A rename changes the folder, not the file, so it is sure to survive a crash only once the folder
// itself has been synced.
bool SyncParentFolder(const std::string& hostPath, int& err) {
  const int dfd = OpenHost(ParentFolder(hostPath).c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd < 0) {
    err = errno;
    return false;
  }
  const bool ok = SyncDescriptor(dfd, err);
  ::close(dfd);
  return ok;
}

namespace {

// Sized once from the file's length, then read on to its real end (should
// it have grown meanwhile).
template <typename Bytes>
bool ReadWhole(const std::string& hostPath, Bytes& bytes, int* err) {
  bytes.clear();
  const int fd = OpenHost(hostPath.c_str(), O_RDONLY);
  if (fd < 0) return Report(err, errno);
  struct stat st {};
  std::size_t size = 0;
  // The length is only a first guess. Where it is 0 or the file is not a regular one, the buffer
  // starts at one byte and grows as data arrives.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) size = static_cast<std::size_t>(st.st_size);
  bytes.resize(size + 1);  // one more, to see the end in the same call
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) bytes.resize(bytes.size() + 65536);
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, because close may change errno.
      const int e = errno;
      ::close(fd);
      bytes.clear();
      return Report(err, e);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  return true;
}

}  // namespace

bool ReadWholeHostFile(const std::string& hostPath, std::string& bytes, int* err) {
  return ReadWhole(hostPath, bytes, err);
}

bool ReadWholeHostFile(const std::string& hostPath, std::vector<std::uint8_t>& bytes, int* err) {
  return ReadWhole(hostPath, bytes, err);
}

bool ReadWholeFile(std::string_view path, std::string& bytes, int* err) {
  return ReadWholeHostFile(HostPath(path), bytes, err);
}

std::optional<std::string> ReadWholeFile(std::string_view path) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return std::nullopt;
  return bytes;
}

// --- FileWriter ---

FileWriter::FileWriter(std::size_t bufferSize) : bufferSize_(bufferSize == 0 ? 1 : bufferSize) {}

// Writes out what is still buffered, but an error here reaches nobody; call Close to learn the
// result.
FileWriter::~FileWriter() {
  if (fd_ >= 0) Close();
}

// The error sticks: later writes and flushes fail at once until Open or Adopt clears it. The
// buffered bytes are dropped, so Close does not try them again.
bool FileWriter::Fail(int err) {
  error_ = err;
  buffer_.clear();
  return false;
}

bool FileWriter::Open(const std::string& hostPath, Mode mode, mode_t permissions) {
  if (fd_ >= 0) Close();
  error_ = 0;
  buffer_.clear();
  const int flags = O_WRONLY | O_CREAT | (mode == Mode::kAppend ? O_APPEND : O_TRUNC);
  fd_ = OpenHost(hostPath.c_str(), flags, permissions);
  if (fd_ < 0) return Fail(errno);
  return true;
}

// Takes over the descriptor, which this writer will close. A file still open is flushed and closed
// first.
void FileWriter::Adopt(int fd) {
  if (fd_ >= 0) Close();
  fd_ = fd;
  error_ = 0;
  buffer_.clear();
}

bool FileWriter::Write(std::string_view bytes) {
  if (error_ != 0) return false;
  if (fd_ < 0) return Fail(EBADF);
  // With a buffer of 8 that holds 5, 2 more bytes are just kept; 3 more would fill it, so the 5
  // are written out and the 3 are buffered.
  if (buffer_.size() + bytes.size() < bufferSize_) {
    if (buffer_.capacity() < bufferSize_) buffer_.reserve(bufferSize_);
    buffer_.append(bytes);
    return true;
  }
  // The older bytes must go first, or a large piece written directly would overtake them.
  if (!Flush()) return false;
  if (bytes.size() >= bufferSize_) {
    int err = 0;
    return WriteFully(fd_, bytes.data(), bytes.size(), err) || Fail(err);
  }
  buffer_.append(bytes);
  return true;
}

bool FileWriter::Flush() {
  if (error_ != 0) return false;
  if (buffer_.empty()) return true;
  int err = 0;
  if (!WriteFully(fd_, buffer_.data(), buffer_.size(), err)) return Fail(err);
  buffer_.clear();
  return true;
}

bool FileWriter::Sync() {
  // fsync knows nothing of buffer_, so its bytes are handed to the system first.
  if (!Flush()) return false;
  int err = 0;
  return SyncDescriptor(fd_, err) || Fail(err);
}

bool FileWriter::Close() {
  // On a writer already closed this repeats whether an error was recorded.
  if (fd_ < 0) return error_ == 0;
  const bool flushed = Flush();
  // Closes even after a failed flush, so the descriptor does not leak; the flush error is then the
  // one kept.
  const int rc = ::close(fd_);
  fd_ = -1;
  if (rc != 0 && flushed) return Fail(errno);
  return flushed;
}

// Closes without writing the buffer, for a file that is being thrown away.
void FileWriter::Discard() {
  buffer_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

namespace {

// A dead writer's temporaries of `target` removed, then a new one made,
// locked and given its permissions; -1 with errno on failure.
int OpenTemporaryBeside(const std::string& target, const FilePermissions& permissions, std::string& temporary) {
  RemoveDeadTemporaries(ParentFolder(target), BaseName(target));
  const int fd = CreateLockedTemporary(target, temporary);
  if (fd < 0) {
    temporary.clear();
    return -1;
  }
  // mkstemp makes the file 0600; give it the target's permissions.
  if (::fchmod(fd, permissions.exact.value_or(OrdinaryFileMode())) != 0) {
    // unlink and close may change errno, so the cause is put back for the caller.
    const int e = errno;
    ::unlink(temporary.c_str());
    ::close(fd);
    temporary.clear();
    errno = e;
    return -1;
  }
  return fd;
}

}  // namespace

// --- HostFile ---

HostFile* HostFile::CreateTemporary(const std::string& hostTarget, std::string& temporaryPath, int* err) {
  // No exact permissions are passed, so the file gets 0666 less the umask. The caller owns the
  // returned object and gives it back through HostFile::Close, which leaves the file in place.
  const int fd = OpenTemporaryBeside(hostTarget, {}, temporaryPath);
  if (fd < 0) {
    Report(err, errno);
    return nullptr;
  }
  return new HostFile(fd);
}

// Takes fopen's mode letters: the first sets the base flags, then '+' and 'x' alter them. Other
// letters, such as 'b', are ignored; an empty mode or another first letter gives EINVAL.
HostFile* HostFile::Open(const std::string& hostPath, std::string_view mode, int* err) {
  int flags = 0;
  switch (mode.empty() ? '\0' : mode[0]) {
    case 'r':
      flags = O_RDONLY;
      break;
    case 'w':
      flags = O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case 'a':
      flags = O_WRONLY | O_CREAT | O_APPEND;
      break;
    default:
      Report(err, EINVAL);
      return nullptr;
  }
  for (const char c : mode.substr(1)) {
    if (c == ',') break;  // fopen's ",ccs=" part
    // The access modes are values, not bits to add up, so the old one is cleared before O_RDWR
    // goes in.
    if (c == '+')
      flags = (flags & ~(O_RDONLY | O_WRONLY)) | O_RDWR;
    else if (c == 'x')
      flags |= O_EXCL;
  }
  const int fd = OpenHost(hostPath.c_str(), flags, 0666);
  if (fd < 0) {
    Report(err, errno);
    return nullptr;
  }
  return new HostFile(fd);
}

// The object is deleted even when close reports an error, so the pointer must not be used again.
bool HostFile::Close(HostFile* file) {
  if (file == nullptr) return false;
  const bool ok = ::close(file->fd_) == 0;
  delete file;
  return ok;
}

// Goes on after short reads until `size` bytes are in or the file ends. A short count alone does
// not tell the end from a failure; error_ does.
std::size_t HostFile::Read(void* buffer, std::size_t size) {
  auto* out = static_cast<char*>(buffer);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd_, out + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      break;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

std::size_t HostFile::Write(const void* data, std::size_t size) {
  return WriteCounted(fd_, data, size, error_, std::nullopt);
}

bool HostFile::Seek(off_t offset, int whence) {
  if (::lseek(fd_, offset, whence) >= 0) return true;
  error_ = errno;
  return false;
}

// --- FileReplacement ---

FileReplacement::FileReplacement(std::string hostTarget, FilePermissions permissions, std::size_t bufferSize)
    : target_(std::move(hostTarget)), permissions_(permissions), writer_(bufferSize) {}

FileReplacement::~FileReplacement() { Abandon(); }

// Removes the temporary, so a failure before the rename leaves the target as it was.
bool FileReplacement::Fail(int err) {
  error_ = err;
  Abandon();
  return false;
}

// May be called again: an unfinished temporary is removed and the last error forgotten.
bool FileReplacement::Begin() {
  Abandon();
  error_ = 0;
  const int fd = OpenTemporaryBeside(target_, permissions_, temporary_);
  if (fd < 0) return Fail(errno);
  writer_.Adopt(fd);
  return true;
}

bool FileReplacement::Write(std::string_view bytes) {
  if (error_ != 0) return false;
  // No temporary means that Begin has not run or that Commit is already done.
  if (temporary_.empty()) return Fail(EBADF);
  return writer_.Write(bytes) || Fail(writer_.Error());
}

bool FileReplacement::Commit() {
  if (error_ != 0) return false;
  if (temporary_.empty()) return Fail(EBADF);
  // The data must be on disk before the rename, or a crash could leave the target's name on a file
  // with missing contents.
  if (!writer_.Sync() || !writer_.Close()) return Fail(writer_.Error());
  if (const int e = PlannedFault(FaultCall::kRename)) return Fail(e);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return Fail(errno);
  // The name no longer exists, and clearing it keeps Abandon from trying to unlink it.
  temporary_.clear();
  // The new file is in place: a failed sync of the folder only risks that
  // a crash brings the old one back, whole. Still a failure to report.
  int err = 0;
  if (!SyncParentFolder(target_, err)) {
    error_ = err;
    return false;
  }
  return true;
}

void FileReplacement::Abandon() {
  // Nothing to do before Begin or after the rename, which lets the destructor call this in any
  // state.
  if (temporary_.empty()) return;
  // Unlinked before the close drops the lock: no cleaner meets it unheld.
  ::unlink(temporary_.c_str());
  writer_.Discard();
  temporary_.clear();
}

bool ReplaceWholeHostFile(const std::string& hostPath, std::string_view bytes, int* err, FilePermissions permissions) {
  // Written in one call, however large: a whole image needs no buffer.
  FileReplacement replacement(hostPath, permissions, 1);
  if (replacement.Begin() && replacement.Write(bytes) && replacement.Commit()) return true;
  return Report(err, replacement.Error());
}

bool ReplaceWholeFile(std::string_view path, std::string_view bytes, int* err) {
  return ReplaceWholeHostFile(HostPath(path), bytes, err);
}

// Does the same final steps for a temporary the caller has written itself. If something fails
// before the rename, the temporary stays and is the caller's to remove.
bool CommitTemporaryFile(const std::string& hostTemporary, const std::string& hostTarget, int* err) {
  const int fd = OpenHost(hostTemporary.c_str(), O_RDONLY);
  if (fd < 0) return Report(err, errno);
  int e = 0;
  // fsync covers the file's data whichever descriptor wrote it, so a fresh read-only one will do.
  const bool synced = SyncDescriptor(fd, e);
  ::close(fd);
  if (!synced) return Report(err, e);
  if ((e = PlannedFault(FaultCall::kRename)) != 0) return Report(err, e);
  if (::rename(hostTemporary.c_str(), hostTarget.c_str()) != 0) return Report(err, errno);
  return SyncParentFolder(hostTarget, e) || Report(err, e);
}

// Returns how many were removed. An entry that cannot be opened or locked is passed over, and a
// folder that cannot be read counts as 0.
int RemoveDeadTemporaries(const std::string& hostFolder, std::string_view nameEnding) {
  DIR* dir = ::opendir(hostFolder.c_str());
  if (dir == nullptr) return 0;
  // The names are gathered first, so that the folder is not changed while it is being read.
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(dir))
    if (IsTemporaryName(e->d_name, nameEnding)) names.push_back(e->d_name);
  ::closedir(dir);
  int removed = 0;
  for (const std::string& name : names) {
    const std::string path = hostFolder + "/" + name;
    // Opened without asking the plan, so cleaning up does not use up a planned open. O_NOFOLLOW
    // refuses a symbolic link of that name.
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

}  // namespace plat

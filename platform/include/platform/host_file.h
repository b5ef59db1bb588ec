// The one seam for the host's file calls: reading a whole file, replacing a
// file durably, a buffered writer. Every open, write, sync and rename of a
// file the system keeps goes through here, so that a test can put faults
// behind it (fault_plan.h) and every writer keeps the same durability rule.
//
// Paths here are host paths (UTF-8, '/'); the `*File` forms without "Host"
// take platform texts and map them (paths.h). Failures return false and
// leave errno's value in `*err` when one is given.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The whole file. A missing file is a failure with ENOENT.
bool ReadWholeHostFile(const std::string& hostPath, std::string& bytes, int* err = nullptr);
bool ReadWholeHostFile(const std::string& hostPath, std::vector<std::uint8_t>& bytes, int* err = nullptr);
bool ReadWholeFile(std::string_view path, std::string& bytes, int* err = nullptr);
std::optional<std::string> ReadWholeFile(std::string_view path);

// Permissions of a replacement: those an ordinary new file gets (0666 less
// the umask) unless `exact` is given.
struct FilePermissions {
  std::optional<mode_t> exact;
};

// A buffered writer over one open file. Bytes gather in a buffer of
// `bufferSize` and go out in one call when it fills, at Flush and at Close;
// a write larger than the buffer goes out at once. After a failure every
// further call fails with the same error.
class FileWriter {
 public:
  enum class Mode { kTruncate, kAppend };
  static constexpr std::size_t kDefaultBuffer = 65536;

  explicit FileWriter(std::size_t bufferSize = kDefaultBuffer);
  ~FileWriter();  // closes; an error then is lost: call Close to see it
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  bool Open(const std::string& hostPath, Mode mode = Mode::kTruncate, mode_t permissions = 0666);
  // Takes over an open descriptor (closed by this writer).
  void Adopt(int fd);
  bool IsOpen() const { return fd_ >= 0; }

  bool Write(std::string_view bytes);
  bool Write(const void* data, std::size_t size) {
    return Write(std::string_view(static_cast<const char*>(data), size));
  }
  bool Flush();
  bool Sync();     // Flush, then fsync
  bool Close();    // Flush, then close
  void Discard();  // close, dropping what is buffered
  int Error() const { return error_; }
  int Descriptor() const { return fd_; }

 private:
  bool Fail(int err);
  int fd_ = -1;
  int error_ = 0;
  std::string buffer_;
  std::size_t bufferSize_;
};

// An open file without a buffer of its own, for a caller that buffers for
// itself and needs reads, writes and seeks as the file has them (the record
// file engine). `mode` is an fopen mode text: "r", "w" or "a", then any of
// '+' (read and write), 'x' (exclusive creation), 'b' and the others fopen
// ignores. Every write goes through the fault plan.
class HostFile {
 public:
  // nullptr with `*err` on failure.
  static HostFile* Open(const std::string& hostPath, std::string_view mode, int* err = nullptr);
  // A new temporary beside `hostTarget`, for reading and writing, made and
  // locked as FileReplacement makes its own; CommitTemporaryFile puts it in
  // place once closed. nullptr with `*err` on failure.
  static HostFile* CreateTemporary(const std::string& hostTarget, std::string& temporaryPath, int* err = nullptr);
  // Closes and deletes the file; false when the close failed.
  static bool Close(HostFile* file);

  // As many bytes as asked, fewer only at the end of the file or on an error.
  std::size_t Read(void* buffer, std::size_t size);
  // As many as asked, fewer on an error (the count that reached the file).
  std::size_t Write(const void* data, std::size_t size);
  bool Seek(off_t offset, int whence);
  int Error() const { return error_; }

 private:
  explicit HostFile(int fd) : fd_(fd) {}
  int fd_;
  int error_ = 0;
};

// Replacing a file so that a reader, a crash or a full disk sees either the
// old content or the new one, never a part: the bytes go to a temporary
// file "<target>.XXXXXX" beside the target, which is synced, renamed over
// the target, and the folder synced. The temporary is locked (flock) by its
// writer for as long as it exists; one that nobody holds was left by a
// writer that died, and Begin removes those of the same target.
//
// Not committed, the replacement removes its temporary (destructor or
// Abandon) and the old file stays.
class FileReplacement {
 public:
  explicit FileReplacement(std::string hostTarget, FilePermissions permissions = {},
                           std::size_t bufferSize = FileWriter::kDefaultBuffer);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  bool Begin();
  bool Write(std::string_view bytes);
  bool Write(const void* data, std::size_t size) {
    return Write(std::string_view(static_cast<const char*>(data), size));
  }
  bool Commit();
  void Abandon();

  int Error() const { return error_; }
  const std::string& Target() const { return target_; }
  const std::string& TemporaryPath() const { return temporary_; }

 private:
  bool Fail(int err);
  std::string target_;
  FilePermissions permissions_;
  FileWriter writer_;
  std::string temporary_;
  int error_ = 0;
};

// One-call replacement: Begin, Write, Commit.
bool ReplaceWholeHostFile(const std::string& hostPath, std::string_view bytes, int* err = nullptr,
                          FilePermissions permissions = {});
bool ReplaceWholeFile(std::string_view path, std::string_view bytes, int* err = nullptr);

// The last steps of a replacement for a temporary someone else wrote (the
// office saving a workbook): sync it, rename it over the target, sync the
// folder. On failure before the rename the temporary is left to the caller.
bool CommitTemporaryFile(const std::string& hostTemporary, const std::string& hostTarget, int* err = nullptr);

// Removes from `hostFolder` the temporaries "<name>.XXXXXX" of names ending
// in `nameEnding` (".pdb", or a whole file name) that no living writer
// holds; one being written now stays. Returns how many it removed.
int RemoveDeadTemporaries(const std::string& hostFolder, std::string_view nameEnding);

// The seam's lower calls, for the stand-ins' own file work (patching a file
// in place): each counts for the fault plan as a write or a sync.
bool WriteFully(int fd, const void* data, std::size_t size, int& err, std::optional<off_t> offset = std::nullopt);
bool SyncDescriptor(int fd, int& err);
// fsync of the folder holding `hostPath`, so a rename in it lasts.
bool SyncParentFolder(const std::string& hostPath, int& err);

}  // namespace plat

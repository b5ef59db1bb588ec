/*
 * Puts a file on the host by writing its full contents to a temporary sibling, setting permissions
 * there and then renaming it over the target. ReplaceHostFile takes bytes and permissions from a
 * source file, WriteHostFileAtomically takes text and a flag for the execute bits. Until the
 * rename the target keeps its old contents, so an earlier failure leaves it as it was. Failures
 * come back as false with a message in `error`.
 */
#include "setup/host_copy.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/files.h"

namespace fs = std::filesystem;

namespace setup {
namespace {

fs::path TemporaryBeside(const fs::path& target) {
  fs::path tmp = target;
  // Appending to the whole path keeps the temporary in the target's folder, so the rename stays
  // within one folder: `Monthly.exe` gives `Monthly.exe.setup-new`.
  tmp += ".setup-new";
  return tmp;
}

bool MoveIntoPlace(const fs::path& tmp, const fs::path& target, std::string& error) {
  std::error_code ec;
  fs::rename(tmp, target, ec);
  if (ec) {
    error = "cannot replace " + target.string() + ": " + ec.message();
    // The message is built first because this call overwrites `ec`.
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

// The C library's reason for the last failure ("No space left on device"),
// which the stream and filesystem copies of the standard library lose.
std::string Reason() { return plat::SystemErrorText(errno); }

bool ReadWhole(const fs::path& from, std::string& bytes, std::string& error) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) {
    error = "cannot read " + from.string() + ": " + Reason();
    return false;
  }
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, n);
  const bool failed = std::ferror(in) != 0;
  if (failed) error = "cannot read " + from.string() + ": " + Reason();
  std::fclose(in);
  return !failed;
}

// Writes the whole file; every step's failure is reported with its reason,
// the closing one included (a full disk may show only there).
bool WriteWhole(const fs::path& to, const std::string& bytes, std::string& error) {
  std::FILE* out = std::fopen(to.c_str(), "wb");
  if (!out) {
    error = "cannot write " + to.string() + ": " + Reason();
    return false;
  }
  // Flushing here brings out buffered write errors while `errno` still holds their reason. Empty
  // input passes, since 0 bytes written equals size 0.
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
  if (!ok) error = "cannot write " + to.string() + ": " + Reason();
  // The stream is closed even after a failed write, but the first error's message is kept.
  if (std::fclose(out) != 0 && ok) {
    error = "cannot write " + to.string() + ": " + Reason();
    ok = false;
  }
  if (!ok) {
    std::error_code ec;
    fs::remove(to, ec);
  }
  return ok;
}

}  // namespace

bool ReplaceHostFile(const std::string& fromHost, const std::string& toHost, std::string& error) {
  const fs::path from(fromHost), to(toHost), tmp = TemporaryBeside(to);
  std::error_code ec;
  // Clears what an interrupted run may have left; having nothing to remove is no error here.
  fs::remove(tmp, ec);
  std::string bytes;
  if (!ReadWhole(from, bytes, error) || !WriteWhole(tmp, bytes, error))
    return false;
  // The new file got default permissions, so the source's mode, execute bits included, is applied
  // before the rename.
  const fs::perms perms = fs::status(from, ec).permissions();
  if (!ec)
    fs::permissions(tmp, perms, fs::perm_options::replace, ec);
  if (ec) {
    error = "cannot set the permissions of " + tmp.string() + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return MoveIntoPlace(tmp, to, error);
}

bool WriteHostFileAtomically(const std::string& toHost, const std::string& text, bool executable,
                             std::string& error) {
  const fs::path to(toHost), tmp = TemporaryBeside(to);
  if (!WriteWhole(tmp, text, error))
    return false;
  std::error_code ec;
  fs::perms perms = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                    fs::perms::others_read;
  if (executable)
    perms |= fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  fs::permissions(tmp, perms, fs::perm_options::replace, ec);
  if (ec) {
    error = "cannot set the permissions of " + tmp.string() + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return MoveIntoPlace(tmp, to, error);
}

}  // namespace setup

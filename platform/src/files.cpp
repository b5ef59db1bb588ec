/*
 * Gives the program file and folder operations that take platform paths and run on a POSIX host.
 * Paths pass through HostPath on the way in, and names found on disk are turned from UTF-8 into
 * code page 1252 on the way out. Most failures come back as false, null, an empty result or
 * nullopt. The free space can be overridden by the fault plan.
 */
#include "platform/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/encoding.h"
#include "platform/fault_plan.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace plat {
namespace {

bool StatHost(const std::string& host, struct stat& st) { return ::stat(host.c_str(), &st) == 0; }

// Keeps the separator where it is the root itself: "C:\X\" becomes "C:\X", but "C:\" and a lone
// "\" stay.
std::string WithoutTrailingSeparator(std::string_view folder) {
  std::string f(folder);
  while (f.size() > 1 && (f.back() == '\\' || f.back() == '/') && !(f.size() == 3 && f[1] == ':')) f.pop_back();
  return f;
}

}  // namespace

bool FolderExists(std::string_view path) {
  struct stat st {};
  return StatHost(HostPath(path), st) && S_ISDIR(st.st_mode);
}

bool FileExists(std::string_view path) {
  struct stat st {};
  return StatHost(HostPath(path), st) && S_ISREG(st.st_mode);
}

bool CreateFolder(std::string_view path) { return ::mkdir(HostPath(path).c_str(), 0777) == 0; }

// Makes each prefix in turn: "/a/b" creates "/a", then "/a/b". Starting at 1 skips the empty name
// before the leading slash.
bool CreateFolderPath(std::string_view path) {
  const std::string host = HostPath(path);
  for (std::size_t pos = 1; pos <= host.size(); ++pos) {
    if (pos != host.size() && host[pos] != '/') continue;
    const std::string part = host.substr(0, pos);
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  // EEXIST is also what mkdir reports for a plain file, so the end result is checked to be a
  // folder.
  struct stat st {};
  return StatHost(host, st) && S_ISDIR(st.st_mode);
}

bool RemoveFolder(std::string_view path) { return ::rmdir(HostPath(path).c_str()) == 0; }

bool RemoveFile(std::string_view path) { return ::unlink(HostPath(path).c_str()) == 0; }

// An existing target file is replaced; a move to another file system fails.
bool RenameFile(std::string_view from, std::string_view to) {
  return ::rename(HostPath(from).c_str(), HostPath(to).c_str()) == 0;
}

// Matches without recursion, going back to the latest '*' on a mismatch. For "a*c" and "abcc" the
// star first takes nothing, then "b", then "bc", after which the last "c" ends both texts.
bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // "*.*" is "every name" on the platform, dot or not.
  if (pattern == "*.*") pattern = "*";
  std::size_t n = 0, p = 0;
  std::size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || FoldCp1252(static_cast<unsigned char>(pattern[p])) ==
                                                               FoldCp1252(static_cast<unsigned char>(name[n])))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      // Lets the star take one more character and tries the rest of the pattern again.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// A folder that cannot be opened gives an empty list, just like one without matches.
std::vector<FoundEntry> FindEntries(std::string_view folder, std::string_view pattern) {
  std::vector<FoundEntry> found;
  const std::string base = WithoutTrailingSeparator(folder);
  const std::string hostFolder = HostPath(base);
  DIR* dir = ::opendir(hostFolder.c_str());
  if (dir == nullptr) return found;
  while (const dirent* e = ::readdir(dir)) {
    const std::string hostName = e->d_name;
    if (hostName == "." || hostName == "..") continue;
    std::string name = Utf8ToCp1252(hostName);
    if (!MatchesPattern(name, pattern)) continue;
    struct stat st {};
    if (!StatHost(hostFolder + "/" + hostName, st)) continue;  // dangling link
    FoundEntry entry;
    entry.isFolder = S_ISDIR(st.st_mode);
    entry.size = entry.isFolder ? 0 : static_cast<std::uint64_t>(st.st_size);
    // "C:\" already ends in a separator, so "A" in it becomes "C:\A", not "C:\\A".
    const bool endsWithSeparator = !base.empty() && (base.back() == '\\' || base.back() == '/');
    entry.fullPath = base.empty() ? name : base + (endsWithSeparator ? "" : "\\") + name;
    entry.name = std::move(name);
    found.push_back(std::move(entry));
  }
  ::closedir(dir);
  // readdir promises no order; this one is by byte value, so upper case comes before lower case.
  std::sort(found.begin(), found.end(), [](const FoundEntry& a, const FoundEntry& b) { return a.name < b.name; });
  return found;
}

// Null on failure; the caller closes the stream with fclose.
std::FILE* OpenFile(std::string_view path, const char* mode) { return std::fopen(HostPath(path).c_str(), mode); }

std::string CurrentFolder() {
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) == nullptr) return {};
  return PlatformPath(buf);
}

bool SetCurrentFolder(std::string_view path) { return ::chdir(HostPath(path).c_str()) == 0; }

std::optional<std::uint64_t> FreeBytes(std::string_view path) {
  if (const auto planned = PlannedFreeBytes()) return planned;
  struct statvfs vfs {};
  if (::statvfs(HostPath(path).c_str(), &vfs) != 0) return std::nullopt;
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
  // give 4096000 bytes. The cast keeps the product in 64 bits.
  return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

std::string SystemErrorText(int err) {
  // strerrordesc_np is the untranslated English text, whatever the locale.
  if (const char* text = ::strerrordesc_np(err)) return Utf8ToCp1252(text);
  return "Unknown error " + std::to_string(err);
}

}  // namespace plat

// Files and folders by platform path text (Windows-1252). Each call maps the
// path to the host (paths.h) and goes through POSIX.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

bool FolderExists(std::string_view path);
bool FileExists(std::string_view path);  // a regular file (or a link to one)

// Makes one folder level; true only when this call made it.
bool CreateFolder(std::string_view path);
// Makes the folder and every missing parent; true when it exists afterwards.
bool CreateFolderPath(std::string_view path);
bool RemoveFolder(std::string_view path);  // an empty folder

bool RemoveFile(std::string_view path);
// Replaces an existing target, as rename(2) does.
bool RenameFile(std::string_view from, std::string_view to);

struct FoundEntry {
  std::string name;      // Windows-1252
  std::string fullPath;  // folder + "\" + name, a platform text
  bool isFolder = false;
  std::uint64_t size = 0;  // 0 for folders
};

// Entries of `folder` whose names match `pattern` ('*' any run, '?' one
// character, letters compared without regard to case), sorted by name in
// byte order; never "." or "..". Empty when the folder cannot be read. A
// host name with characters Windows-1252 lacks shows them as '?'.
std::vector<FoundEntry> FindEntries(std::string_view folder, std::string_view pattern);

// The matcher FindEntries uses, for callers that filter names themselves.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// fopen of the mapped path; the name is used exactly as given. On failure
// returns nullptr with errno as fopen left it.
std::FILE* OpenFile(std::string_view path, const char* mode);

// The host's current folder as a platform text, and the way to change it.
std::string CurrentFolder();
bool SetCurrentFolder(std::string_view path);

// Free bytes for an unprivileged user on the volume holding `path`
// (statvfs), or what the test-only fault plan gives as "free-bytes N"
// (fault_plan.h). nullopt when the volume cannot be queried.
std::optional<std::uint64_t> FreeBytes(std::string_view path);

// The system's reason for an errno value, in English and Windows-1252
// ("No such file or directory").
std::string SystemErrorText(int err);

}  // namespace plat

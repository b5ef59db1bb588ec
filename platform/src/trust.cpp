/*
 * Judges from a host file's owner and mode bits whether another user controls it or can write it,
 * and finds the user's home folder.
 */
#include "platform/trust.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace plat {

std::optional<std::string> UntrustedReason(const std::string& hostPath, bool rootMayOwn) {
  struct stat st {};
  // A failed stat, as for a missing file, gives no reason; LoadHive then goes on to its own read
  // and reports Missing from there.
  if (::stat(hostPath.c_str(), &st) != 0) return std::nullopt;
  const uid_t user = ::geteuid();
  if (st.st_uid != user && !(rootMayOwn && st.st_uid == 0))
    return "it belongs to another user (uid " + std::to_string(st.st_uid) + ")";
  // Group write counts only when the group is not the process's own: 0664 passes with the own
  // group, 0666 does not.
  const bool othersWrite = (st.st_mode & S_IWOTH) != 0 || ((st.st_mode & S_IWGRP) != 0 && st.st_gid != ::getegid());
  if (othersWrite) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return std::string("other users can write to it (mode ") + mode + ")";
  }
  return std::nullopt;
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  // sysconf may answer -1 when it knows no limit; the buffer is then 16384 bytes.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr)
    return {};
  return found->pw_dir;
}

}  // namespace plat

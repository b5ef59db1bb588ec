/*
 * Converts between drive-letter paths in code page 1252 and UTF-8 host paths, keeping each drive
 * as a folder drive_x under one prefix folder. Both directions first ask PrefixHostPath for the
 * prefix, which comes from the environment or the home folder. It is created if missing, checked,
 * and cached with the setting it came from, so a changed setting is noticed at the next call. A
 * refused prefix ends the process rather than returning an error.
 */
#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <mutex>

#include "platform/command_line.h"
#include "platform/encoding.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/trust.h"

namespace plat {
namespace {

// Guards both strings below and stays held while a prefix is worked out, so threads arriving
// together do not prepare it twice.
std::mutex prefixMutex;
std::string cachedSetting;  // the environment text the cache belongs to
std::string cachedHost;

bool IsFolder(const std::string& host) {
  struct stat st {};
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void MakeFolders(const std::string& host) {
  std::error_code ec;
  std::filesystem::create_directories(host, ec);
}

std::string StripTrailingSlashes(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

bool IsDriveText(std::string_view p) {
  // isalpha is undefined for negative values, and a char above 0x7F may be negative, hence the
  // cast.
  return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
}

std::string Slashes(std::string_view s) {
  std::string out(s);
  for (auto& ch : out)
    if (ch == '\\') ch = '/';
  return out;
}

// The drive whose folder holds the host's current folder; C otherwise.
char CurrentDrive(const std::string& prefix) {
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) == nullptr) return 'c';
  std::string cwd(buf);
  const std::string base = prefix + "/drive_";
  // The letter must end the name: with prefix /p, /p/drive_d/x gives d, but /p/drive_data falls
  // through to c.
  if (cwd.size() > base.size() && cwd.compare(0, base.size(), base) == 0 &&
      std::isalpha(static_cast<unsigned char>(cwd[base.size()])) &&
      (cwd.size() == base.size() + 1 || cwd[base.size() + 1] == '/'))
    return static_cast<char>(std::tolower(static_cast<unsigned char>(cwd[base.size()])));
  return 'c';
}

[[noreturn]] void RefusePrefix(const std::string& host, const std::string& why) {
  std::fprintf(stderr,
               "%s: the prefix %s cannot be used: %s. Nothing was read from it or written to it; set "
               "TALLYSTRAND_PREFIX to a folder of your own.\n",
               ProgramName().c_str(), host.c_str(), why.c_str());
  std::exit(kExitFailure);
}

}  // namespace

std::string PrefixHostPath() {
  const char* env = std::getenv("TALLYSTRAND_PREFIX");
  std::string setting;
  // An empty variable counts as unset.
  if (env != nullptr && *env != '\0') {
    setting = env;
  } else {
    // Without HOME the password database names the home folder: a shared
    // folder such as /tmp would let another user prepare the prefix.
    const std::string home = HomeFolder();
    if (home.empty()) RefusePrefix("(none)", "the user has no home folder");
    setting = home + "/.tallystrand";
  }
  std::lock_guard lock(prefixMutex);
  // The raw setting is compared, so a relative one keeps its first resolved folder even if the
  // current folder changes later. A missing drive_c forces the whole preparation again.
  if (setting == cachedSetting && IsFolder(cachedHost + "/drive_c")) return cachedHost;
  std::error_code ec;  // a vanished current folder leaves a relative setting as it is
  std::filesystem::path absolute = std::filesystem::absolute(setting, ec);
  if (ec) absolute = setting;
  std::string host = StripTrailingSlashes(absolute.lexically_normal().string());
  // Must come before realpath, which fails on a path that does not exist.
  MakeFolders(host + "/drive_c");
  // Resolve links once, so a working folder read back from the host (always
  // resolved) is recognised as lying inside the prefix.
  if (char* real = ::realpath(host.c_str(), nullptr)) {
    host = real;
    std::free(real);
  }
  // The prefix decides which hives are read and which modules are loaded:
  // one another user owns or can write is not used at all.
  if (const std::optional<std::string> why = UntrustedReason(host)) RefusePrefix(host, *why);
  // Stored only after the check above, so a refused folder never enters the cache.
  cachedSetting = setting;
  cachedHost = host;
  return host;
}

// D:\a\b becomes prefix/drive_d/a/b.
std::string HostPath(std::string_view platformPath) {
  if (IsDriveText(platformPath)) {
    const std::string prefix = PrefixHostPath();
    const char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(platformPath[0])));
    std::string rest = Slashes(Cp1252ToUtf8(platformPath.substr(2)));
    std::string out = prefix + "/drive_" + drive;
    // There is no current folder per drive: D:x means drive_d/x, the same as D:\x.
    if (!rest.empty() && rest.front() != '/') out += '/';
    out += rest;
    return out;
  }
  // Only a backslash means the root of the current drive; a leading forward slash marks a host
  // path, which keeps its place below.
  if (!platformPath.empty() && platformPath.front() == '\\') {
    const std::string prefix = PrefixHostPath();
    return prefix + "/drive_" + CurrentDrive(prefix) + Slashes(Cp1252ToUtf8(platformPath));
  }
  return Slashes(Cp1252ToUtf8(platformPath));
}

std::string PlatformPath(std::string_view hostPath) {
  const std::string prefix = PrefixHostPath();
  const std::string base = prefix + "/drive_";
  std::string host(hostPath);
  if (host.size() > base.size() && host.compare(0, base.size(), base) == 0 &&
      std::isalpha(static_cast<unsigned char>(host[base.size()])) &&
      (host.size() == base.size() + 1 || host[base.size() + 1] == '/')) {
    std::string out(1, static_cast<char>(std::toupper(static_cast<unsigned char>(host[base.size()]))));
    out += ':';
    std::string rest = host.substr(base.size() + 1);
    while (rest.size() > 1 && rest.back() == '/') rest.pop_back();
    // A bare drive folder needs its root: /p/drive_c gives C:\, while /p/drive_c/a/ gives C:\a.
    if (rest.empty()) rest.push_back('/');
    for (auto& ch : rest)
      if (ch == '/') ch = '\\';
    return out + Utf8ToCp1252(rest);
  }
  // Outside the drive folders the slashes stay forward, so HostPath maps the result back without
  // adding the prefix.
  return Utf8ToCp1252(host);
}

std::string WindowsFolder() {
  auto root = RegGetString(RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "SystemRoot");
  std::string folder = root && !root->empty() ? *root : std::string("C:\\WINDOWS");
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  // A value made only of slashes is stripped to nothing and gets the default too.
  return folder.empty() ? std::string("C:\\WINDOWS") : folder;
}

std::string DriveOf(std::string_view platformPath) {
  if (!IsDriveText(platformPath)) return {};
  return {static_cast<char>(std::toupper(static_cast<unsigned char>(platformPath[0]))), ':'};
}

}  // namespace plat

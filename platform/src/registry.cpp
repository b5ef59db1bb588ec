#include "platform/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <mutex>
#include <set>

#include "hive.h"
#include "platform/host_file.h"
#include "platform/paths.h"
#include "platform/trust.h"

namespace plat {
namespace {

using detail::Hive;
using detail::HiveKey;

const char* RootName(RegRoot root) { return root == RegRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE"; }

// One warning per broken file version, not one per read.
void WarnUnparseable(const std::string& path, const std::string& error) {
  static std::mutex mutex;
  static std::set<std::string> warned;
  struct stat st {};
  std::string id = path;
  if (::stat(path.c_str(), &st) == 0) {
    for (auto part : {std::to_string(st.st_ino), std::to_string(st.st_mtim.tv_sec), std::to_string(st.st_mtim.tv_nsec),
                      std::to_string(st.st_size)}) {
      id += ':';
      id += part;
    }
  }
  std::lock_guard lock(mutex);
  if (!warned.insert(id).second) return;
  std::fprintf(stderr, "tallystrand: warning: registry hive %s cannot be read (%s); it is left unchanged\n",
               path.c_str(), error.c_str());
}

enum class ReadResult { Ok, Missing, Unparseable, IoError };

// Loads the hive file; a missing file is an empty hive.
ReadResult LoadHive(const std::string& path, Hive& hive) {
  // A hive names the modules programs load: one that another user owns or
  // can write is read as one that does not parse (nothing, never written).
  if (const std::optional<std::string> why = UntrustedReason(path)) {
    WarnUnparseable(path, *why);
    return ReadResult::Unparseable;
  }
  std::string text;
  int err = 0;
  if (!ReadWholeHostFile(path, text, &err)) return err == ENOENT ? ReadResult::Missing : ReadResult::IoError;
  std::string error;
  if (!hive.Parse(text, error)) {
    WarnUnparseable(path, error);
    return ReadResult::Unparseable;
  }
  return ReadResult::Ok;
}

// Holds flock on "<hive>.lock" for the lifetime of the object.
class HiveLock {
 public:
  // The lock sits on a file of its own because ReplaceHive renames a new file over the hive, and a
  // lock on the hive itself would stay with the replaced one. flock waits until other holders are
  // done, and since each object opens the file anew, threads of one process exclude each other
  // too. On failure Held() is false.
  explicit HiveLock(const std::string& hivePath) {
    fd_ = ::open((hivePath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~HiveLock() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the lock
  }
  HiveLock(const HiveLock&) = delete;
  HiveLock& operator=(const HiveLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Read-modify-write under the lock. `change` returns whether it changed
// anything; the hive is written only then. The result is change's result,
// or false when the hive could not be read or written.
bool ModifyHive(RegRoot root, const std::function<bool(Hive&)>& change) {
  const std::string path = RegHivePath(root);
  HiveLock lock(path);
  if (!lock.Held()) return false;
  Hive hive(RootName(root));
  const ReadResult r = LoadHive(path, hive);
  if (r != ReadResult::Ok && r != ReadResult::Missing) return false;
  if (!change(hive)) return false;
  return ReplaceWholeHostFile(path, hive.Serialize());
}

// Readers take no lock: every write replaces the file whole, so a reader
// sees the old or the new hive.
bool ReadHive(RegRoot root, Hive& hive) {
  const ReadResult r = LoadHive(RegHivePath(root), hive);
  return r == ReadResult::Ok || r == ReadResult::Missing;
}

}  // namespace

std::string RegHivePath(RegRoot root) {
  return PrefixHostPath() + (root == RegRoot::CurrentUser ? "/user.reg" : "/system.reg");
}

std::optional<RegValue> RegGetValue(RegRoot root, std::string_view key, std::string_view name) {
  Hive hive(RootName(root));
  if (!ReadHive(root, hive)) return std::nullopt;
  const HiveKey* k = hive.FindKey(key);
  if (k == nullptr) return std::nullopt;
  const detail::HiveEntry* e = Hive::FindValue(*k, name);
  if (e == nullptr) return std::nullopt;
  // The value is copied out, since e points into the local hive.
  return e->value;
}

std::optional<std::uint32_t> RegGetDword(RegRoot root, std::string_view key, std::string_view name) {
  auto v = RegGetValue(root, key, name);
  // A DWORD kept in its raw hex form has the wrong size: no number.
  if (!v || v->type != REG_DWORD || !v->text.empty()) return std::nullopt;
  return v->dword;
}

std::optional<std::string> RegGetString(RegRoot root, std::string_view key, std::string_view name) {
  auto v = RegGetValue(root, key, name);
  if (!v || v->type != REG_SZ) return std::nullopt;
  return v->text;
}

bool RegSetDword(RegRoot root, std::string_view key, std::string_view name, std::uint32_t value) {
  return ModifyHive(root, [&](Hive& hive) {
    // The text stays empty: RegGetDword takes a DWORD with text for one in raw form and returns
    // nothing.
    Hive::SetValue(hive.CreateKey(key), name, RegValue{REG_DWORD, {}, value});
    return true;
  });
}

bool RegSetString(RegRoot root, std::string_view key, std::string_view name, std::string_view value) {
  return ModifyHive(root, [&](Hive& hive) {
    Hive::SetValue(hive.CreateKey(key), name, RegValue{REG_SZ, std::string(value), 0});
    return true;
  });
}

bool RegCreateKey(RegRoot root, std::string_view key) {
  // An existing key needs neither the lock nor a rewrite of the file.
  if (RegKeyExists(root, key)) return true;
  return ModifyHive(root, [&](Hive& hive) {
    hive.CreateKey(key);
    return true;
  });
}

bool RegDeleteValue(RegRoot root, std::string_view key, std::string_view name) {
  return ModifyHive(root, [&](Hive& hive) {
    HiveKey* k = hive.FindKey(key);
    // A missing key or value gives false, so ModifyHive skips the write.
    return k != nullptr && Hive::DeleteValue(*k, name);
  });
}

bool RegDeleteKey(RegRoot root, std::string_view key) {
  if (Hive::NormalizeKey(key).empty()) return false;  // never the whole root
  return ModifyHive(root, [&](Hive& hive) { return hive.DeleteKeyTree(key); });
}

bool RegKeyExists(RegRoot root, std::string_view key) {
  Hive hive(RootName(root));
  return ReadHive(root, hive) && hive.KeyExists(key);
}

std::vector<std::string> RegSubkeys(RegRoot root, std::string_view key) {
  Hive hive(RootName(root));
  if (!ReadHive(root, hive)) return {};
  return hive.Subkeys(key);
}

std::vector<std::string> RegValueNames(RegRoot root, std::string_view key) {
  Hive hive(RootName(root));
  std::vector<std::string> names;
  // An unreadable hive and an absent key both give an empty list.
  if (!ReadHive(root, hive)) return names;
  if (const HiveKey* k = hive.FindKey(key))
    for (const auto& e : k->values) names.push_back(e.name);
  return names;
}

}  // namespace plat

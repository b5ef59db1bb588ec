// In-memory form of one REGEDIT4 hive file, and its parser and writer. The
// file I/O with locking lives in registry.cpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/registry.h"

namespace plat::detail {

struct HiveEntry {
  std::string name;  // "" is the default value, written "@"
  RegValue value;
};

struct HiveKey {
  std::string path;                                     // without root or surrounding backslashes, as first spelled
  std::vector<HiveEntry> values;                        // in hive order
  std::unordered_map<std::string, std::size_t> byName;  // folded name -> values
};

class Hive {
 public:
  explicit Hive(std::string rootName) : rootName_(std::move(rootName)) {}

  // Replaces the contents with the parsed text. On a syntax error returns
  // false with `error` naming the line, and leaves the hive empty.
  bool Parse(std::string_view text, std::string& error);
  std::string Serialize() const;

  const HiveKey* FindKey(std::string_view path) const;
  HiveKey* FindKey(std::string_view path) {
    return const_cast<HiveKey*>(static_cast<const Hive&>(*this).FindKey(path));
  }
  HiveKey& CreateKey(std::string_view path);
  // Removes the key and every key below it; true when one existed.
  bool DeleteKeyTree(std::string_view path);
  // True when the key stands in the hive or is the parent of one that does.
  bool KeyExists(std::string_view path) const;
  std::vector<std::string> Subkeys(std::string_view path) const;

  static const HiveEntry* FindValue(const HiveKey& key, std::string_view name);
  static void SetValue(HiveKey& key, std::string_view name, RegValue value);
  static bool DeleteValue(HiveKey& key, std::string_view name);

  static std::string NormalizeKey(std::string_view path);

 private:
  void Reindex();

  std::string rootName_;  // "HKEY_CURRENT_USER"
  std::vector<HiveKey> keys_;
  std::unordered_map<std::string, std::size_t> index_;  // folded path -> keys_
};

}  // namespace plat::detail

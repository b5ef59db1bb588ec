// A program's string table: texts by id, Windows-1252.  Both programs have
// their own (error_report.h); a missing id cannot be loaded, and callers
// fall back to a built-in text where one exists.
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ts {

class StringTable {
 public:
  StringTable() = default;
  StringTable(std::initializer_list<std::pair<const int, std::string>> entries) : texts_(entries) {}

  // The string, or nothing when the table has no such id.
  std::optional<std::string> Load(int id) const {
    const auto it = texts_.find(id);
    if (it == texts_.end()) return std::nullopt;
    return it->second;
  }
  // The string, or the built-in text when it cannot be loaded.
  std::string LoadOr(int id, std::string_view builtIn) const {
    auto text = Load(id);
    return text ? *std::move(text) : std::string(builtIn);
  }
  void Set(int id, std::string text) { texts_[id] = std::move(text); }
  void Remove(int id) { texts_.erase(id); }

  const std::map<int, std::string>& Entries() const { return texts_; }

 private:
  std::map<int, std::string> texts_;
};

}  // namespace ts

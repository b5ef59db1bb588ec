/*
 * Reads REGEDIT4 text into a list of keys with their values, edits it and writes it back. Parse
 * joins continued lines, then feeds them through CreateKey, SetValue and the delete methods, so a
 * later line overrides an earlier one. Keys and values stay in vectors that keep their order and
 * first spelling, while maps from case-folded names to positions make lookups ignore case. Those
 * maps must be rebuilt whenever an erase shifts positions. Pointers and references handed out last
 * only until the vector behind them changes.
 */
#include "hive.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/text.h"

namespace plat::detail {
namespace {

// A line's blanks: a CR left by a CR LF line end counts at its end only.
std::string_view TrimRight(std::string_view s) { return plat::TrimRight(s, "\r \t"); }
std::string_view TrimLeft(std::string_view s) { return plat::TrimLeft(s, " \t"); }

// Reads a quoted text with \\ and \" escapes starting at s[0] == '"'.
// Returns the position after the closing quote, or npos.
std::size_t ReadQuoted(std::string_view s, std::string& out) {
  out.clear();
  for (std::size_t i = 1; i < s.size(); ++i) {
    // The character after a backslash is taken as it is, whatever it is. A backslash at the very
    // end has nothing to escape and is kept, but the text then ends without a closing quote and
    // npos follows.
    if (s[i] == '\\' && i + 1 < s.size()) {
      out += s[++i];
    } else if (s[i] == '"') {
      return i + 1;
    } else {
      out += s[i];
    }
  }
  return std::string_view::npos;
}

// The reverse of ReadQuoted: a"b\c is written as "a\"b\\c".
void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

// Reads one or two hex digits per byte with commas between and blanks around them, so "1, ff"
// gives the bytes 01 and ff. Empty input is valid and gives no bytes; a comma at the end is
// accepted.
bool ParseHexBytes(std::string_view s, std::string& bytes) {
  bytes.clear();
  s = TrimLeft(TrimRight(s));
  if (s.empty()) return true;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    unsigned value = 0;
    auto [ptr, ec] = std::from_chars(s.data() + i, s.data() + s.size(), value, 16);
    const std::size_t used = static_cast<std::size_t>(ptr - (s.data() + i));
    // from_chars reads as many digits as it finds, so "123" uses three and is refused rather than
    // split.
    if (ec != std::errc() || used == 0 || used > 2) return false;
    bytes += static_cast<char>(value);
    i += used;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i == s.size()) break;
    if (s[i] != ',') return false;
    ++i;
  }
  return true;
}

std::string HexBytes(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ',';
    // A plain char may be negative, which would make the table index negative.
    const auto b = static_cast<unsigned char>(bytes[i]);
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Parses the data after '='. Returns false on a syntax error; sets `remove`
// for the import form "Name"=- .
bool ParseData(std::string_view data, RegValue& value, bool& remove) {
  // `value` is set only when a value was read; for "-" and on errors the caller's value stays as
  // it was.
  remove = false;
  data = TrimLeft(TrimRight(data));
  if (data == "-") {
    remove = true;
    return true;
  }
  if (!data.empty() && data.front() == '"') {
    std::string text;
    const std::size_t end = ReadQuoted(data, text);
    // Only blanks may follow the closing quote.
    if (end == std::string_view::npos || !TrimLeft(data.substr(end)).empty()) return false;
    value = RegValue{REG_SZ, std::move(text), 0};
    return true;
  }
  if (data.substr(0, 6) == "dword:") {
    std::string_view digits = data.substr(6);
    std::uint32_t dw = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), dw, 16);
    // Accepts one to eight hex digits up to the end of the data, so "dword:1f" is 31.
    if (ec != std::errc() || ptr != digits.data() + digits.size() || digits.empty() || digits.size() > 8) return false;
    value = RegValue{REG_DWORD, {}, dw};
    return true;
  }
  // "hex:" without a number is binary; "hex(7):" gives the type in hex between the brackets.
  std::uint32_t type = REG_BINARY;
  std::string_view hex;
  if (data.substr(0, 4) == "hex:") {
    hex = data.substr(4);
  } else if (data.substr(0, 4) == "hex(") {
    const std::size_t close = data.find("):");
    if (close == std::string_view::npos) return false;
    std::string_view t = data.substr(4, close - 4);
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), type, 16);
    if (ec != std::errc() || ptr != t.data() + t.size() || t.empty()) return false;
    hex = data.substr(close + 2);
  } else {
    return false;
  }
  std::string bytes;
  if (!ParseHexBytes(hex, bytes)) return false;
  // A text or number spelled out in hex is read as what it is, so a value
  // that had to be written that way reads back with its type.
  if (type == REG_SZ) {
    while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    // The closing NUL that Serialize adds to the hex form is taken off again, along with any
    // others at the end.
    value = RegValue{REG_SZ, std::move(bytes), 0};
  } else if (type == REG_DWORD && bytes.size() == 4) {
    std::uint32_t dw = 0;
    // The bytes are stored lowest first: 01,02,00,00 gives 0x201.
    for (int i = 3; i >= 0; --i) dw = (dw << 8) | static_cast<unsigned char>(bytes[i]);
    value = RegValue{REG_DWORD, {}, dw};
  } else {
    // Other types are kept as text ready to be written, prefix included, with the digits made
    // uniform: "hex(7):41, 0" is stored as "hex(7):41,00". A REG_DWORD that is not four bytes long
    // also ends up here.
    value = RegValue{type, std::string(data.substr(0, data.size() - hex.size())) + HexBytes(bytes), 0};
  }
  return true;
}

// A line break inside quotes would be cut apart by Parse, which splits lines before it looks at
// quotes.
bool NeedsHexForm(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\0'; });
}

}  // namespace

// "\A\B\" becomes "A\B". The spelling and the separators inside stay; folding is left to the
// lookups.
std::string Hive::NormalizeKey(std::string_view path) {
  while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return std::string(path);
}

void Hive::Reindex() {
  index_.clear();
  for (std::size_t i = 0; i < keys_.size(); ++i) index_[FoldCp1252(keys_[i].path)] = i;
}

// Works in two passes, first joining physical lines into logical ones, then reading those in
// order.
bool Hive::Parse(std::string_view text, std::string& error) {
  keys_.clear();
  index_.clear();
  // Logical lines: hex data may continue on the next line after a '\'.
  std::vector<std::pair<std::size_t, std::string>> lines;
  std::size_t lineNo = 0;
  // `<=` also takes in a last line without a line feed. Text ending in a line feed yields one
  // more, empty line, which is skipped later.
  for (std::size_t pos = 0; pos <= text.size();) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view raw = TrimRight(text.substr(pos, nl - pos));
    ++lineNo;
    // Only a line holding "=hex" is continued, so another line that happens to end in a backslash
    // does not swallow the next. The joined line keeps the number of its first part for error
    // messages.
    if (!lines.empty() && !lines.back().second.empty() && lines.back().second.back() == '\\' &&
        lines.back().second.find("=hex") != std::string::npos) {
      lines.back().second.pop_back();
      lines.back().second += TrimLeft(raw);
    } else {
      lines.emplace_back(lineNo, std::string(raw));
    }
    pos = nl + 1;
  }

  bool sawHeader = false;
  HiveKey* current = nullptr;
  bool skipping = false;  // inside a "[-key]" section
  for (auto& [no, line] : lines) {
    std::string_view l = TrimLeft(line);
    if (!sawHeader) {
      if (l.empty()) continue;
      // A UTF-8 byte order mark may stand before the header.
      if (l.substr(0, 3) == "\xEF\xBB\xBF") l.remove_prefix(3);
      if (l != "REGEDIT4") {
        error = "line " + std::to_string(no) + ": no REGEDIT4 header";
        keys_.clear();
        return false;
      }
      sawHeader = true;
      continue;
    }
    if (l.empty() || l.front() == ';') continue;
    if (l.front() == '[') {
      if (l.back() != ']') {
        error = "line " + std::to_string(no) + ": unterminated key";
        keys_.clear();
        return false;
      }
      std::string_view name = l.substr(1, l.size() - 2);
      const bool remove = !name.empty() && name.front() == '-';
      if (remove) name.remove_prefix(1);
      const std::size_t slash = name.find('\\');
      std::string_view root = name.substr(0, slash);
      if (!EqualCp1252NoCase(root, rootName_)) {
        error = "line " + std::to_string(no) + ": key outside " + rootName_;
        keys_.clear();
        return false;
      }
      // A section naming only the root has the empty path; "[HKEY_CURRENT_USER\A]" has the path
      // "A".
      const std::string path = slash == std::string_view::npos ? std::string() : NormalizeKey(name.substr(slash));
      if (remove) {
        DeleteKeyTree(path);
        // The deletion moves or destroys elements of keys_, so the old pointer must not be used
        // again.
        current = nullptr;
        skipping = true;
      } else {
        // Points into keys_, which CreateKey may move. That is harmless here because the next
        // section line sets `current` again before any value uses it.
        current = &CreateKey(path);
        skipping = false;
      }
      continue;
    }
    std::string valueName;
    std::size_t eq = 0;
    if (l.front() == '@') {
      // "@" is the default value, stored under the empty name.
      eq = 1;
    } else if (l.front() == '"') {
      eq = ReadQuoted(l, valueName);
      if (eq == std::string_view::npos) {
        error = "line " + std::to_string(no) + ": unterminated name";
        keys_.clear();
        return false;
      }
    } else {
      error = "line " + std::to_string(no) + ": not a key or value";
      keys_.clear();
      return false;
    }
    std::string_view rest = TrimLeft(l.substr(eq));
    RegValue value;
    bool removeValue = false;
    if (rest.empty() || rest.front() != '=' || !ParseData(rest.substr(1), value, removeValue)) {
      error = "line " + std::to_string(no) + ": bad value";
      keys_.clear();
      return false;
    }
    // Comes after the parsing, so a syntax error in a removed section still fails the whole text.
    if (skipping) continue;
    if (current == nullptr) {
      error = "line " + std::to_string(no) + ": value before any key";
      keys_.clear();
      return false;
    }
    if (removeValue) {
      DeleteValue(*current, valueName);
    } else {
      SetValue(*current, valueName, std::move(value));
    }
  }
  if (!sawHeader && !TrimLeft(TrimRight(text)).empty()) {
    error = "no REGEDIT4 header";
    return false;
  }
  return true;
}

// Writes keys and values in stored order with CR LF line ends and a blank line before each
// section. Only the keys in the list get a section; parents known just from a longer path do not.
std::string Hive::Serialize() const {
  std::string out = "REGEDIT4\r\n";
  for (const HiveKey& key : keys_) {
    out += "\r\n[";
    out += rootName_;
    if (!key.path.empty()) {
      out += '\\';
      out += key.path;
    }
    out += "]\r\n";
    for (const HiveEntry& e : key.values) {
      if (e.name.empty()) {
        out += '@';
      } else {
        AppendQuoted(out, e.name);
      }
      out += '=';
      const RegValue& v = e.value;
      // A REG_DWORD with text is one ParseData kept in its hex form; it goes out through the last
      // branch.
      if (v.type == REG_DWORD && v.text.empty()) {
        char buf[9];
        static const char digits[] = "0123456789abcdef";
        // Takes the highest four bits first, shifting by 28 down to 0, so 31 becomes "0000001f".
        for (int i = 0; i < 8; ++i) buf[i] = digits[(v.dword >> (28 - 4 * i)) & 15];
        buf[8] = '\0';
        out += "dword:";
        out += buf;
      } else if (v.type == REG_SZ) {
        if (NeedsHexForm(v.text)) {
          // The text "a", line feed, "b" becomes hex(1):61,0a,62,00.
          out += "hex(1):" + HexBytes(v.text + std::string(1, '\0'));
        } else {
          AppendQuoted(out, v.text);
        }
      } else {
        // Already holds the prefix and the bytes, as ParseData built it.
        out += v.text;
      }
      out += "\r\n";
    }
  }
  return out;
}

const HiveKey* Hive::FindKey(std::string_view path) const {
  auto it = index_.find(FoldCp1252(NormalizeKey(path)));
  return it == index_.end() ? nullptr : &keys_[it->second];
}

// Returns the existing key, with its first spelling, or appends a new one. Missing parents are not
// added; KeyExists and Subkeys infer them from the longer paths. The reference lasts until the
// next key is added or removed.
HiveKey& Hive::CreateKey(std::string_view path) {
  const std::string norm = NormalizeKey(path);
  const std::string folded = FoldCp1252(norm);
  if (auto it = index_.find(folded); it != index_.end()) return keys_[it->second];
  keys_.push_back(HiveKey{norm, {}, {}});
  index_[folded] = keys_.size() - 1;
  return keys_.back();
}

bool Hive::DeleteKeyTree(std::string_view path) {
  const std::string folded = FoldCp1252(NormalizeKey(path));
  // With the separator at its end, deleting "A" takes "A\B" but leaves "AB". An empty path removes
  // every key.
  const std::string below = folded + "\\";
  const auto before = keys_.size();
  std::erase_if(keys_, [&](const HiveKey& k) {
    const std::string f = FoldCp1252(k.path);
    return f == folded || folded.empty() || f.compare(0, below.size(), below) == 0;
  });
  const bool removed = keys_.size() != before;
  Reindex();
  return removed;
}

// The index answers for a listed key; the scan is needed for a parent that has no entry of its
// own. The empty path exists as soon as the hive holds any key.
bool Hive::KeyExists(std::string_view path) const {
  const std::string folded = FoldCp1252(NormalizeKey(path));
  if (index_.count(folded)) return true;
  const std::string below = folded + "\\";
  return std::any_of(keys_.begin(), keys_.end(), [&](const HiveKey& k) {
    return folded.empty() || FoldCp1252(k.path).compare(0, below.size(), below) == 0;
  });
}

// Cuts out the one path part below `path`: with the keys "A\B\C" and "A\D", asking for "A" gives
// "B" and "D". Names differing only in case are returned once, in the spelling met first.
std::vector<std::string> Hive::Subkeys(std::string_view path) const {
  const std::string norm = NormalizeKey(path);
  const std::string below = norm.empty() ? std::string() : FoldCp1252(norm) + "\\";
  std::vector<std::string> names;
  std::vector<std::string> folded;
  for (const HiveKey& k : keys_) {
    if (k.path.empty()) continue;
    const std::string f = FoldCp1252(k.path);
    if (f.compare(0, below.size(), below) != 0 || f.size() == below.size()) continue;
    // The length measured on the folded path is used as a position in the unfolded one, so folding
    // must not change the length.
    const std::size_t end = k.path.find('\\', below.size());
    std::string child = k.path.substr(below.size(), end == std::string::npos ? std::string::npos : end - below.size());
    const std::string fc = FoldCp1252(child);
    if (std::find(folded.begin(), folded.end(), fc) != folded.end()) continue;
    folded.push_back(fc);
    names.push_back(std::move(child));
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return FoldCp1252(a) < FoldCp1252(b); });
  return names;
}

const HiveEntry* Hive::FindValue(const HiveKey& key, std::string_view name) {
  auto it = key.byName.find(FoldCp1252(name));
  return it == key.byName.end() ? nullptr : &key.values[it->second];
}

// An existing value keeps its place and the spelling of its name; only the data changes.
void Hive::SetValue(HiveKey& key, std::string_view name, RegValue value) {
  const std::string folded = FoldCp1252(name);
  if (auto it = key.byName.find(folded); it != key.byName.end()) {
    key.values[it->second].value = std::move(value);
    return;
  }
  key.values.push_back(HiveEntry{std::string(name), std::move(value)});
  key.byName.emplace(folded, key.values.size() - 1);
}

bool Hive::DeleteValue(HiveKey& key, std::string_view name) {
  auto it = key.byName.find(FoldCp1252(name));
  if (it == key.byName.end()) return false;
  key.values.erase(key.values.begin() + static_cast<std::ptrdiff_t>(it->second));
  // The values after the erased one have moved down by one, so the positions are built anew.
  key.byName.clear();
  for (std::size_t i = 0; i < key.values.size(); ++i) key.byName.emplace(FoldCp1252(key.values[i].name), i);
  return true;
}

}  // namespace plat::detail

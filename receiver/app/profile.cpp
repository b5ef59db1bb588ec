#include "receiver/app/profile.h"

#include <cerrno>
#include <optional>
#include <vector>

#include "platform/host_file.h"
#include "platform/text.h"

namespace rcvr {
namespace {

// Section and key names compare as the profile functions do: ASCII letters
// without regard to case.
using plat::EqualAsciiNoCase;
using plat::SplitLines;

std::string_view Trim(std::string_view s) { return plat::Trim(s, " \t\r"); }

// "[name]" gives name; anything else nullopt.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return std::nullopt;
  std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  // Text after the bracket is ignored and inner blanks are dropped, so "[ Scripts ] x" gives
  // "Scripts".
  return Trim(line.substr(1, close - 1));
}

// The key of a "key=value" line; nullopt for comments and other lines.
std::optional<std::string_view> KeyName(std::string_view line) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';') return std::nullopt;
  // The first "=" ends the key, so a value may itself hold "=": "a=b=c" has the key "a" and the
  // value "b=c".
  std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(0, eq));
}

std::optional<std::string> Lookup(const std::string& path, std::string_view section, std::string_view key) {
  std::optional<std::string> bytes = plat::ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  bool inSection = false;
  for (const std::string& line : SplitLines(*bytes)) {
    if (auto name = SectionName(line)) {
      inSection = EqualAsciiNoCase(*name, section);
      continue;
    }
    if (!inSection) continue;
    auto k = KeyName(line);
    if (!k || !EqualAsciiNoCase(*k, key)) continue;
    std::string_view value = Trim(std::string_view(line).substr(line.find('=') + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return std::nullopt;
}

}  // namespace

std::string ProfileFile::GetString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) const {
  std::optional<std::string> value = Lookup(path_, section, key);
  return value ? *value : std::string(defaultValue);
}

std::int32_t ProfileFile::GetInt(std::string_view section, std::string_view key, std::int32_t defaultValue) const {
  std::optional<std::string> value = Lookup(path_, section, key);
  if (!value) return defaultValue;
  std::size_t i = 0;
  bool negative = false;
  if (i < value->size() && ((*value)[i] == '-' || (*value)[i] == '+')) {
    negative = (*value)[i] == '-';
    ++i;
  }
  std::uint32_t number = 0;  // wraps like the platform's own conversion
  for (; i < value->size() && (*value)[i] >= '0' && (*value)[i] <= '9'; ++i)
    number = number * 10u + static_cast<std::uint32_t>((*value)[i] - '0');
  if (negative) number = 0u - number;
  return static_cast<std::int32_t>(number);
}

bool ProfileFile::WriteString(std::string_view section, std::string_view key, std::string_view value) const {
  // A line break would end the line early and turn the rest into lines of
  // their own (a host file name may hold one), so such a value is refused.
  for (std::string_view text : {section, key, value})
    if (text.find_first_of("\r\n") != std::string_view::npos) return false;
  // A missing profile starts empty; one that cannot be read is not
  // rewritten from nothing, which would lose every other setting.
  std::vector<std::string> lines;
  std::string bytes;
  int err = 0;
  if (plat::ReadWholeFile(path_, bytes, &err))
    lines = SplitLines(bytes);
  else if (err != ENOENT)
    return false;

  std::string newLine = std::string(key) + "=" + std::string(value);
  std::optional<std::size_t> sectionAt;  // line index of the section header
  std::size_t insertAt = lines.size();   // after the section's last key line
  bool done = false;
  for (std::size_t i = 0; i < lines.size() && !done; ++i) {
    if (auto name = SectionName(lines[i])) {
      if (sectionAt) break;  // the next section: our section ended
      if (EqualAsciiNoCase(*name, section)) {
        sectionAt = i;
        insertAt = i + 1;
      }
      continue;
    }
    if (!sectionAt) continue;
    if (!Trim(lines[i]).empty()) insertAt = i + 1;
    auto k = KeyName(lines[i]);
    if (k && EqualAsciiNoCase(*k, key)) {
      lines[i] = newLine;
      done = true;
    }
  }
  if (!done) {
    if (sectionAt) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), newLine);
    } else {
      lines.push_back("[" + std::string(section) + "]");
      lines.push_back(newLine);
    }
  }

  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return plat::ReplaceWholeFile(path_, text);
}

bool ProfileFile::WriteInt(std::string_view section, std::string_view key, std::int32_t value) const {
  return WriteString(section, key, std::to_string(value));
}

}  // namespace rcvr

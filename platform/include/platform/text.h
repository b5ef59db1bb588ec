// Small text helpers every part shares: the two meanings of "without
// regard to case", trimming and splitting into lines.
//
// Case, chosen by what is compared:
//  - Ascii: the letters A to Z only. For the system's own words: option
//    names and values, profile keys, number format codes, file extensions,
//    the category names a script knows. Bytes above 127 compare as they are,
//    whatever the C library's locale (std::tolower would follow it).
//  - Cp1252: also the accented capitals of Windows-1252 and its four extra
//    pairs. For names a person gives that the platform matches without
//    regard to case: registry keys and values, file names in a search.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

inline std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

constexpr bool EqualAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

constexpr unsigned char FoldCp1252(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  // Latin-1 capitals (not the multiplication sign) and the four extra
  // Windows-1252 pairs: S/s caron, OE/oe, Z/z caron, Y/y diaeresis.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 16);
  if (c == 0x9F) return 0xFF;
  return c;
}

inline std::string FoldCp1252(std::string_view s) {
  std::string out(s);
  for (auto& ch : out) ch = static_cast<char>(FoldCp1252(static_cast<unsigned char>(ch)));
  return out;
}

constexpr bool EqualCp1252NoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldCp1252(static_cast<unsigned char>(a[i])) != FoldCp1252(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// `s` without the characters of `blanks` at its start, its end or both.
constexpr std::string_view TrimLeft(std::string_view s, std::string_view blanks = " ") {
  const std::size_t first = s.find_first_not_of(blanks);
  return first == std::string_view::npos ? std::string_view() : s.substr(first);
}

constexpr std::string_view TrimRight(std::string_view s, std::string_view blanks = " ") {
  const std::size_t last = s.find_last_not_of(blanks);
  return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

constexpr std::string_view Trim(std::string_view s, std::string_view blanks = " ") {
  return TrimRight(TrimLeft(s, blanks), blanks);
}

// The lines of a text, split at CR LF, CR or LF; a last line without its
// line end counts, an empty one after the last line end does not.
inline std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

}  // namespace plat

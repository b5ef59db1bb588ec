// Case folding of Windows-1252 bytes, for names that compare without regard
// to case (registry names, file search patterns).
#pragma once

#include <string>
#include <string_view>

namespace plat::detail {

constexpr unsigned char FoldByte(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  // Latin-1 capitals (not the multiplication sign) and the four extra
  // Windows-1252 pairs: S/s caron, OE/oe, Z/z caron, Y/y diaeresis.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 16);
  if (c == 0x9F) return 0xFF;
  return c;
}

inline std::string Fold(std::string_view s) {
  std::string out(s);
  for (auto& ch : out) ch = static_cast<char>(FoldByte(static_cast<unsigned char>(ch)));
  return out;
}

inline bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldByte(static_cast<unsigned char>(a[i])) != FoldByte(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace plat::detail

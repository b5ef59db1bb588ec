// Text conversion at the host boundary. Inside the system every text is a
// Windows-1252 byte string; file names, arguments, the environment and the
// toolkit speak UTF-8 or wide characters.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// Every byte maps; the five bytes Windows-1252 leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) pass through as the C1 control of the same value.
std::string Cp1252ToUtf8(std::string_view text);

// A character with no Windows-1252 byte, or a malformed UTF-8 sequence,
// becomes '?'.
std::string Utf8ToCp1252(std::string_view text);

// Wide forms, for wxString and other toolkit calls.
std::wstring Cp1252ToWide(std::string_view text);
std::string WideToCp1252(std::wstring_view text);

}  // namespace plat

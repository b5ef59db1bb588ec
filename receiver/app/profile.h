// The receiver's profile: a Windows initialisation file of "[section]" and
// "key=value" lines, read and written the way the platform's private profile
// functions do it:
//   - section and key names compare without regard to case;
//   - blanks around names and values are dropped, and a value enclosed in one
//     pair of double quotes loses them when read;
//   - an integer is the leading decimal number of the value (0 when there is
//     none); a missing key or an unreadable file gives the caller's default;
//   - a write replaces the key's line in place, or appends the key at the end
//     of its section, or appends the section at the end of the file; every
//     other line stays as it was. Lines end with CR LF.
// The file is replaced atomically (a temporary file renamed over it), so a
// crash never leaves half a profile.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rcvr {

class ProfileFile {
 public:
  explicit ProfileFile(std::string platformPath) : path_(std::move(platformPath)) {}

  const std::string& Path() const { return path_; }

  std::string GetString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
  std::int32_t GetInt(std::string_view section, std::string_view key, std::int32_t defaultValue) const;

  // False when the file cannot be written, or a name or the value holds a
  // line break (nothing is written then); callers may ignore that.
  bool WriteString(std::string_view section, std::string_view key, std::string_view value) const;
  bool WriteInt(std::string_view section, std::string_view key, std::int32_t value) const;

 private:
  std::string path_;
};

}  // namespace rcvr

// The registry: two hives kept as REGEDIT4 text files in the prefix,
// <prefix>/user.reg (HKEY_CURRENT_USER) and <prefix>/system.reg
// (HKEY_LOCAL_MACHINE).
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\SOFTWARE\Brightfold\Tallystrand]
//   "LaunchReceiver"=dword:00000001
//   "Name"="text with \\ and \" escaped"
//   @="the key's default value"
//
// Key and value names compare without regard to case; a key may stand in
// several sections, which merge, a later line winning. Lines of other types
// ("hex:...", "hex(2):...") are kept as read. Every write is a
// read-modify-write under flock on "<hive>.lock", replacing the hive
// atomically (temporary file, fsync, rename). A hive that cannot be parsed is
// never overwritten: reads see nothing in it, writes fail, and a warning goes
// to standard error.
//
// Keys are written without the root ("SOFTWARE\Brightfold\Tallystrand"); the
// default value has the empty name "". All texts are Windows-1252; the hive
// file holds them as they are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class RegRoot { CurrentUser, LocalMachine };

constexpr std::uint32_t REG_NONE = 0;
constexpr std::uint32_t REG_SZ = 1;
constexpr std::uint32_t REG_EXPAND_SZ = 2;
constexpr std::uint32_t REG_BINARY = 3;
constexpr std::uint32_t REG_DWORD = 4;
constexpr std::uint32_t REG_DWORD_BIG_ENDIAN = 5;
constexpr std::uint32_t REG_LINK = 6;
constexpr std::uint32_t REG_MULTI_SZ = 7;
constexpr std::uint32_t REG_QWORD = 11;

struct RegValue {
  std::uint32_t type = REG_NONE;
  // REG_SZ: the text. Other types, and a REG_DWORD whose hex data is not
  // four bytes: the data as it stands after '=' in the hive ("hex(2):41,00").
  std::string text;
  std::uint32_t dword = 0;  // REG_DWORD only
};

std::optional<RegValue> RegGetValue(RegRoot root, std::string_view key, std::string_view name);
// Only a REG_DWORD value; a REG_SZ "1" is missing here.
std::optional<std::uint32_t> RegGetDword(RegRoot root, std::string_view key, std::string_view name);
// Only a REG_SZ value.
std::optional<std::string> RegGetString(RegRoot root, std::string_view key, std::string_view name);

// Setters create the key (and its parents) when missing.
bool RegSetDword(RegRoot root, std::string_view key, std::string_view name, std::uint32_t value);
bool RegSetString(RegRoot root, std::string_view key, std::string_view name, std::string_view value);
bool RegCreateKey(RegRoot root, std::string_view key);
// True when the value existed and was removed.
bool RegDeleteValue(RegRoot root, std::string_view key, std::string_view name);
// Removes the key with its values and every subkey; true when it existed.
bool RegDeleteKey(RegRoot root, std::string_view key);

bool RegKeyExists(RegRoot root, std::string_view key);
// Names of the direct subkeys, as first spelled in the hive, sorted without
// regard to case.
std::vector<std::string> RegSubkeys(RegRoot root, std::string_view key);
// Names of the key's values, in hive order.
std::vector<std::string> RegValueNames(RegRoot root, std::string_view key);

// Host path of a hive file, for tests and tools.
std::string RegHivePath(RegRoot root);

}  // namespace plat

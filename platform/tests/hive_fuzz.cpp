// Any text either fails to parse or parses to a hive whose written form
// reads back to the same written form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  plat::detail::Hive hive("HKEY_CURRENT_USER");
  std::string error;
  // Most random inputs lack the header; give half of them one.
  const std::string input = (size % 2) ? "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n" + text : text;
  if (!hive.Parse(input, error)) return 0;
  const std::string once = hive.Serialize();
  plat::detail::Hive again("HKEY_CURRENT_USER");
  if (!again.Parse(once, error) || again.Serialize() != once) std::abort();
  return 0;
}

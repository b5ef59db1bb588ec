// Any text either fails to parse or gives a real date that, written in the
// short date and time format, parses back to the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/regional.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  plat::RegionalSettings settings;
  if (size > 0 && data[0] % 3 == 1) settings.shortDate = "dd.MM.yyyy";
  if (size > 0 && data[0] % 3 == 2) settings.shortDate = "yyyy-MM-dd";
  std::tm t{};
  if (!plat::ParseDate(text, settings, t)) return 0;
  settings.shortDate = "yyyy-MM-dd";  // four-digit years read back exactly
  settings.timeFormat = "HH:mm:ss";
  const std::string again = plat::FormatShortDate(t, settings) + " " + plat::FormatTimeOfDay(t, settings);
  std::tm back{};
  if (!plat::ParseDate(again, settings, back) || back.tm_year != t.tm_year || back.tm_mon != t.tm_mon ||
      back.tm_mday != t.tm_mday || back.tm_hour != t.tm_hour || back.tm_min != t.tm_min || back.tm_sec != t.tm_sec)
    std::abort();
  return 0;
}

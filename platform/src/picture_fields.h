// Where the day, month and year fields of a date picture stand, so that the
// date order comes from the picture alone, for writing and reading alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat::detail {

struct PictureFields {
  // Offsets of the first d or dd (not a day name), M run and y run outside
  // quoted text; npos when the picture has none.
  std::size_t day = std::string::npos;
  std::size_t month = std::string::npos;
  std::size_t year = std::string::npos;
};

inline PictureFields FindPictureFields(std::string_view picture) {
  PictureFields f;
  char quote = 0;
  for (std::size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    if (quote) {
      if (c == quote) quote = 0;
      ++i;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      ++i;
      continue;
    }
    std::size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    if (c == 'd' && run <= 2 && f.day == std::string::npos) f.day = i;
    if (c == 'M' && f.month == std::string::npos) f.month = i;
    if (c == 'y' && f.year == std::string::npos) f.year = i;
    i += run;
  }
  return f;
}

}  // namespace plat::detail

// Any bytes through the report file's item reader and its number
// conversions. The reader must end (every item but a last empty one takes
// at least one byte), hand out only texts of the input that hold no
// separator of their kind, and a number read as fixed point must read back
// the same from its own four-place text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "scripts/common/item_reader.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

std::string FourPlaces(std::int64_t fixed4) {
  const bool negative = fixed4 < 0;
  // The magnitude as unsigned, so that the smallest value has one too.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(fixed4) : static_cast<std::uint64_t>(fixed4);
  char text[48];
  std::snprintf(text, sizeof text, "%s%llu.%04llu", negative ? "-" : "",
                static_cast<unsigned long long>(magnitude / 10000), static_cast<unsigned long long>(magnitude % 10000));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace script;
  const std::string input(reinterpret_cast<const char*>(data), size);
  ItemReader reader(input);
  std::size_t steps = 0;
  for (;; ++steps) {
    Check(steps <= size + 1, "the reader ends");
    // Now and then skip the rest of a line, as the reader's callers do.
    if (size > 0 && data[steps % size] == 'L') {
      if (!reader.SkipLine()) break;
      continue;
    }
    const std::optional<Item> item = reader.Next();
    if (!item) break;
    const std::string& t = item->text;
    Check(t.empty() || input.find(t) != std::string::npos, "an item is a text of the input");
    switch (item->kind) {
      case ItemKind::Empty:
        Check(t.empty(), "an empty item has no text");
        break;
      case ItemKind::Quoted:
        Check(t.find('"') == std::string::npos, "a quoted text ends at its quote");
        break;
      case ItemKind::Date:
        Check(t.find('#') == std::string::npos, "a date text ends at its mark");
        break;
      case ItemKind::Bare:
        Check(!t.empty() && t.find_first_of(",\r\n") == std::string::npos, "a bare item holds no separator");
        Check(t.back() != ' ' && t.back() != '\t', "a bare item has no trailing blanks");
        break;
    }
    if (const std::optional<std::int64_t> fixed = ParseFixed4(t)) {
      Check(ParseFixed4(FourPlaces(*fixed)) == fixed, "a fixed-point number reads back from its own text");
      Check(std::isfinite(RoundCentsHalfUp(*fixed)), "cents of a fixed-point number");
    }
  }
  return 0;
}

// Any bytes as an options file: reading must not crash, and what it leaves
// must be what the rules allow: UseExpenses and UseWhichCurrency one of
// their two values or unset, the day number 1 to 7, and cells only in slots
// that have a key.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/testing/fuzz_prefix.h"
#include "scripts/common/options.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

bool OneOf(const std::optional<std::string>& v, const char* a, const char* b) { return !v || *v == a || *v == b; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plat::test::QuietFuzzPrefix();  // the syntax and value messages go nowhere
  using namespace script;
  ResetScriptState();
  InitHeaderKeys();
  std::string text(reinterpret_cast<const char*>(data), size);
  // Random bytes seldom start with a name; give some inputs one.
  static const char* const kNames[] = {"UseExpenses", "UseExpenseType", "FirstDayOfWeek",          "UseWhichCurrency",
                                       "City",        "CityLabel",      "MileageReimbursementRate"};
  if (size > 0 && data[0] % 2) text = std::string(kNames[data[0] % 7]) + text;
  ReadOptionsText(text);
  Check(OneOf(gState.UseExpenses, "ALL", "SELECTED"), "UseExpenses");
  Check(OneOf(gState.UseWhichCurrency, "HOME", "FOREIGN"), "UseWhichCurrency");
  Check(!gState.FirstDayOfWeek || (*gState.FirstDayOfWeek >= 1 && *gState.FirstDayOfWeek <= 7), "day number");
  for (int slot = 0; slot < kHeaderSlots; ++slot) {
    if (gState.HeaderCells[static_cast<std::size_t>(slot)]) {
      Check(gState.HeaderKeys[static_cast<std::size_t>(slot)].has_value(), "a cell only for a keyed slot");
      Check(!gState.HeaderCells[static_cast<std::size_t>(slot)]->empty(), "no empty cell");
    }
  }
  return 0;
}

// Error report: composing the box text from a code and a Sync Manager result.
#include "transfer/error_report.h"

#include <cstdio>

#include "platform/message_box.h"

namespace ts {

std::optional<int> SyncResultStringId(std::int32_t syncResult) {
  if ((syncResult >= 0x4001 && syncResult <= 0x4007) || (syncResult >= 0x4009 && syncResult <= 0x4019))
    return 600 + (syncResult - 0x4000);
  switch (syncResult) {
    case 0x10004403:
      return 651;
    case 0x10004405:
      return 652;
    case 0x10006410:
      return 653;
    case 0x10004411:
      return 654;
    default:
      return std::nullopt;
  }
}

std::optional<std::string> MainErrorText(std::int16_t code, const StringTable& table) {
  // Ranges of fifty from 100 up to 350; a code on the border of two ranges
  // belongs to the higher one, and a range's base code has no text.
  if (code < 100 || code > 350) return std::nullopt;
  const int base = code == 350 ? 300 : 100 + (code - 100) / 50 * 50;
  if (code == base) return std::nullopt;
  return table.LoadOr(code, MainTextNotLoaded);
}

std::optional<std::string> ComposeErrorText(std::int16_t code, std::int32_t syncResult, const StringTable& table) {
  if (code == 0 && syncResult == 0) return std::nullopt;
  std::string text = MainErrorText(code, table).value_or("");
  text += "  ";
  if (syncResult != 0) {
    const std::optional<int> id = SyncResultStringId(syncResult);
    const std::optional<std::string> syncString = id ? table.Load(*id) : std::nullopt;
    if (syncString) {
      // room for the text, the fixed words and a signed 32-bit number
      std::string sync(syncString->size() + 48, '\0');
      const int size =
          std::snprintf(sync.data(), sync.size(), SyncTextFormat, syncString->c_str(), static_cast<int>(syncResult));
      sync.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
      text += sync;
    } else {
      text += SyncTextNotLoaded;
    }
  }
  return text;
}

void ReportError(std::int16_t code, std::int32_t syncResult, const StringTable& table) {
  const std::optional<std::string> text = ComposeErrorText(code, syncResult, table);
  if (text) plat::ShowMessageBox(nullptr, *text, plat::kDefaultErrorCaption, plat::MbIcon::Information);
}

}  // namespace ts

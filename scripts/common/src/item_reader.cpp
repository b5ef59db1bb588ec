/*
 * Splits report text into items at commas and line ends, and converts decimal numbers to and from
 * four-place fixed point. The reader's state is pos_ and afterComma_, which records that the
 * separator consumed last was a comma and an item is therefore still due. Next moves both;
 * HasItems looks ahead and puts both back. The number functions work in integers, 128 bits wide
 * where needed, so that ties are decided exactly.
 */
#include "scripts/common/item_reader.h"

#include <cmath>

#include "platform/regional.h"

namespace script {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
}  // namespace

void ItemReader::SkipBlanks() {
  while (pos_ < data_.size() && IsBlank(data_[pos_])) ++pos_;
}

// Returns true only for a comma. A carriage return with its line feed counts as one separator, so
// a CRLF does not produce an extra empty item.
bool ItemReader::ConsumeSeparator() {
  if (pos_ >= data_.size()) return false;
  if (data_[pos_] == ',') {
    ++pos_;
    return true;
  }
  if (data_[pos_] == '\r') {
    ++pos_;
    if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
  } else if (data_[pos_] == '\n') {
    ++pos_;
  }
  return false;
}

void ItemReader::SkipToSeparator() {
  while (pos_ < data_.size() && data_[pos_] != ',' && !IsLineEnd(data_[pos_])) ++pos_;
}

std::optional<Item> ItemReader::Next() {
  SkipBlanks();
  if (AtEnd()) {
    // A comma at the very end still owes one empty item: "a," gives a, then an empty item, then
    // nothing.
    if (!afterComma_) return std::nullopt;
    afterComma_ = false;
    return Item{};
  }
  Item item;
  const char c = data_[pos_];
  if (c == '"' || c == '#') {
    item.kind = c == '"' ? ItemKind::Quoted : ItemKind::Date;
    // Commas and line ends inside the marks belong to the text. Without a closing mark the item
    // runs to the end of the data; whatever stands between the closing mark and the next separator
    // is dropped.
    const auto close = data_.find(c, pos_ + 1);
    const auto end = close == std::string::npos ? data_.size() : close;
    item.text = data_.substr(pos_ + 1, end - pos_ - 1);
    pos_ = close == std::string::npos ? end : end + 1;
    SkipToSeparator();
  } else if (c != ',' && !IsLineEnd(c)) {
    const auto start = pos_;
    SkipToSeparator();
    auto end = pos_;
    while (end > start && IsBlank(data_[end - 1])) --end;
    item.kind = ItemKind::Bare;
    item.text = data_.substr(start, end - start);
  }
  afterComma_ = ConsumeSeparator();
  return item;
}

bool ItemReader::HasItems(std::size_t count) {
  const std::size_t pos = pos_;
  const bool afterComma = afterComma_;
  std::size_t found = 0;
  while (found < count && Next()) ++found;
  pos_ = pos;
  afterComma_ = afterComma;
  return found == count;
}

bool ItemReader::SkipLine() {
  // A comma consumed earlier must not leave an empty item due once its line has been skipped.
  afterComma_ = false;
  if (AtEnd()) return false;
  while (pos_ < data_.size() && !IsLineEnd(data_[pos_])) ++pos_;
  ConsumeSeparator();
  return true;
}

// Rounds to units of 1/10000, ties to even, and returns nothing for a non-finite or too large
// value. Scaling the integer mantissa avoids the rounding error of value * 10000 in double. For
// 0.03125 the scaled value is 312.5 units: whole is 312, rest equals half, and the even 312 stays;
// 0.09375 gives 937.5 and goes to 938.
std::optional<std::int64_t> RoundToFixed4(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  if (value == 0) return 0;
  // value = mantissa * 2^exponent exactly, with a 53-bit integer mantissa.
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &exponent);
  const auto mantissa = static_cast<std::int64_t>(std::ldexp(fraction, 53));
  exponent -= 53;
  const __int128 scaled = static_cast<__int128>(mantissa) * 10000;  // < 2^67
  unsigned __int128 magnitude;
  if (exponent >= 0) {
    if (exponent > 62) return std::nullopt;
    const __int128 limit = static_cast<__int128>(INT64_MAX) >> exponent;
    if (scaled > limit) return std::nullopt;
    magnitude = static_cast<unsigned __int128>(scaled) << exponent;
  } else {
    const int shift = -exponent;
    if (shift >= 100) {
      magnitude = 0;  // far below half a unit
    } else {
      const unsigned __int128 whole = static_cast<unsigned __int128>(scaled) >> shift;
      const unsigned __int128 rest = static_cast<unsigned __int128>(scaled) - (whole << shift);
      const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
      magnitude = whole;
      if (rest > half || (rest == half && (whole & 1))) ++magnitude;
    }
    if (magnitude > static_cast<unsigned __int128>(INT64_MAX)) return std::nullopt;
  }
  const auto result = static_cast<std::int64_t>(magnitude);
  return value < 0 ? -result : result;
}

// Reads the digits directly, so a decimal tie is seen as written: "1.00005" stays at 10000 units,
// while "1.00015" goes from 10001 to 10002. At least one digit is required.
std::optional<std::int64_t> ParseFixed4(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  __int128 units = 0;  // value x 10000, truncated
  bool any = false;
  // A loose bound that keeps the 128-bit value from overflowing while digits are added; the exact
  // range is checked after rounding.
  auto tooBig = [&] { return units > static_cast<__int128>(INT64_MAX) * 10; };
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    units = units * 10 + (text[i++] - '0');
    any = true;
    if (tooBig()) return std::nullopt;
  }
  int places = 0;
  int firstDropped = -1;     // first digit beyond four places
  bool restNonZero = false;  // any non-zero digit after that one
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      const int digit = text[i++] - '0';
      any = true;
      if (places < 4) {
        units = units * 10 + digit;
        ++places;
      } else if (firstDropped < 0) {
        firstDropped = digit;
      } else if (digit != 0) {
        restNonZero = true;
      }
    }
  }
  auto rest = i;
  while (rest < text.size() && IsBlank(text[rest])) ++rest;
  if (!any) return std::nullopt;
  if (rest < text.size()) {
    // An exponent or anything unusual: through the double reading.
    double value = 0;
    if (!plat::ParseNumber(text, value)) return std::nullopt;
    return RoundToFixed4(value);
  }
  // Pads missing places, so "12.5" goes from 125 to 125000.
  for (; places < 4; ++places) units *= 10;
  if (firstDropped > 5 || (firstDropped == 5 && (restNonZero || (units & 1)))) ++units;
  if (units > static_cast<__int128>(INT64_MAX)) return std::nullopt;
  const auto result = static_cast<std::int64_t>(units);
  return negative ? -result : result;
}

// Halves go towards positive infinity, also below zero: 1250 gives 0.13, but -1250 gives -0.12.
double RoundCentsHalfUp(std::int64_t fixed4) {
  // floor((q * 100 + 0.5)) with q in units of 1/10000.
  const __int128 numerator = static_cast<__int128>(fixed4) * 100 + 5000;
  __int128 cents = numerator / 10000;
  // Division truncates towards zero, so a negative remainder needs one step down: -1260 gives
  // -121000 / 10000, which is -12, corrected to -13.
  if (numerator % 10000 != 0 && numerator < 0) --cents;
  return static_cast<double>(cents) / 100.0;
}

}  // namespace script

/*
 * Decides what a typed text means by trying one reading after another and keeping the first that
 * fits: formula, forced text, number, date, plain text. The number reading rewrites the regional
 * form into a locale-free one and leaves the conversion to plat::ParseNumber. Nothing is kept
 * between calls; the result depends on the text and the regional settings passed in.
 */
#include "typing.h"

#include <cctype>

#include "excel/excel.h"
#include "platform/text.h"

namespace excel {

namespace {

std::string_view Trim(std::string_view s) { return plat::Trim(s, " \t"); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An empty prefix never matches; an empty thousands separator would otherwise match everywhere
// without moving the scan forward.
bool StartsWith(std::string_view s, std::string_view prefix) {
  return !prefix.empty() && s.substr(0, prefix.size()) == prefix;
}

}  // namespace

// Peels off parentheses, percent sign and sign, in that order, then scans the digits. With "," as
// decimal and "." as thousands separator, "(1.234,5%)" becomes 1234.5, then -1234.5, then -12.345.
// value is written only on success, while percent may already be set when the result is false.
bool ParseRegionalNumber(std::string_view text, const plat::RegionalSettings& regional, double& value, bool& percent) {
  std::string_view s = Trim(text);
  bool negative = false;
  percent = false;
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
    negative = true;
    s = Trim(s.substr(1, s.size() - 2));
  }
  if (!s.empty() && s.back() == '%') {
    percent = true;
    s = Trim(s.substr(0, s.size() - 1));
  }
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    if (negative) return false;  // "(-5)"
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  const std::string_view decimal =
      regional.decimal.empty() ? std::string_view(".") : std::string_view(regional.decimal);
  const std::string_view thousand = regional.thousand;

  // Normalised to a locale-free form for plat::ParseNumber.
  std::string plain;
  std::size_t i = 0;
  std::size_t groupDigits = 0;  // digits since the last thousands separator
  bool sawSeparator = false;
  bool anyDigit = false;
  while (i < s.size()) {
    if (IsDigit(s[i])) {
      plain += s[i++];
      ++groupDigits;
      anyDigit = true;
    } else if (StartsWith(s.substr(i), thousand) && thousand != decimal) {
      // A group separator needs 1-3 digits before the first one and exactly
      // three between any two.
      if (!anyDigit || (sawSeparator ? groupDigits != 3 : groupDigits > 3)) return false;
      sawSeparator = true;
      groupDigits = 0;
      i += thousand.size();
    } else {
      break;
    }
  }
  // The last group must be full as well: with "," as separator, "1,234" passes and "1,23" does
  // not.
  if (sawSeparator && groupDigits != 3) return false;
  // Digits may be missing on one side of the separator, as in "5." or ".5", but not on both.
  if (StartsWith(s.substr(i), decimal)) {
    plain += '.';
    i += decimal.size();
    while (i < s.size() && IsDigit(s[i])) {
      plain += s[i++];
      anyDigit = true;
    }
  }
  if (!anyDigit) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
    if (i >= s.size() || !IsDigit(s[i])) return false;
    while (i < s.size() && IsDigit(s[i])) plain += s[i++];
  }
  // Anything left over, such as a space between digits, means the text is no number.
  if (i != s.size()) return false;
  double parsed = 0;
  if (!plat::ParseNumber(plain, parsed)) return false;
  if (negative) parsed = -parsed;
  if (percent) parsed /= 100;
  value = parsed;
  return true;
}

TypedInput InterpretTyping(std::string_view text, const plat::RegionalSettings& regional) {
  TypedInput out;
  if (text.empty()) return out;
  // Looks at the untrimmed text, so a space before "=" prevents a formula. A lone "=" falls
  // through and ends as text.
  if (text.front() == '=' && text.size() > 1) {
    out.kind = TypedInput::Kind::Formula;
    out.text = std::string(text);
    return out;
  }
  if (text.front() == '\'') {
    out.kind = TypedInput::Kind::Text;
    // A lone apostrophe gives Text with nothing in it, not Empty.
    out.text = std::string(text.substr(1));
    return out;
  }
  if (ParseRegionalNumber(text, regional, out.number, out.percent)) {
    out.kind = TypedInput::Kind::Number;
    return out;
  }
  // A date needs at least one digit: "Monday" alone is text.
  bool anyDigit = false;
  for (char c : text) anyDigit = anyDigit || IsDigit(c);
  std::tm when{};
  if (anyDigit && plat::ParseDate(Trim(text), regional, when)) {
    out.kind = TypedInput::Kind::Date;
    out.number = DateSerialFromTm(when);
    // A time of exactly midnight counts as no time.
    out.hasTime = when.tm_hour != 0 || when.tm_min != 0 || when.tm_sec != 0;
    return out;
  }
  out.kind = TypedInput::Kind::Text;
  out.text = std::string(text);
  return out;
}

}  // namespace excel

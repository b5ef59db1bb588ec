#include <charconv>
#include <cctype>
#include <cmath>
#include <string>

#include "platform/regional.h"

namespace plat {

std::string FormatFixed(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  // std::to_chars never looks at the locale and rounds as printf does. The
  // usual few decimals fit a buffer on the stack: a report writes thousands.
  char small[64];
  auto [ptr, ec] = std::to_chars(small, small + sizeof small, value, std::chars_format::fixed, decimals);
  if (ec == std::errc()) return std::string(small, ptr);
  std::string buf(static_cast<std::size_t>(decimals) + 330, '\0');
  auto [end, error] = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, decimals);
  if (error != std::errc()) return {};
  buf.resize(static_cast<std::size_t>(end - buf.data()));
  return buf;
}

bool ParseNumber(std::string_view text, double& value) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Only digits and a full stop may start the number: no "inf", "nan", hex.
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.')) return false;
  if (text.front() == '.' && (text.size() < 2 || !std::isdigit(static_cast<unsigned char>(text[1])))) return false;
  double v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  if (ec != std::errc() || ptr != text.data() + text.size()) return false;
  value = negative ? -v : v;
  return true;
}

std::string FormatGeneralNumber(double value, const RegionalSettings& settings) {
  char buf[64];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  if (ec != std::errc()) return {};
  std::string out(buf, ptr);
  if (out == "-0") out = "0";
  std::string result;
  for (char c : out) {
    if (c == '.') result += settings.decimal;
    else if (c == 'e') result += 'E';
    else result += c;
  }
  return result;
}

}  // namespace plat

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <string>

#include "platform/regional.h"

namespace plat {
namespace {

// The usual report values without the general conversion: the value times
// 10^decimals is the rounded product plus its exact error (fma), and the
// nearest whole number is taken only when the exact product is clearly
// nearer to it than half (never at or near a tie, which printf rounds on the
// exact binary value). false leaves the value to the general conversion.
// A whole number (most of a report's rates, readings and amounts): its
// digits and zeros for the places, exact with no rounding at all.
bool FormatWholeFast(double value, int decimals, std::string& out) {
  if (!(std::fabs(value) < 1e15) || decimals > 32) return false;
  const auto whole = static_cast<long long>(value);
  if (static_cast<double>(whole) != value) return false;
  char text[64];
  char* at = text;
  if (std::signbit(value)) *at++ = '-';  // -0.0 too, as printf writes it
  at = std::to_chars(at, text + 20, whole < 0 ? -whole : whole).ptr;
  if (decimals > 0) {
    *at++ = '.';
    at = std::fill_n(at, decimals, '0');
  }
  out.append(text, at);
  return true;
}

bool FormatFixedFast(double value, int decimals, std::string& out) {
  static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  if (FormatWholeFast(value, decimals, out)) return true;
  if (decimals > 9 || !std::isfinite(value)) return false;
  const double scale = kScale[decimals];
  const double magnitude = std::fabs(value);
  if (!(magnitude * scale < 1e15)) return false;  // whole numbers exact, far below 2^53
  const double product = magnitude * scale;
  const double error = std::fma(magnitude, scale, -product);
  const double whole = std::nearbyint(product);
  if (!(std::fabs((product - whole) + error) < 0.4999)) return false;
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, static_cast<unsigned long long>(whole));
  if (ec != std::errc()) return false;
  const std::size_t count = static_cast<std::size_t>(end - digits);
  const std::size_t places = static_cast<std::size_t>(decimals);
  // Composed here and appended at once.
  char text[40];
  char* at = text;
  if (std::signbit(value)) *at++ = '-';
  if (count <= places) {  // "0." and the leading zeros of the places
    *at++ = '0';
    *at++ = '.';
    at = std::fill_n(at, places - count, '0');
    at = std::copy(digits, end, at);
  } else {
    at = std::copy(digits, end - places, at);
    if (places > 0) {
      *at++ = '.';
      at = std::copy(end - places, end, at);
    }
  }
  out.append(text, at);
  return true;
}

}  // namespace

std::string FormatFixed(double value, int decimals) {
  std::string out;
  AppendFixed(out, value, decimals);
  return out;
}

void AppendFixed(std::string& out, double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (FormatFixedFast(value, decimals, out)) return;
  // std::to_chars never looks at the locale and rounds as printf does. The
  // usual few decimals fit a buffer on the stack: a report writes thousands.
  char small[64];
  auto [ptr, ec] = std::to_chars(small, small + sizeof small, value, std::chars_format::fixed, decimals);
  if (ec == std::errc()) {
    out.append(small, ptr);
    return;
  }
  std::string buf(static_cast<std::size_t>(decimals) + 330, '\0');
  auto [end, error] = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, decimals);
  if (error == std::errc()) out.append(buf.data(), end);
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
    if (c == '.')
      result += settings.decimal;
    else if (c == 'e')
      result += 'E';
    else
      result += c;
  }
  return result;
}

}  // namespace plat

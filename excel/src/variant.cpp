// Cell values, the failure type and date serial numbers.
#include <cmath>

#include "excel/excel.h"

namespace excel {

// Dates are held as a double that counts days from 1899-12-30, with the time of day as its
// fraction. DateSerial and DateTimeFromSerial convert between that and calendar fields through a
// day count based on 1970-01-01, shifted by kSerialEpoch; the std::tm versions wrap those two. A
// Variant's kind decides which of its accessors works and how two values compare, and the wrong
// accessor throws ExcelError.
ExcelError::ExcelError(std::string description) : description_(std::move(description)) {}

namespace {

// Days from 1970-01-01 to a proleptic Gregorian date (H. Hinnant's algorithm).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // January and February count as the end of the previous year, so a leap day falls last:
  // 1970-01-01 becomes year 1969, day 306, and comes out as 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2));
}

// 1899-12-30 counted from 1970-01-01.
constexpr long long kSerialEpoch = -25569;

}  // namespace

double DateSerial(const DateTime& when) {
  // Months outside 1..12 carry into the year, as the spreadsheet's DATE() does.
  long long month0 = when.month - 1;
  // Rounds down for negative months too: month 0 gives month0 -1, hence December of the year
  // before.
  long long year = when.year + (month0 >= 0 ? month0 / 12 : (month0 - 11) / 12);
  month0 -= (year - when.year) * 12;
  const long long days = DaysFromCivil(year, static_cast<unsigned>(month0 + 1), 1) + (when.day - 1) - kSerialEpoch;
  const double seconds = when.hour * 3600.0 + when.minute * 60.0 + when.second;
  return static_cast<double>(days) + seconds / 86400.0;
}

DateTime DateTimeFromSerial(double serial) {
  // Rounding comes before the split, so 1.999999 becomes day 2 at 00:00:00 and not 23:59:60.
  long long totalSeconds = std::llround(serial * 86400.0);
  // Floors, so the time of day stays within 0 to 86399: -0.25 is day -1 at 18:00.
  long long days = totalSeconds >= 0 ? totalSeconds / 86400 : -((-totalSeconds + 86399) / 86400);
  long long secondOfDay = totalSeconds - days * 86400;
  DateTime out;
  CivilFromDays(days + kSerialEpoch, out.year, out.month, out.day);
  out.hour = static_cast<int>(secondOfDay / 3600);
  out.minute = static_cast<int>(secondOfDay / 60 % 60);
  out.second = static_cast<int>(secondOfDay % 60);
  return out;
}

double DateSerialFromTm(const std::tm& when) {
  return DateSerial({when.tm_year + 1900, when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec});
}

std::tm TmFromDateSerial(double serial) {
  const DateTime d = DateTimeFromSerial(serial);
  std::tm out{};
  out.tm_year = d.year - 1900;
  out.tm_mon = d.month - 1;
  out.tm_mday = d.day;
  out.tm_hour = d.hour;
  out.tm_min = d.minute;
  out.tm_sec = d.second;
  const long long days = DaysFromCivil(d.year, static_cast<unsigned>(d.month), static_cast<unsigned>(d.day));
  // Adding 11 keeps days before 1970 positive: -1 gives 10 % 7 = 3, Wednesday.
  out.tm_wday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  out.tm_yday = static_cast<int>(days - DaysFromCivil(d.year, 1, 1));
  // Negative leaves it to mktime to work out daylight saving.
  out.tm_isdst = -1;
  return out;
}

Variant Variant::Date(double serial) {
  Variant v(serial);
  v.kind_ = Kind::Date;
  return v;
}

Variant Variant::Boolean(bool value) {
  Variant v;
  v.kind_ = Kind::Bool;
  v.bool_ = value;
  // True reads as -1 through Number().
  v.number_ = value ? -1 : 0;
  return v;
}

double Variant::Number() const {
  if (kind_ == Kind::Text) throw ExcelError("Type mismatch");
  return number_;
}

// An Empty value passes here as well as a Text one.
const std::string& Variant::Text() const {
  if (kind_ != Kind::Text && kind_ != Kind::Empty) throw ExcelError("Type mismatch");
  return text_;
}

// Kinds must match first, so a Date never equals a plain number with the same serial.
bool Variant::operator==(const Variant& other) const {
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::Empty: return true;
    case Kind::Text: return text_ == other.text_;
    case Kind::Bool: return bool_ == other.bool_;
    default: return number_ == other.number_;
  }
}

}  // namespace excel

// Cell values, the failure type and date serial numbers.
#include <cmath>

#include "excel/excel.h"
#include "platform/calendar.h"

namespace excel {

ExcelError::ExcelError(std::string description) : description_(std::move(description)) {}

double DateSerial(const DateTime& when) {
  // Months outside 1..12 carry into the year, as the spreadsheet's DATE() does.
  long long month0 = when.month - 1;
  // Integer division cuts toward zero, so months before January need the -11 to round down. Month
  // 0 has month0 -1, and (-1 - 11) / 12 is -1: December of the year before. Month 14 gives 13 / 12
  // = 1: February of the next year.
  long long year = when.year + (month0 >= 0 ? month0 / 12 : (month0 - 11) / 12);
  month0 -= (year - when.year) * 12;
  const long long days = plat::SerialDayFromCivil(year, static_cast<int>(month0 + 1), when.day);
  const double seconds = when.hour * 3600.0 + when.minute * 60.0 + when.second;
  return static_cast<double>(days) + seconds / 86400.0;
}

DateTime DateTimeFromSerial(double serial) {
  // Rounding to whole seconds before the split lets a time just short of midnight carry: 0.999999
  // becomes 86400 seconds, day 1 at 00:00:00.
  long long totalSeconds = std::llround(serial * 86400.0);
  // Rounds down for negative serials too, keeping secondOfDay in 0..86399: -0.25 is -21600
  // seconds, so day -1 and 64800 seconds, 18:00.
  long long days = totalSeconds >= 0 ? totalSeconds / 86400 : -((-totalSeconds + 86399) / 86400);
  long long secondOfDay = totalSeconds - days * 86400;
  DateTime out;
  const plat::CivilDate date = plat::CivilFromSerialDay(days);
  out.year = static_cast<int>(date.year);
  out.month = date.month;
  out.day = date.day;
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
  const long long days = plat::DaysFromCivil(d.year, d.month, d.day);
  // 11 is Thursday's 4 plus 7, so days before 1970 give no negative weekday: day -1 gives 10 % 7 =
  // 3, Wednesday.
  out.tm_wday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  out.tm_yday = static_cast<int>(days - plat::DaysFromCivil(d.year, 1, 1));
  out.tm_isdst = -1;
  return out;
}

Variant Variant::Date(double serial) {
  Variant v(serial);
  v.kind_ = Kind::Date;
  return v;
}

// Number() of a true value is -1, not 1.
Variant Variant::Boolean(bool value) {
  Variant v;
  v.kind_ = Kind::Bool;
  v.bool_ = value;
  v.number_ = value ? -1 : 0;
  return v;
}

double Variant::Number() const {
  if (kind_ == Kind::Text) throw ExcelError("Type mismatch");
  return number_;
}

const std::string& Variant::Text() const {
  if (kind_ != Kind::Text && kind_ != Kind::Empty) throw ExcelError("Type mismatch");
  return text_;
}

// Kinds must match first: a Date and a plain number with the same serial are unequal.
bool Variant::operator==(const Variant& other) const {
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::Empty:
      return true;
    case Kind::Text:
      return text_ == other.text_;
    case Kind::Bool:
      return bool_ == other.bool_;
    default:
      return number_ == other.number_;
  }
}

}  // namespace excel

// Proleptic Gregorian calendar arithmetic, independent of time zones, and
// the spreadsheet's serial day numbers (day 0 is 30 December 1899), which
// the office layer and the report scripts share.
#pragma once

namespace plat {

constexpr bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

constexpr int DaysInMonth(int year, int month /* 1..12 */) {
  constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// 0 = Sunday.
constexpr int DayOfWeek(int year, int month, int day) {
  constexpr int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) year -= 1;
  int w = (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
  return w < 0 ? w + 7 : w;
}

constexpr int DayOfYear(int year, int month, int day) {
  int n = day - 1;
  for (int m = 1; m < month; ++m) n += DaysInMonth(year, m);
  return n;
}

// Days since 1970-01-01 of a date (any year; month 1..12, day counted on
// from the month's first as far as it goes).
constexpr long long DaysFromCivil(long long year, int month, long long day) {
  year -= month <= 2;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long yearOfEra = year - era * 400;
  const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
  long long year;
  int month;  // 1..12
  int day;    // 1..31
};

constexpr CivilDate CivilFromDays(long long days) {
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long dayOfEra = days - era * 146097;
  const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long mp = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yearOfEra + era * 400 + (month <= 2), month, day};
}

// 1 January 1970 as a serial day.
inline constexpr long long kSerialDayOf1970 = 25569;

constexpr long long SerialDayFromCivil(long long year, int month, long long day) {
  return DaysFromCivil(year, month, day) + kSerialDayOf1970;
}

constexpr CivilDate CivilFromSerialDay(long long serial) { return CivilFromDays(serial - kSerialDayOf1970); }

}  // namespace plat

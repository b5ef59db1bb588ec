// Proleptic Gregorian calendar arithmetic, independent of time zones.
#pragma once

namespace plat::detail {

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

inline constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",
                                              "May",     "June",     "July",      "August",
                                              "September", "October", "November", "December"};
inline constexpr const char* kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};

}  // namespace plat::detail

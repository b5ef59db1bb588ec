// The platform's own sources name the calendar (platform/calendar.h) here,
// with the English month and day names the date pictures use.
#pragma once

#include "platform/calendar.h"

namespace plat::detail {

using plat::CivilDate;
using plat::CivilFromDays;
using plat::DayOfWeek;
using plat::DayOfYear;
using plat::DaysFromCivil;
using plat::DaysInMonth;
using plat::IsLeapYear;

inline constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
inline constexpr const char* kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};

}  // namespace plat::detail

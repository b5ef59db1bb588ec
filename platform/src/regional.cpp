#include "platform/regional.h"

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "calendar.h"
#include "picture_fields.h"
#include "platform/registry.h"

namespace plat {
namespace {

constexpr const char* kInternational = "Control Panel\\International";

void Load(const char* name, std::string& field) {
  if (auto v = RegGetString(RegRoot::CurrentUser, kInternational, name); v && !v->empty()) field = *v;
}

std::string Number(int value, int minDigits) {
  std::string s = std::to_string(value < 0 ? -value : value);
  if (static_cast<int>(s.size()) < minDigits) s.insert(0, static_cast<std::size_t>(minDigits) - s.size(), '0');
  return value < 0 ? "-" + s : s;
}

bool IsPictureLetter(char c) {
  return c == 'd' || c == 'M' || c == 'y' || c == 'h' || c == 'H' || c == 'm' || c == 's' || c == 't';
}

// Reads the time zone again only when TZ differs from the value it was last
// read for. tzset() re-reads the zone file on every call when TZ is unset (a
// stat each time), which made every date of an import cost a system call.
// Returns how many times the zone has been read, so that what was worked out
// for one zone is not used for another.
unsigned ApplyTimeZone() {
  static std::mutex mutex;
  static unsigned generation = 0;
  static std::optional<std::string> appliedFor;
  const char* tz = std::getenv("TZ");
  std::optional<std::string> now;
  if (tz != nullptr) now = tz;
  std::lock_guard lock(mutex);
  if (generation != 0 && now == appliedFor) return generation;
  ::tzset();
  appliedFor = std::move(now);
  return ++generation;
}

long OffsetAt(std::time_t t, bool& ok) {
  std::tm local{};
  ok = ::localtime_r(&t, &local) != nullptr;
  return ok ? local.tm_gmtoff : 0;
}

}  // namespace

RegionalSettings LoadRegionalSettings() {
  RegionalSettings s;
  Load("sShortDate", s.shortDate);
  Load("sLongDate", s.longDate);
  Load("sTimeFormat", s.timeFormat);
  Load("s1159", s.am);
  Load("s2359", s.pm);
  Load("sDecimal", s.decimal);
  Load("sThousand", s.thousand);
  return s;
}

DateOrder ShortDateOrder(const RegionalSettings& settings) {
  const auto [day, month, year] = detail::FindPictureFields(settings.shortDate);
  if (year != std::string::npos && (day == std::string::npos || year < day) &&
      (month == std::string::npos || year < month))
    return DateOrder::YearMonthDay;
  if (day != std::string::npos && (month == std::string::npos || day < month))
    return DateOrder::DayMonthYear;
  return DateOrder::MonthDayYear;
}

std::tm LocalTime(std::int64_t secondsSince1970) {
  ApplyTimeZone();  // TZ may have changed since the last call
  const std::time_t t = static_cast<std::time_t>(secondsSince1970);
  std::tm out{};
  ::localtime_r(&t, &out);
  return out;
}

// mktime() reads the zone again at every call (see ApplyTimeZone). Away from
// a change of the zone's offset, the local time has one instant: the fields
// read as UTC less the offset, the same as mktime gives. Within two days of
// a change (a skipped or repeated hour, tm_isdst given) mktime decides.
//
// The offset is worked out once per day of the fields (read as UTC), over
// that day widened by the window on both sides, and kept for the zone it
// was worked out for: an import's expenses share few days.
std::int64_t MakeLocalTime(const std::tm& local) {
  const unsigned zone = ApplyTimeZone();
  std::tm copy = local;
  if (local.tm_isdst < 0) {
    constexpr std::time_t kDay = 24 * 3600;
    constexpr std::time_t kWindow = 2 * kDay;  // more than any zone's offset
    const std::time_t asUtc = ::timegm(&copy);
    const std::time_t day = asUtc >= 0 ? asUtc / kDay : (asUtc - kDay + 1) / kDay;
    thread_local unsigned cachedZone = 0;
    thread_local std::unordered_map<std::time_t, std::optional<long>> offsetOfDay;
    if (cachedZone != zone) {
      offsetOfDay.clear();
      cachedZone = zone;
    }
    auto [it, isNew] = offsetOfDay.try_emplace(day);
    if (isNew) {
      bool ok1 = false, ok2 = false;
      const long before = OffsetAt(day * kDay - kWindow, ok1);
      const long after = OffsetAt((day + 1) * kDay + kWindow, ok2);
      if (ok1 && ok2 && before == after) it->second = before;
    }
    if (it->second) return static_cast<std::int64_t>(asUtc) - *it->second;
    copy = local;
  }
  return static_cast<std::int64_t>(std::mktime(&copy));
}

std::string FormatDatePicture(const std::tm& t, std::string_view picture, const RegionalSettings& settings) {
  const int year = t.tm_year + 1900;
  const int month = t.tm_mon + 1;
  const int day = t.tm_mday;
  // The weekday from the date itself, so a hand-built tm needs no tm_wday.
  const int wday = month >= 1 && month <= 12 ? detail::DayOfWeek(year, month, day) : ((t.tm_wday % 7) + 7) % 7;
  const int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  const std::string& designator = t.tm_hour < 12 ? settings.am : settings.pm;

  std::string out;
  for (std::size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    if (c == '\'' || c == '"') {
      // Quoted text; a doubled single quote inside or outside is one quote.
      if (c == '\'' && i + 1 < picture.size() && picture[i + 1] == '\'') {
        out += '\'';
        i += 2;
        continue;
      }
      std::size_t j = i + 1;
      while (j < picture.size()) {
        if (picture[j] == c) {
          if (c == '\'' && j + 1 < picture.size() && picture[j + 1] == '\'') {
            out += '\'';
            j += 2;
            continue;
          }
          break;
        }
        out += picture[j++];
      }
      i = j + 1;
      continue;
    }
    if (!IsPictureLetter(c)) {
      out += c;
      ++i;
      continue;
    }
    std::size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    i += run;
    switch (c) {
      case 'd':
        if (run == 1) out += Number(day, 1);
        else if (run == 2) out += Number(day, 2);
        else if (run == 3) out += std::string(detail::kDayNames[wday]).substr(0, 3);
        else out += detail::kDayNames[wday];
        break;
      case 'M':
        if (run <= 2) {
          out += Number(month, static_cast<int>(run));
        } else if (month >= 1 && month <= 12) {
          out += run == 3 ? std::string(detail::kMonthNames[month - 1]).substr(0, 3) : detail::kMonthNames[month - 1];
        }
        break;
      case 'y':
        if (run <= 2) out += Number(((year % 100) + 100) % 100, static_cast<int>(run));
        else out += Number(year, 4);
        break;
      case 'h': out += Number(hour12, run >= 2 ? 2 : 1); break;
      case 'H': out += Number(t.tm_hour, run >= 2 ? 2 : 1); break;
      case 'm': out += Number(t.tm_min, run >= 2 ? 2 : 1); break;
      case 's': out += Number(t.tm_sec, run >= 2 ? 2 : 1); break;
      case 't':
        if (run == 1) out += designator.substr(0, 1);
        else out += designator;
        break;
    }
  }
  return out;
}

std::string FormatShortDate(const std::tm& t, const RegionalSettings& settings) {
  return FormatDatePicture(t, settings.shortDate, settings);
}

std::string FormatLongDate(const std::tm& t, const RegionalSettings& settings) {
  return FormatDatePicture(t, settings.longDate, settings);
}

std::string FormatTimeOfDay(const std::tm& t, const RegionalSettings& settings) {
  return FormatDatePicture(t, settings.timeFormat, settings);
}

}  // namespace plat

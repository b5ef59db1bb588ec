#include "platform/regional.h"

#include <charconv>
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

// The number with at least minDigits digits (zeros in front), after its sign.
void AppendNumber(std::string& out, int value, int minDigits) {
  char digits[16];
  const auto end =
      std::to_chars(digits, digits + sizeof digits, value < 0 ? -static_cast<long long>(value) : value).ptr;
  const int count = static_cast<int>(end - digits);
  if (value < 0) out += '-';
  if (count < minDigits) out.append(static_cast<std::size_t>(minDigits - count), '0');
  out.append(digits, end);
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
  std::lock_guard lock(mutex);
  if (generation != 0 && (tz == nullptr ? !appliedFor : appliedFor && *appliedFor == tz)) return generation;
  ::tzset();
  appliedFor = tz == nullptr ? std::nullopt : std::optional<std::string>(tz);
  return ++generation;
}

constexpr std::int64_t kDay = 24 * 3600;
constexpr std::int64_t kWindow = 2 * kDay;  // more than any zone's offset

std::int64_t DayOf(std::int64_t seconds) { return seconds >= 0 ? seconds / kDay : (seconds - kDay + 1) / kDay; }

// The fields read as UTC, fields out of their ranges carried on as timegm
// carries them.
std::int64_t FieldsAsUtc(const std::tm& t) {
  std::int64_t year = t.tm_year + 1900LL;
  std::int64_t month = t.tm_mon;  // from 0
  const std::int64_t carry = month >= 0 ? month / 12 : (month - 11) / 12;
  year += carry;
  month -= carry * 12;
  const std::int64_t days = detail::DaysFromCivil(year, static_cast<int>(month) + 1, 1) + t.tm_mday - 1;
  return days * kDay + t.tm_hour * 3600LL + t.tm_min * 60LL + t.tm_sec;
}

// The zone over a day (UTC) widened by the window on both sides, when its
// offset, daylight flag and name stay the same all that time.
struct SteadyZone {
  long offset = 0;
  int isDst = 0;
  const char* name = nullptr;
};

// Worked out once per day and kept for the zone it was worked out for:
// an import's dates share few days.
const std::optional<SteadyZone>& ZoneOverDay(unsigned zone, std::int64_t day) {
  thread_local unsigned cachedZone = 0;
  thread_local std::unordered_map<std::int64_t, std::optional<SteadyZone>> zoneOfDay;
  // The day asked last: a report's dates come sorted, several to a day.
  thread_local std::int64_t lastDay = 0;
  thread_local const std::optional<SteadyZone>* lastZone = nullptr;
  if (cachedZone != zone) {
    zoneOfDay.clear();
    cachedZone = zone;
    lastZone = nullptr;
  }
  if (lastZone != nullptr && lastDay == day) return *lastZone;
  auto [it, isNew] = zoneOfDay.try_emplace(day);
  lastDay = day;
  lastZone = &it->second;  // map nodes stay where they are
  if (isNew) {
    const std::time_t first = static_cast<std::time_t>(day * kDay - kWindow);
    const std::time_t last = static_cast<std::time_t>((day + 1) * kDay + kWindow);
    std::tm a{}, b{};
    if (::localtime_r(&first, &a) != nullptr && ::localtime_r(&last, &b) != nullptr && a.tm_gmtoff == b.tm_gmtoff &&
        a.tm_isdst == b.tm_isdst && a.tm_zone == b.tm_zone)
      it->second = SteadyZone{a.tm_gmtoff, a.tm_isdst, a.tm_zone};
  }
  return it->second;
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
  if (auto v = RegGetString(RegRoot::CurrentUser, kInternational, "iPaperSize"); v && *v == "9")
    s.paper = PaperSize::A4;
  return s;
}

DateOrder ShortDateOrder(const RegionalSettings& settings) {
  const auto [day, month, year] = detail::FindPictureFields(settings.shortDate);
  if (year != std::string::npos && (day == std::string::npos || year < day) &&
      (month == std::string::npos || year < month))
    return DateOrder::YearMonthDay;
  if (day != std::string::npos && (month == std::string::npos || day < month)) return DateOrder::DayMonthYear;
  return DateOrder::MonthDayYear;
}

namespace {

// localtime_r converts through the zone at every call; within a steady day
// the fields are the instant plus the offset, worked out as UTC.
std::tm LocalTimeIn(unsigned zone, std::int64_t secondsSince1970) {
  std::tm out{};
  if (const auto& steady = ZoneOverDay(zone, DayOf(secondsSince1970))) {
    const std::int64_t local = secondsSince1970 + steady->offset;
    const std::int64_t days = DayOf(local);
    const std::int64_t second = local - days * kDay;
    const detail::CivilDate date = detail::CivilFromDays(days);
    out.tm_year = static_cast<int>(date.year - 1900);
    out.tm_mon = date.month - 1;
    out.tm_mday = date.day;
    out.tm_hour = static_cast<int>(second / 3600);
    out.tm_min = static_cast<int>(second / 60 % 60);
    out.tm_sec = static_cast<int>(second % 60);
    out.tm_wday = static_cast<int>(((days + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
    out.tm_yday = static_cast<int>(days - detail::DaysFromCivil(date.year, 1, 1));
    out.tm_isdst = steady->isDst;
    out.tm_gmtoff = steady->offset;
    out.tm_zone = steady->name;
    return out;
  }
  const std::time_t t = static_cast<std::time_t>(secondsSince1970);
  ::localtime_r(&t, &out);
  return out;
}

// mktime() reads the zone again at every call (see ApplyTimeZone). Away from
// a change of the zone's offset, the local time has one instant: the fields
// read as UTC less the offset, the same as mktime gives. Within two days of
// a change (a skipped or repeated hour, tm_isdst given) mktime decides.
std::int64_t MakeLocalTimeIn(unsigned zone, const std::tm& local) {
  if (local.tm_isdst < 0) {
    const std::int64_t asUtc = FieldsAsUtc(local);
    if (const auto& steady = ZoneOverDay(zone, DayOf(asUtc))) return asUtc - steady->offset;
  }
  std::tm copy = local;
  return static_cast<std::int64_t>(std::mktime(&copy));
}

}  // namespace

std::tm LocalTime(std::int64_t secondsSince1970) {
  return LocalTimeIn(ApplyTimeZone(), secondsSince1970);  // TZ may have changed since the last call
}

std::int64_t MakeLocalTime(const std::tm& local) { return MakeLocalTimeIn(ApplyTimeZone(), local); }

LocalZone::LocalZone() : m_Zone(ApplyTimeZone()) {}

std::tm LocalZone::LocalTime(std::int64_t secondsSince1970) const { return LocalTimeIn(m_Zone, secondsSince1970); }

std::int64_t LocalZone::MakeLocalTime(const std::tm& local) const { return MakeLocalTimeIn(m_Zone, local); }

std::string FormatDatePicture(const std::tm& t, std::string_view picture, const RegionalSettings& settings) {
  std::string out;
  AppendDatePicture(out, t, picture, settings);
  return out;
}

void AppendDatePicture(std::string& out, const std::tm& t, std::string_view picture, const RegionalSettings& settings) {
  const int year = t.tm_year + 1900;
  const int month = t.tm_mon + 1;
  const int day = t.tm_mday;
  // The weekday from the date itself, so a hand-built tm needs no tm_wday.
  const int wday = month >= 1 && month <= 12 ? detail::DayOfWeek(year, month, day) : ((t.tm_wday % 7) + 7) % 7;
  const int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  const std::string& designator = t.tm_hour < 12 ? settings.am : settings.pm;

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
        if (run == 1)
          AppendNumber(out, day, 1);
        else if (run == 2)
          AppendNumber(out, day, 2);
        else if (run == 3)
          out += std::string(detail::kDayNames[wday]).substr(0, 3);
        else
          out += detail::kDayNames[wday];
        break;
      case 'M':
        if (run <= 2) {
          AppendNumber(out, month, static_cast<int>(run));
        } else if (month >= 1 && month <= 12) {
          out += run == 3 ? std::string(detail::kMonthNames[month - 1]).substr(0, 3) : detail::kMonthNames[month - 1];
        }
        break;
      case 'y':
        if (run <= 2)
          AppendNumber(out, ((year % 100) + 100) % 100, static_cast<int>(run));
        else
          AppendNumber(out, year, 4);
        break;
      case 'h':
        AppendNumber(out, hour12, run >= 2 ? 2 : 1);
        break;
      case 'H':
        AppendNumber(out, t.tm_hour, run >= 2 ? 2 : 1);
        break;
      case 'm':
        AppendNumber(out, t.tm_min, run >= 2 ? 2 : 1);
        break;
      case 's':
        AppendNumber(out, t.tm_sec, run >= 2 ? 2 : 1);
        break;
      case 't':
        if (run == 1)
          out += designator.substr(0, 1);
        else
          out += designator;
        break;
    }
  }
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

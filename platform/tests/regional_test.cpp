/*
 * Drives date and time handling from regional settings and compares the results with literal text,
 * tm fields or the C library. Settings are either loaded from the registry inside a TestPrefix or
 * built in memory, then passed to the format and parse functions, so one settings object decides
 * both directions. The time zone tests change TZ, which belongs to the whole process, and
 * therefore hold a TzGuard for as long as they convert times.
 */
#include "platform/regional.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/registry.h"
#include "platform/testing/test_prefix.h"

namespace {

// LoadRegionalSettings has to read this same key under CurrentUser, or the values the tests write
// would have no effect.
constexpr const char* kIntl = "Control Panel\\International";

// Takes the calendar year and a month from 1, so Date(2000, 7, 11) stores tm_year 100 and tm_mon
// 6. tm_wday and tm_yday stay 0, which means that a formatter printing "Tuesday" for that date
// must work out the weekday itself. tm_isdst is -1, leaving the choice of daylight saving to the
// conversion.
std::tm Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  t.tm_isdst = -1;
  return t;
}

// Changes the short picture alone; the other fields keep what a default-constructed
// RegionalSettings holds.
plat::RegionalSettings WithShortDate(const char* picture) {
  plat::RegionalSettings s;
  s.shortDate = picture;
  return s;
}

TEST(Regional, DefaultsFormatTheSystemDateAndTime) {
  plat::test::TestPrefix prefix;
  const plat::RegionalSettings s = plat::LoadRegionalSettings();
  const std::tm t = Date(2000, 7, 11, 20, 37, 17);
  // Hour 20 becomes 8 PM on the default 12-hour clock, and the year 2000 shrinks to its last two
  // digits.
  EXPECT_EQ(plat::FormatShortDate(t, s) + " " + plat::FormatTimeOfDay(t, s), "7/11/00 8:37:17 PM");
  EXPECT_EQ(plat::FormatLongDate(t, s), "Tuesday, July 11, 2000");
  EXPECT_EQ(s.decimal, ".");
  EXPECT_EQ(s.thousand, ",");
  EXPECT_EQ(plat::ShortDateOrder(s), plat::DateOrder::MonthDayYear);
}

TEST(Regional, SettingsComeFromTheRegistry) {
  plat::test::TestPrefix prefix;
  ASSERT_TRUE(plat::RegSetString(plat::RegRoot::CurrentUser, kIntl, "sShortDate", "dd/MM/yyyy"));
  ASSERT_TRUE(plat::RegSetString(plat::RegRoot::CurrentUser, kIntl, "sTimeFormat", "HH:mm:ss"));
  ASSERT_TRUE(plat::RegSetString(plat::RegRoot::CurrentUser, kIntl, "sDecimal", ","));
  ASSERT_TRUE(plat::RegSetDword(plat::RegRoot::CurrentUser, kIntl, "s1159", 1));  // not a text: default
  const plat::RegionalSettings s = plat::LoadRegionalSettings();
  EXPECT_EQ(s.shortDate, "dd/MM/yyyy");
  EXPECT_EQ(s.am, "AM");
  EXPECT_EQ(s.decimal, ",");

  const std::tm t = Date(2000, 7, 11, 20, 37, 17);
  EXPECT_EQ(plat::FormatShortDate(t, s) + " " + plat::FormatTimeOfDay(t, s), "11/07/2000 20:37:17");
  std::tm back{};
  // The day-first picture decides how the text is read: 11/07 is 11 July here, where a month-first
  // picture would make it 7 November. The trailing time has to be accepted along with the date.
  ASSERT_TRUE(plat::ParseDate("11/07/2000 20:37:17", s, back));
  EXPECT_EQ(back.tm_mday, 11);
  EXPECT_EQ(back.tm_mon, 6);
  EXPECT_EQ(back.tm_year, 100);
  EXPECT_EQ(back.tm_hour, 20);
  EXPECT_EQ(back.tm_sec, 17);
}

TEST(Regional, PaperIsA4OnlyWhereTheRegistrySaysSo) {
  plat::test::TestPrefix prefix;
  // With no iPaperSize written yet, the result is Letter.
  EXPECT_EQ(plat::LoadRegionalSettings().paper, plat::PaperSize::Letter);
  // Only "9" selects A4; another number or an empty text falls back to Letter. Settings are loaded
  // again after each write, so a result kept from the "9" round would fail in the next one.
  for (const auto& [value, paper] : {std::pair{"9", plat::PaperSize::A4}, std::pair{"1", plat::PaperSize::Letter},
                                     std::pair{"5", plat::PaperSize::Letter}, std::pair{"", plat::PaperSize::Letter}}) {
    ASSERT_TRUE(plat::RegSetString(plat::RegRoot::CurrentUser, kIntl, "iPaperSize", value));
    EXPECT_EQ(plat::LoadRegionalSettings().paper, paper) << value;
  }
}

TEST(Regional, DateOrderComesFromTheShortPictureAlone) {
  const struct {
    const char* picture;
    plat::DateOrder order;
  } cases[] = {
      {"M/d/yy", plat::DateOrder::MonthDayYear},
      {"d.M.yyyy", plat::DateOrder::DayMonthYear},
      {"yyyy-MM-dd", plat::DateOrder::YearMonthDay},
      {"ddd dd/MM/yy", plat::DateOrder::DayMonthYear},  // the day name is no day
      {"dddd M/d/yy", plat::DateOrder::MonthDayYear},
      {"'y' d/M/yy", plat::DateOrder::DayMonthYear},  // quoted letters count for nothing
      {"yy/d/M", plat::DateOrder::YearMonthDay},
  };
  // A picture that starts with the year gives YearMonthDay whatever follows, as "yy/d/M" shows.
  // Otherwise the order of the first real day and month letters decides.
  for (const auto& c : cases) EXPECT_EQ(plat::ShortDateOrder(WithShortDate(c.picture)), c.order) << c.picture;
}

TEST(Regional, PictureLetters) {
  plat::RegionalSettings s;
  // The two markers start with different letters, so a single t can be checked as well: it prints
  // "v", the first letter, where tt prints "vorm".
  s.am = "vorm";
  s.pm = "nachm";
  const std::tm t = Date(2009, 3, 5, 0, 7, 9);  // a Thursday, just after midnight
  // Hour 0 prints as 12 with h and as 0 with H. Text in single or double quotes is copied
  // unchanged, and a doubled single quote stands for one quote both inside quoted text and outside
  // it, so 'o''clock' gives o'clock and a lone '' gives '.
  const struct {
    const char* picture;
    const char* text;
  } cases[] = {
      {"d dd ddd dddd", "5 05 Thu Thursday"},
      {"M MM MMM MMMM", "3 03 Mar March"},
      {"y yy yyyy", "9 09 2009"},
      {"h hh H HH m mm s ss", "12 12 0 00 7 07 9 09"},
      {"t tt", "v vorm"},
      {"'Week of' d", "Week of 5"},
      {"\"dd\" dd", "dd 05"},
      {"d 'o''clock' ''", "5 o'clock '"},
      {"yyyy.MM.dd", "2009.03.05"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::FormatDatePicture(t, c.picture, s), c.text) << c.picture;
  // Noon is the other edge of the 12-hour clock: it stays 12 and already takes the pm marker.
  EXPECT_EQ(plat::FormatDatePicture(Date(2009, 3, 5, 12, 0, 0), "h tt", s), "12 nachm");
}

TEST(Regional, ParseShortAndLongDates) {
  // Default settings are month first, which is what makes 7/11/00 the eleventh of July in the
  // cases below.
  const plat::RegionalSettings mdy;
  // Two-digit years split between 69 and 70: "12/31/69" is 2069 and "1/1/70" is 1970. An hour with
  // a marker is on the 12-hour clock, so 12:05 AM is 0:05 and 12:05 PM stays 12:05; without a
  // marker 20:37 is taken as it is. Surrounding # signs are accepted, and month names match in
  // short or long form without regard to case.
  const struct {
    const char* text;
    int year, month, day, hour, minute, second;
  } good[] = {
      {"7/11/00", 2000, 7, 11, 0, 0, 0},
      {"7/11/29", 2029, 7, 11, 0, 0, 0},
      {"7/11/30", 2030, 7, 11, 0, 0, 0},
      {"1/19/38", 2038, 1, 19, 0, 0, 0},
      {"12/31/69", 2069, 12, 31, 0, 0, 0},
      {"1/1/70", 1970, 1, 1, 0, 0, 0},
      {"7/11/99", 1999, 7, 11, 0, 0, 0},
      {"12/31/2001", 2001, 12, 31, 0, 0, 0},
      {"2/29/2000", 2000, 2, 29, 0, 0, 0},
      {"#7/11/00 8:37:17 PM#", 2000, 7, 11, 20, 37, 17},
      {"7/11/00 12:05:00 AM", 2000, 7, 11, 0, 5, 0},
      {"7/11/00 12:05 PM", 2000, 7, 11, 12, 5, 0},
      {"7/11/00 20:37", 2000, 7, 11, 20, 37, 0},
      {"Tuesday, July 11, 2000", 2000, 7, 11, 0, 0, 0},
      {"tuesday, jul 11, 2000 8:00 pm", 2000, 7, 11, 20, 0, 0},
  };
  for (const auto& c : good) {
    std::tm t{};
    ASSERT_TRUE(plat::ParseDate(c.text, mdy, t)) << c.text;
    EXPECT_EQ(t.tm_year + 1900, c.year) << c.text;
    EXPECT_EQ(t.tm_mon + 1, c.month) << c.text;
    EXPECT_EQ(t.tm_mday, c.day) << c.text;
    EXPECT_EQ(t.tm_hour, c.hour) << c.text;
    EXPECT_EQ(t.tm_min, c.minute) << c.text;
    EXPECT_EQ(t.tm_sec, c.second) << c.text;
    // The tm started zeroed, so -1 shows that ParseDate sets the flag itself.
    EXPECT_EQ(t.tm_isdst, -1) << c.text;
  }
  // Numbers must form a real date and time: 1900 was no leap year, since it divides by 100 but not
  // by 400, and hour 13 contradicts a PM marker. A date without a year, a marker without a time, a
  // fourth time part, a six-digit year and leftover text are refused too.
  const char* bad[] = {"",
                       "7/11",
                       "2/30/01",
                       "2/29/1900",
                       "13/1/00",
                       "7/11/00 25:00",
                       "7/11/00 1:60",
                       "7/11/00 13:00 PM",
                       "7/11/00 x",
                       "Blurch 11, 2000",
                       "7/11/00 AM",
                       "7/11/00 1:2:3:4",
                       "1/1/123456"};
  // Only the return value is checked; what a failed parse leaves in the tm is not fixed by this
  // test.
  for (const char* text : bad) {
    std::tm t{};
    EXPECT_FALSE(plat::ParseDate(text, mdy, t)) << text;
  }
}

TEST(Regional, DayFirstFormatsAndParsesBackDayFirst) {
  plat::RegionalSettings dmy = WithShortDate("d/M/yy");
  // The word "de" is quoted because its d would otherwise print the day. Month names stay English
  // whatever the picture says.
  dmy.longDate = "dddd d 'de' MMMM 'de' yyyy";
  const std::tm t = Date(2000, 7, 11);
  EXPECT_EQ(plat::FormatShortDate(t, dmy), "11/7/00");
  EXPECT_EQ(plat::FormatLongDate(t, dmy), "Tuesday 11 de July de 2000");
  // Both texts must lead back to the same date, so parsing the long form has to get past the
  // weekday and the literal "de".
  for (const std::string& text : {plat::FormatShortDate(t, dmy), plat::FormatLongDate(t, dmy)}) {
    std::tm back{};
    ASSERT_TRUE(plat::ParseDate(text, dmy, back)) << text;
    EXPECT_EQ(back.tm_mday, 11) << text;
    EXPECT_EQ(back.tm_mon, 6) << text;
    EXPECT_EQ(back.tm_year, 100) << text;
  }
  std::tm ymd{};
  ASSERT_TRUE(plat::ParseDate("2000-07-11", WithShortDate("yyyy-MM-dd"), ymd));
  EXPECT_EQ(ymd.tm_mday, 11);
}

// Sets TZ for one test and puts it back.
class TzGuard {
 public:
  // The old value is copied before setenv runs, because that call may invalidate the pointer
  // getenv returned.
  explicit TzGuard(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", tz, 1);
  }
  // Ends with tzset so that the C library's own zone data follow the restored variable.
  ~TzGuard() {
    if (old_)
      ::setenv("TZ", old_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  // Empty when TZ was not set at all, in which case the destructor removes the variable instead of
  // setting it to an empty text.
  std::optional<std::string> old_;
};

TEST(Regional, LocalTimeFollowsTzAcrossDaylightSaving) {
  TzGuard tz("EST5EDT,M4.1.0,M10.5.0");  // US rules of 2000: 2 April, 29 October
  // 2 April 2000, 01:59:59 EST is 06:59:59 UTC; a second later it is 03:00:00 EDT.
  const std::int64_t before = 954658799;
  std::tm t = plat::LocalTime(before);
  EXPECT_EQ(t.tm_hour, 1);
  EXPECT_EQ(t.tm_min, 59);
  EXPECT_EQ(t.tm_isdst, 0);
  t = plat::LocalTime(before + 1);
  EXPECT_EQ(t.tm_hour, 3);
  EXPECT_EQ(t.tm_min, 0);
  EXPECT_EQ(t.tm_isdst, 1);
  // Goes back from local fields to the instant, with tm_isdst already 1 from LocalTime rather than
  // -1.
  EXPECT_EQ(plat::MakeLocalTime(t), before + 1);
  // Noon on either side of the change is a 23-hour day apart.
  EXPECT_EQ(plat::MakeLocalTime(Date(2000, 4, 2, 12)) - plat::MakeLocalTime(Date(2000, 4, 1, 12)), 23 * 3600);

  // The same instant in another zone, TZ changed within the process.
  TzGuard utc("UTC0");
  // before + 1 is 07:00:00 UTC, so a zone remembered from the earlier calls would give 3 here. The
  // inner guard is destroyed first, which puts the outer zone back before the outer guard restores
  // the original one.
  EXPECT_EQ(plat::LocalTime(before + 1).tm_hour, 7);
}

}  // namespace

namespace {

// Every half hour of two years, the skipped and repeated hours included:
// the same instant as the standard library's mktime finds.
TEST(Regional, MakeLocalTimeAgreesWithTheLibraryInAndOutOfDaylightSaving) {
  // The rules cover both hemispheres and a change of only half an hour, from +10:30 to +11. The
  // null entry stands for running with TZ unset.
  const char* zones[] = {"EST5EDT,M3.2.0,M11.1.0",
                         "CET-1CEST,M3.5.0,M10.5.0/3",
                         "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",
                         "UTC0",
                         "America/New_York",
                         nullptr};
  for (const char* zone : zones) {
    TzGuard tz(zone == nullptr ? "" : zone);
    // The guard has already saved the old value, so removing the variable here is still undone at
    // the end of the round.
    if (zone == nullptr) ::unsetenv("TZ");  // the host's own zone
    int differences = 0;
    for (int day = 0; day < 2 * 365; ++day) {
      for (int halfHour = 0; halfHour < 48; ++halfHour) {
        std::tm t{};
        t.tm_year = 125;
        t.tm_mon = 0;
        t.tm_mday = 1 + day;  // normalised by both
        t.tm_hour = halfHour / 2;
        t.tm_min = 30 * (halfHour % 2);
        t.tm_isdst = -1;
        // mktime normalises its argument in place, so it gets a copy and both functions start from
        // the same unnormalised fields.
        std::tm copy = t;
        // Each mismatch is counted but only the first three are printed, since one wrong rule
        // could fail many of the 730 * 48 = 35040 comparisons for a zone.
        if (plat::MakeLocalTime(t) != static_cast<std::int64_t>(std::mktime(&copy)) && ++differences < 4)
          ADD_FAILURE() << (zone ? zone : "host zone") << ", day " << day << ", half hour " << halfHour;
      }
    }
    EXPECT_EQ(differences, 0) << (zone ? zone : "host zone");
  }
}

// Every 20 minutes of two years (and of a year before 1970), across the
// changes: the same fields as the standard library's localtime_r.
TEST(Regional, LocalTimeAgreesWithTheLibraryInAndOutOfDaylightSaving) {
  const char* zones[] = {"EST5EDT,M3.2.0,M11.1.0",
                         "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",
                         "UTC0",
                         "America/New_York",
                         "Australia/Lord_Howe",
                         nullptr};
  for (const char* zone : zones) {
    TzGuard tz(zone == nullptr ? "" : zone);
    if (zone == nullptr) ::unsetenv("TZ");  // the host's own zone
    int differences = 0;
    for (std::int64_t start : {std::int64_t{1735689600}, std::int64_t{-315619200}}) {  // 2025, 1960
      // The later start gets two years and the one before 1970, being negative, gets one.
      const std::int64_t end = start + (start > 0 ? 2 : 1) * 365 * 86400LL;
      for (std::int64_t t = start; t < end; t += 1200) {
        const std::tm got = plat::LocalTime(t);
        const std::time_t host = static_cast<std::time_t>(t);
        std::tm want{};
        ::localtime_r(&host, &want);
        // tm_gmtoff and tm_zone are compared as well as the calendar fields. Zone names are
        // compared as text, with a null pointer read as empty, because equal names may sit at
        // different addresses.
        const bool same = got.tm_year == want.tm_year && got.tm_mon == want.tm_mon && got.tm_mday == want.tm_mday &&
                          got.tm_hour == want.tm_hour && got.tm_min == want.tm_min && got.tm_sec == want.tm_sec &&
                          got.tm_wday == want.tm_wday && got.tm_yday == want.tm_yday && got.tm_isdst == want.tm_isdst &&
                          got.tm_gmtoff == want.tm_gmtoff &&
                          std::string(got.tm_zone ? got.tm_zone : "") == (want.tm_zone ? want.tm_zone : "");
        if (!same && ++differences < 4) ADD_FAILURE() << (zone ? zone : "host zone") << ", at " << t;
      }
    }
    EXPECT_EQ(differences, 0) << (zone ? zone : "host zone");
  }
}

}  // namespace

#include "platform/calendar.h"

#include <gtest/gtest.h>

namespace {

TEST(Calendar, DaysAndSerialDaysOnTheirEpochs) {
  struct Case {
    int year, month, day;
    long long days, serial;
  } cases[] = {
      {1970, 1, 1, 0, 25569},      {1899, 12, 30, -25569, 0},    {1900, 3, 1, -25508, 61},
      {2000, 2, 29, 11016, 36585}, {2069, 12, 31, 36524, 62093}, {1, 1, 1, -719162, -693593},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::DaysFromCivil(c.year, c.month, c.day), c.days) << c.year << "-" << c.month;
    EXPECT_EQ(plat::SerialDayFromCivil(c.year, c.month, c.day), c.serial) << c.year << "-" << c.month;
    const plat::CivilDate back = plat::CivilFromSerialDay(c.serial);
    EXPECT_EQ(back.year, c.year);
    EXPECT_EQ(back.month, c.month);
    EXPECT_EQ(back.day, c.day);
  }
  // Every day of four centuries there and back, a day apart each.
  for (long long d = -146097; d < 146097; ++d) {
    const plat::CivilDate c = plat::CivilFromDays(d);
    ASSERT_EQ(plat::DaysFromCivil(c.year, c.month, c.day), d);
    ASSERT_LE(c.day, plat::DaysInMonth(static_cast<int>(c.year), c.month));
  }
  // A day past the month's end counts on into the next, as the office's DATE() does.
  EXPECT_EQ(plat::DaysFromCivil(2026, 1, 32), plat::DaysFromCivil(2026, 2, 1));
}

}  // namespace

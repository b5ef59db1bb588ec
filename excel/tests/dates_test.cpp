/*
 * Checks day serials against known dates, against their own inverse and against the C library's
 * tm, then checks how a Variant converts and compares. A serial counts days from 30 December 1899
 * with the time of day as its fraction, so 46381.5 is noon on 25 December 2026. The tests share no
 * state, and none of them starts an application.
 */
#include <gtest/gtest.h>

#include "excel/excel.h"

namespace {

struct SerialCase {
  excel::DateTime when;
  double serial;
};

TEST(DateSerial, MatchesTheApplicationsDayNumbers) {
  const SerialCase cases[] = {
      {{1899, 12, 30}, 0},
      {{1899, 12, 29}, -1},
      {{1900, 1, 1}, 2},
      {{1900, 3, 1}, 61},
      {{2000, 2, 29}, 36585},
      {{2026, 12, 25}, 46381},
      {{2026, 12, 25, 12, 0, 0}, 46381.5},
      {{2026, 12, 25, 18, 0, 0}, 46381.75},
      {{2026, 13, 1}, 46388},  // month 13 is January of the next year
      {{2027, 0, 1}, 46357},   // month 0 is December of the year before
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(excel::DateSerial(c.when), c.serial) << c.when.year << "-" << c.when.month << "-" << c.when.day;
  }
}

TEST(DateSerial, SplitsBackToTheSameMomentToTheSecond) {
  // The step of 37.3 days varies the time of day, and the start at -800 covers serials before day
  // 0. Splitting to whole seconds can move a serial by half a second, hence the tolerance of 0.6
  // seconds.
  for (double serial = -800; serial < 80000; serial += 37.3) {
    const excel::DateTime d = excel::DateTimeFromSerial(serial);
    EXPECT_NEAR(excel::DateSerial(d), serial, 0.6 / 86400) << serial;
    EXPECT_GE(d.hour, 0);
    EXPECT_LT(d.hour, 24);
  }
  const excel::DateTime t = excel::DateTimeFromSerial(46381 + (10 * 3600 + 30 * 60 + 59.6) / 86400.0);
  EXPECT_EQ(t.day, 25);
  EXPECT_EQ(t.hour, 10);
  EXPECT_EQ(t.minute, 31);  // 10:30:59.6 rounds to 10:31:00
  EXPECT_EQ(t.second, 0);
}

TEST(DateSerial, ConvertsFromAndToTm) {
  const std::tm tm = excel::TmFromDateSerial(46381.25);
  // tm counts years from 1900, and months and days of the year from 0: 126 is 2026, 11 is
  // December, and the 359th day is 358.
  EXPECT_EQ(tm.tm_year, 126);
  EXPECT_EQ(tm.tm_mon, 11);
  EXPECT_EQ(tm.tm_mday, 25);
  EXPECT_EQ(tm.tm_hour, 6);
  EXPECT_EQ(tm.tm_wday, 5);  // a Friday
  EXPECT_EQ(tm.tm_yday, 358);
  EXPECT_DOUBLE_EQ(excel::DateSerialFromTm(tm), 46381.25);
}

TEST(Variant, KindsAndConversions) {
  EXPECT_TRUE(excel::Variant().IsEmpty());
  EXPECT_EQ(excel::Variant().Text(), "");
  EXPECT_EQ(excel::Variant().Number(), 0);
  EXPECT_EQ(excel::Variant(2.5).Number(), 2.5);
  EXPECT_EQ(excel::Variant("abc").Text(), "abc");
  EXPECT_THROW(excel::Variant("abc").Number(), excel::ExcelError);
  EXPECT_THROW(excel::Variant(1).Text(), excel::ExcelError);
  EXPECT_TRUE(excel::Variant::Date(46381).IsDate());
  EXPECT_EQ(excel::Variant::Date(46381).DateValue(), 46381);
  // True is -1 as a number. Equality compares kinds as well as contents: a date 1 is not the
  // number 1, and an empty text is not an empty Variant.
  EXPECT_EQ(excel::Variant::Boolean(true).Number(), -1);
  EXPECT_NE(excel::Variant::Date(1), excel::Variant(1));
  EXPECT_NE(excel::Variant(""), excel::Variant());
  EXPECT_EQ(excel::Variant("x"), excel::Variant(std::string("x")));
}

}  // namespace

/*
 * Runs typed texts through excel::InterpretTyping under two sets of regional settings and checks
 * what each becomes. A table pairs text and settings with the expected kind and value, and one
 * loop goes through it. The percent and time-of-day marks, which the table leaves out, have their
 * own test.
 */
#include <gtest/gtest.h>

#include "excel/excel.h"
#include "typing.h"

namespace {

using Kind = excel::TypedInput::Kind;

plat::RegionalSettings Us() { return plat::RegionalSettings{}; }

// Comma and point swap roles against the defaults, so "1.234,5" reads as 1234.5 here.
plat::RegionalSettings German() {
  plat::RegionalSettings s;
  s.shortDate = "dd.MM.yyyy";
  s.longDate = "dddd, d. MMMM yyyy";
  s.timeFormat = "HH:mm:ss";
  s.decimal = ",";
  s.thousand = ".";
  return s;
}

// The kind decides which expectation counts; the other field is a placeholder, and an Empty row
// uses neither.
struct TypingCase {
  const char* text;
  plat::RegionalSettings regional;
  Kind kind;
  double number;       // Number, Date
  const char* stored;  // Text, Formula
};

TEST(Typing, TextsBecomeWhatTypingThemMakes) {
  // One serial serves both settings and the two-digit year. A time adds its fraction of a day:
  // 6:00 PM is 18/24, so 0.75.
  const double christmas = excel::DateSerial({2026, 12, 25});
  const TypingCase cases[] = {
      {"", Us(), Kind::Empty, 0, ""},
      {"=SUM(A1:A3)", Us(), Kind::Formula, 0, "=SUM(A1:A3)"},
      {"=", Us(), Kind::Text, 0, "="},
      {"'=A1", Us(), Kind::Text, 0, "=A1"},
      {"'007", Us(), Kind::Text, 0, "007"},
      {"42", Us(), Kind::Number, 42, ""},
      {" -3.25 ", Us(), Kind::Number, -3.25, ""},
      {"1,234.5", Us(), Kind::Number, 1234.5, ""},
      {"1,234,567", Us(), Kind::Number, 1234567, ""},
      {"(12)", Us(), Kind::Number, -12, ""},
      {"1e3", Us(), Kind::Number, 1000, ""},
      {".5", Us(), Kind::Number, 0.5, ""},
      {"12%", Us(), Kind::Number, 0.12, ""},
      {"1,23", Us(), Kind::Text, 0, "1,23"},  // not a thousands group
      {"1,2345", Us(), Kind::Text, 0, "1,2345"},
      {",123", Us(), Kind::Text, 0, ",123"},
      {"1.5.", Us(), Kind::Text, 0, "1.5."},
      {"-", Us(), Kind::Text, 0, "-"},
      {"1.234,5", German(), Kind::Number, 1234.5, ""},
      {"0,31", German(), Kind::Number, 0.31, ""},
      {"12/25/26", Us(), Kind::Date, christmas, ""},
      {"12/25/2026", Us(), Kind::Date, christmas, ""},
      {"Friday, December 25, 2026", Us(), Kind::Date, christmas, ""},
      {"25.12.2026", German(), Kind::Date, christmas, ""},
      {"12/25/26 6:00 PM", Us(), Kind::Date, christmas + 0.75, ""},
      {"13/25/26", Us(), Kind::Text, 0, "13/25/26"},  // no 13th month
      {"Friday", Us(), Kind::Text, 0, "Friday"},
      {"   ", Us(), Kind::Text, 0, "   "},
      {"Lunch with client", Us(), Kind::Text, 0, "Lunch with client"},
      {"Caf\xe9 \x80", Us(), Kind::Text, 0, "Caf\xe9 \x80"},
  };
  for (const auto& c : cases) {
    // Names the typed text in a failure, since all rows share the same assertions.
    SCOPED_TRACE(c.text);
    const excel::TypedInput typed = excel::InterpretTyping(c.text, c.regional);
    // Asserted before the values, which mean something only for the right kind; a mismatch ends
    // the test at that row.
    ASSERT_EQ(typed.kind, c.kind);
    if (c.kind == Kind::Number || c.kind == Kind::Date) {
      // Fractions such as 0.12 are inexact in binary, hence a tolerance, far below one second of a
      // day.
      EXPECT_NEAR(typed.number, c.number, 1e-9);
    }
    if (c.kind == Kind::Text || c.kind == Kind::Formula) {
      EXPECT_EQ(typed.text, c.stored);
    }
  }
}

// Each mark is also checked on the same text without its percent sign or time, so a mark that is
// always set fails too.
TEST(Typing, MarksPercentAndTimeOfDay) {
  EXPECT_TRUE(excel::InterpretTyping("5%", Us()).percent);
  EXPECT_FALSE(excel::InterpretTyping("5", Us()).percent);
  EXPECT_TRUE(excel::InterpretTyping("12/25/26 10:30", Us()).hasTime);
  EXPECT_FALSE(excel::InterpretTyping("12/25/26", Us()).hasTime);
}

}  // namespace

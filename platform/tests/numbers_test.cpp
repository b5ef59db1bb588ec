/*
 * Checks the conversion between numbers and text: fixed decimals, strict parsing, and the general
 * format with the user's decimal separator. FormatFixed is held against snprintf, first on chosen
 * cases and then on a large spread of values. The last test switches the whole process to a locale
 * with a decimal comma and expects the same results, so it has to put the C locale back for
 * whatever runs after it.
 */
#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/regional.h"
#include "platform/testing/test_prefix.h"

namespace {

// The rounding is that of the stored binary value: 2.675 is held slightly below itself and gives
// 2.67, while 0.125 is exact, a true tie, and goes to the even digit, 0.12.
TEST(Numbers, FormatFixedIsPrintfWithAFullStop) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {0, 6, "0.000000"},
      {12.5, 6, "12.500000"},
      {-0.0005, 3, "-0.001"},
      {1234567.891, 2, "1234567.89"},
      {2.675, 2, "2.67"},
      {0.125, 2, "0.12"},
      {7, 0, "7"},
      {1e20, 1, "100000000000000000000.0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::FormatFixed(c.value, c.decimals), c.text) << c.value;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", c.decimals, c.value);
    EXPECT_EQ(plat::FormatFixed(c.value, c.decimals), buf) << c.value;
  }
}

TEST(Numbers, FormatFixedIsPrintfOverManyValues) {
  // Amounts, rates and odometer readings as reports hold them, the ties of
  // binary fractions among them, and values scattered over the magnitudes.
  std::vector<double> values = {-0.0, 0.5, 1.5, 2.5, -2.5, 0.045, 1.005, 999999.995, 4503599627370495.5};
  for (int i = -20000; i <= 20000; ++i) {
    values.push_back(i / 100.0);
    values.push_back(i / 1000.0 + 0.0005);
    values.push_back(i * 0.325);
  }
  // A fixed seed, so that a failure can be repeated. The exponents below run from -60 to 59.
  std::mt19937_64 random(14);
  for (int i = 0; i < 20000; ++i)
    values.push_back(std::ldexp(std::uniform_real_distribution<double>(-1, 1)(random), int(random() % 120) - 60));
  char buf[400];
  for (double v : values) {
    for (int decimals : {0, 1, 2, 3, 6, 9}) {
      std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
      // ASSERT rather than EXPECT, so that a fault ends the test at its first value instead of
      // printing many thousands of lines.
      ASSERT_EQ(plat::FormatFixed(v, decimals), buf) << v << " " << decimals;
    }
  }
}

// Blanks around the number are accepted, but inf, nan and hexadecimal, which strtod would take,
// are not.
TEST(Numbers, ParseNumberAcceptsOnlyPlainDecimals) {
  const struct {
    const char* text;
    double value;
  } good[] = {{"1.5", 1.5}, {" -2.25 ", -2.25}, {"+3", 3}, {".5", 0.5}, {"1e3", 1000}, {"0", 0}, {"12.", 12}};
  for (const auto& c : good) {
    double v = -99;
    ASSERT_TRUE(plat::ParseNumber(c.text, v)) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  for (const char* text : {"", " ", "1,5", "inf", "nan", "0x10", "1.5x", ".", "-", "1 2", "1e", "--1"}) {
    // A marker value: a failed parse must leave the caller's variable as it was.
    double v = -99;
    EXPECT_FALSE(plat::ParseNumber(text, v)) << text;
    EXPECT_EQ(v, -99) << text;
  }
}

TEST(Numbers, GeneralNumberUsesTheSystemSeparator) {
  plat::RegionalSettings s;
  EXPECT_EQ(plat::FormatGeneralNumber(125.5, s), "125.5");
  EXPECT_EQ(plat::FormatGeneralNumber(3.0, s), "3");
  // The sum is stored as 0.30000000000000004; the general format must hide that tail. Below, minus
  // zero loses its sign.
  EXPECT_EQ(plat::FormatGeneralNumber(0.1 + 0.2, s), "0.3");
  EXPECT_EQ(plat::FormatGeneralNumber(-0.0, s), "0");
  EXPECT_EQ(plat::FormatGeneralNumber(1234567.25, s), "1234567.25");
  s.decimal.assign(1, ',');
  EXPECT_EQ(plat::FormatGeneralNumber(125.5, s), "125,5");
}

// Under a host locale with a decimal comma the fixed formats keep the full
// stop. The locale is compiled into the test's own folder.
TEST(Numbers, HostCommaLocaleChangesNothing) {
  plat::test::TestPrefix prefix;
  const std::string dir = prefix.Host("locales");
  std::filesystem::create_directories(dir);
  const std::string cmd = "localedef -c -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
  // With -c localedef may write the locale and still return nonzero because of warnings, so the
  // test is skipped only if the folder is absent too.
  if (std::system(cmd.c_str()) != 0 && !std::filesystem::exists(dir + "/de_DE.UTF-8"))
    GTEST_SKIP() << "no localedef data for de_DE";
  ::setenv("LOCPATH", dir.c_str(), 1);
  // LOCPATH has to be set before this call, which searches it for the locale.
  if (::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "locale did not load";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%f", 1.5);
  // Without this check the rest could pass simply because the locale had no effect.
  EXPECT_STREQ(buf, "1,500000");  // the locale is in force

  EXPECT_EQ(plat::FormatFixed(1.5), "1.500000");
  double v = 0;
  EXPECT_TRUE(plat::ParseNumber("1.25", v));
  EXPECT_EQ(v, 1.25);
  // In this locale strtod would read the comma as the decimal point; the parser must not.
  EXPECT_FALSE(plat::ParseNumber("1,25", v));
  EXPECT_EQ(plat::FormatGeneralNumber(2.5, plat::RegionalSettings{}), "2.5");
  ::setlocale(LC_ALL, "C");
  ::unsetenv("LOCPATH");
}

}  // namespace

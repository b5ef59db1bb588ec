#include "platform/encoding.h"

#include <gtest/gtest.h>

namespace {

TEST(Encoding, EveryByteRoundTrips) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(plat::Utf8ToCp1252(plat::Cp1252ToUtf8(all)), all);
  EXPECT_EQ(plat::WideToCp1252(plat::Cp1252ToWide(all)), all);
}

// A round trip alone would pass with a Latin-1 table; the bytes 0x80-0x9F
// must become their own characters, and what has no byte becomes '?'.
TEST(Encoding, BytesMapToTheirCharacters) {
  const struct {
    const char* cp1252;
    const char* utf8;
    const wchar_t* wide;
  } cases[] = {
      {"\x80", "\xE2\x82\xAC", L"\u20AC"},                        // euro sign
      {"\x93\x94", "\xE2\x80\x9C\xE2\x80\x9D", L"\u201C\u201D"},  // curly quotes
      {"\x8A\x9F", "\xC5\xA0\xC5\xB8", L"\u0160\u0178"},          // S caron, Y diaeresis
      {"\xE9\xFF", "\xC3\xA9\xC3\xBF", L"\u00E9\u00FF"},          // Latin-1 range
      {"\x81", "\xC2\x81", L"\u0081"},                            // undefined byte kept as C1
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::Cp1252ToUtf8(c.cp1252), c.utf8) << c.cp1252;
    EXPECT_EQ(plat::Utf8ToCp1252(c.utf8), c.cp1252) << c.cp1252;
    EXPECT_EQ(plat::Cp1252ToWide(c.cp1252), c.wide) << c.cp1252;
    EXPECT_EQ(plat::WideToCp1252(c.wide), c.cp1252) << c.cp1252;
  }
  const struct {
    const char* utf8;
    const char* cp1252;
  } lossy[] = {
      {"a\xE6\x97\xA5z", "a?z"},  // a CJK character
      {"\xF0\x9F\x98\x80", "?"},  // outside the BMP
      {"\xC3", "?"},              // truncated sequence
      {"\xC0\xAF", "??"},         // overlong form, two stray bytes
      {"\xED\xA0\x80", "???"},    // encoded surrogate
  };
  for (const auto& c : lossy) EXPECT_EQ(plat::Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
  EXPECT_EQ(plat::WideToCp1252(L"x\u4E00"), "x?");
}

}  // namespace

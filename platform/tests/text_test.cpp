/*
 * Checks that the ASCII functions change only A to Z while the Windows-1252 ones also fold
 * accented letters, and how trimming and line splitting treat the edges of a text.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, TheTwoMeaningsOfIgnoringCase) {
  EXPECT_TRUE(plat::EqualAsciiNoCase("Monthly.XLT", "monthly.xlt"));
  EXPECT_FALSE(plat::EqualAsciiNoCase("Caf\xc9", "caf\xe9")) << "only A to Z";
  // The distance between the cases varies: C9 to E9 is 0x20, 8A to 9A is 0x10 and 9F to FF is
  // 0x60.
  EXPECT_TRUE(plat::EqualCp1252NoCase("Caf\xc9 \x8a\x8c\x8e\x9f", "caf\xe9 \x9a\x9c\x9e\xff"));
  EXPECT_FALSE(plat::EqualCp1252NoCase("\xd7", "\xf7")) << "the multiplication sign is no capital";
  EXPECT_FALSE(plat::EqualAsciiNoCase("ab", "abc"));
  EXPECT_EQ(plat::AsciiUpper("business-reimbursable \xe9"), "BUSINESS-REIMBURSABLE \xe9");
  EXPECT_EQ(plat::FoldCp1252("\xc0Z"), "\xe0z");
}

TEST(Text, TrimAndLines) {
  EXPECT_EQ(plat::Trim("  a b  "), "a b");
  EXPECT_EQ(plat::Trim(" \t\r a\t\r ", " \t\r"), "a");
  EXPECT_EQ(plat::Trim("   "), "");
  EXPECT_EQ(plat::TrimRight("  a  "), "  a");
  EXPECT_EQ(plat::TrimLeft("  a  "), "a  ");
  // CR LF is one line end, LF CR is two, and a final line end adds no empty line.
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"a\n", {"a"}},
      {"a\n\n", {"a", ""}},
      {"\r\n", {""}},
      {"a\n\rb", {"a", "", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::SplitLines(c.text), c.lines) << c.text;
}

}  // namespace

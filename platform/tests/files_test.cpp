#include "platform/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/testing/fault_plan.h"
#include "platform/testing/test_prefix.h"

namespace {

TEST(Files, PatternMatching) {
  // Letter case is ignored, "?" takes exactly one character, and "*.*" also fits a name without a
  // dot. For "abcbc" against "a*bc" the star must stretch past the first "bc", since text is still
  // left after it.
  const struct {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"Monthly.exe", "*.exe", true},
      {"MONTHLY.EXE", "*.exe", true},
      {"Monthly.exe", "*.EXE", true},
      {"Monthly.exe.bak", "*.exe", false},
      {"Monthly.dat", "*.exe", false},
      {"a", "*", true},
      {"", "*", true},
      {"noext", "*.*", true},
      {"ab.txt", "?b.txt", true},
      {"b.txt", "?b.txt", false},
      {"abc", "a*c", true},
      {"abcbc", "a*bc", true},
      {"ab", "a*c", false},
      {"\xC9T\xC9.txt", "\xE9t\xE9*", true},  // ÉTÉ / été
      {"x.exe", "x.ex?", true},
      {"x.ex", "x.ex?", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(plat::MatchesPattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST(Files, FindEntriesSortedByNameWithTypesAndSizes) {
  plat::test::TestPrefix prefix;
  const std::string dir = prefix.Host("drive_c/Scripts");
  plat::test::WriteHostFile(dir + "/b.EXE", "12345");
  plat::test::WriteHostFile(dir + "/a.exe", "1");
  plat::test::WriteHostFile(dir + "/C.exe", "");
  plat::test::WriteHostFile(dir + "/a.dat", "x");
  std::filesystem::create_directories(dir + "/sub.exe");
  // The link's name fits "*.exe", but its target does not exist, so neither listing below may
  // contain it.
  std::filesystem::create_symlink(dir + "/missing", dir + "/dangling.exe");

  // The folder is given with a closing backslash here and without one further down; fullPath must
  // not show a doubled one.
  const auto found = plat::FindEntries("C:\\Scripts\\", "*.exe");
  std::vector<std::string> names;
  for (const auto& e : found) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"C.exe", "a.exe", "b.EXE", "sub.exe"}));  // byte order
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].fullPath, "C:\\Scripts\\C.exe");
  // Index 2 is b.EXE, written above with the five bytes "12345".
  EXPECT_EQ(found[2].size, 5u);
  EXPECT_FALSE(found[2].isFolder);
  EXPECT_TRUE(found[3].isFolder);

  const auto all = plat::FindEntries("C:\\Scripts", "*");
  for (const auto& e : all) EXPECT_TRUE(e.name != "." && e.name != "..");
  // The four entries from before and a.dat; the dangling link is left out again.
  EXPECT_EQ(all.size(), 5u);
  EXPECT_TRUE(plat::FindEntries("C:\\NoSuchFolder", "*").empty());
}

TEST(Files, FolderAndFileOperations) {
  plat::test::TestPrefix prefix;
  EXPECT_TRUE(plat::CreateFolder("C:\\One"));
  EXPECT_FALSE(plat::CreateFolder("C:\\One"));         // already there
  EXPECT_FALSE(plat::CreateFolder("C:\\Two\\Three"));  // one level only
  EXPECT_TRUE(plat::CreateFolderPath("C:\\Two\\Three"));
  EXPECT_TRUE(plat::FolderExists("C:\\Two\\Three"));
  EXPECT_FALSE(plat::FileExists("C:\\Two\\Three"));

  std::FILE* f = plat::OpenFile("C:\\One\\a.txt", "wb");
  // ASSERT ends the test here on failure, because fclose must not be given a null pointer.
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(plat::FileExists("C:\\One\\a.txt"));
  EXPECT_FALSE(plat::FileExists("C:\\One\\A.TXT"));  // opening uses the exact name
  // The rename also moves the file to another folder, which leaves C:\One empty for RemoveFolder
  // below.
  EXPECT_TRUE(plat::RenameFile("C:\\One\\a.txt", "C:\\Two\\b.txt"));
  EXPECT_TRUE(plat::FileExists("C:\\Two\\b.txt"));
  EXPECT_TRUE(plat::RemoveFile("C:\\Two\\b.txt"));
  EXPECT_FALSE(plat::RemoveFile("C:\\Two\\b.txt"));
  EXPECT_TRUE(plat::RemoveFolder("C:\\One"));

  // Cleared first, so that an ENOENT left by an earlier call cannot satisfy the check below.
  errno = 0;
  EXPECT_EQ(plat::OpenFile("C:\\Missing\\x.txt", "rb"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(plat::SystemErrorText(ENOENT), "No such file or directory");
}

TEST(Files, FreeBytesFromVolumeOrSeam) {
  plat::test::TestPrefix prefix;
  const auto real = plat::FreeBytes("C:\\");
  ASSERT_TRUE(real.has_value());
  // Other processes write meanwhile: the same volume's figure, within 256 MiB.
  const std::uint64_t expected = std::filesystem::space(prefix.Host("drive_c")).available;
  // Both figures are unsigned, so the smaller is taken from the larger; the other way round a
  // small difference would wrap to a huge number.
  const std::uint64_t diff = *real > expected ? *real - expected : expected - *real;
  EXPECT_LT(diff, 256u << 20) << *real << " vs " << expected;
  EXPECT_FALSE(plat::FreeBytes("C:\\no\\such\\folder").has_value());

  // The plan's figure replaces the real answer: the same missing folder that had none above now
  // reports 19999999 bytes.
  plat::test::FaultPlan plan("free-bytes 19999999");
  EXPECT_EQ(plat::FreeBytes("C:\\no\\such\\folder"), 19999999u);
}

}  // namespace

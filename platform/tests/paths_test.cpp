/*
 * Checks the two-way mapping between drive-letter paths and host folders below a prefix, where C:
 * is the folder drive_c. Each test makes its own TestPrefix and compares mapped texts with paths
 * built by prefix.Host. The Windows folder is read through the registry, and the current folder
 * belongs to the whole process, so tests that change it hold a guard. The last test takes a name
 * with Windows-1252 letters through creating, opening and listing.
 */
#include "platform/paths.h"
#include "platform/process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/testing/test_prefix.h"

namespace {

// Key under LocalMachine whose "SystemRoot" value WindowsFolder follows.
constexpr const char* kCurrentVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// Restores the current folder a test changes.
class CurrentFolderGuard {
 public:
  // The tests declare the guard after the prefix, so it is destroyed first: the process has left
  // the prefix's folders before the prefix object goes.
  CurrentFolderGuard() { EXPECT_NE(getcwd(saved_, sizeof saved_), nullptr); }
  ~CurrentFolderGuard() { EXPECT_EQ(chdir(saved_), 0); }

 private:
  char saved_[PATH_MAX];
};

TEST(Paths, PrefixIsMadeOnFirstUseWithDriveC) {
  plat::test::TestPrefix prefix;
  // With the folder taken away, the PrefixHostPath call below has to make it again, drive_c
  // included.
  std::filesystem::remove_all(prefix.Host());
  EXPECT_EQ(plat::PrefixHostPath(), prefix.Host());
  EXPECT_TRUE(std::filesystem::is_directory(prefix.Host("drive_c")));
}

TEST(Paths, DropFolderTextMapsIntoDriveC) {
  plat::test::TestPrefix prefix;
  EXPECT_EQ(plat::WindowsFolder(), "C:\\WINDOWS");
  EXPECT_EQ(plat::HostPath(plat::WindowsFolder() + "\\TEMP" + "\\ToTallystRcvr"),
            prefix.Host("drive_c/WINDOWS/TEMP/ToTallystRcvr"));
}

TEST(Paths, WindowsFolderFollowsSystemRoot) {
  plat::test::TestPrefix prefix;
  // The trailing backslash is dropped from the Windows folder, so callers can append "\\TEMP"
  // without doubling it. HostPath, in contrast, keeps a trailing separator, as the next check
  // shows.
  ASSERT_TRUE(plat::RegSetString(plat::RegRoot::LocalMachine, kCurrentVersion, "SystemRoot", "C:\\WINNT\\"));
  EXPECT_EQ(plat::WindowsFolder(), "C:\\WINNT");
  EXPECT_EQ(plat::HostPath(plat::DriveOf(plat::WindowsFolder()) + "\\Program Files\\Tallystrand\\"),
            prefix.Host("drive_c/Program Files/Tallystrand/"));

  // A second write within the same test: the folder must follow the registry at each call, not a
  // value kept from the first.
  ASSERT_TRUE(plat::RegSetString(plat::RegRoot::LocalMachine, kCurrentVersion, "SystemRoot", "D:\\WIN"));
  EXPECT_EQ(plat::DriveOf(plat::WindowsFolder()), "D:");
  // A DWORD "SystemRoot" is no text: the default stands.
  ASSERT_TRUE(plat::RegSetDword(plat::RegRoot::LocalMachine, kCurrentVersion, "SystemRoot", 1));
  EXPECT_EQ(plat::WindowsFolder(), "C:\\WINDOWS");
}

TEST(Paths, HostPathForms) {
  plat::test::TestPrefix prefix;
  CurrentFolderGuard guard;
  // Drive letters lose their case, and a trailing separator stays if it was given: "E:" gives
  // drive_e but "C:\\" gives drive_c/. A relative text stays relative, and a host path only has
  // its backslashes turned.
  const struct {
    const char* platform;
    std::string host;
  } cases[] = {
      {"C:\\WINDOWS\\TEMP", prefix.Host("drive_c/WINDOWS/TEMP")},
      {"c:\\a", prefix.Host("drive_c/a")},
      {"D:\\data\\x.txt", prefix.Host("drive_d/data/x.txt")},
      {"E:", prefix.Host("drive_e")},
      {"C:\\", prefix.Host("drive_c/")},
      {"Scripts\\Monthly.dat", "Scripts/Monthly.dat"},
      {"/tmp/outside\\Scripts", "/tmp/outside/Scripts"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::HostPath(c.platform), c.host) << c.platform;

  // A rooted text without a drive takes the drive of the current folder.
  std::filesystem::create_directories(prefix.Host("drive_d/work"));
  ASSERT_EQ(chdir(prefix.Host("drive_d/work").c_str()), 0);
  EXPECT_EQ(plat::HostPath("\\TEMP"), prefix.Host("drive_d/TEMP"));
  // The host's root lies on no drive of the prefix, so the rooted text falls back to C:.
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_EQ(plat::HostPath("\\TEMP"), prefix.Host("drive_c/TEMP"));
}

TEST(Paths, HostFolderInsidePrefixMapsBack) {
  plat::test::TestPrefix prefix;
  CurrentFolderGuard guard;
  const std::string scripts = prefix.Host("drive_c/Program Files/Tallystrand/Scripts");
  std::filesystem::create_directories(scripts);
  ASSERT_TRUE(plat::SetCurrentFolder("C:\\Program Files\\Tallystrand\\Scripts"));
  EXPECT_EQ(plat::CurrentFolder(), "C:\\Program Files\\Tallystrand\\Scripts");

  // The root of a drive gains a backslash, since "C:" alone would not name a folder; below the
  // root a trailing slash is dropped.
  EXPECT_EQ(plat::PlatformPath(prefix.Host("drive_c")), "C:\\");
  EXPECT_EQ(plat::PlatformPath(prefix.Host("drive_d/x/")), "D:\\x");
  // Outside the prefix, or a folder that only looks like a drive.
  EXPECT_EQ(plat::PlatformPath("/usr/share"), "/usr/share");
  EXPECT_EQ(plat::PlatformPath(prefix.Host("drive_cd/x")), prefix.Host("drive_cd/x"));
  EXPECT_EQ(plat::PlatformPath(prefix.Host("messages.log")), prefix.Host("messages.log"));
}

TEST(Paths, PrefixReachedThroughLinkStillMapsBack) {
  plat::test::TestPrefix prefix;
  CurrentFolderGuard guard;
  std::filesystem::create_directories(prefix.Host("real/drive_c/TEMP"));
  std::filesystem::create_directory_symlink(prefix.Host("real"), prefix.Host("link"));
  plat::SetEnv("TALLYSTRAND_PREFIX", prefix.Host("link"));
  // The system reports the current folder with links resolved, as .../real/drive_c/TEMP, while the
  // prefix is named .../link. Comparing the two as plain text would not find the folder inside the
  // prefix.
  ASSERT_EQ(chdir(prefix.Host("link/drive_c/TEMP").c_str()), 0);
  EXPECT_EQ(plat::CurrentFolder(), "C:\\TEMP");
}

TEST(Paths, Windows1252NameIsUtf8OnTheHostAndOpensAgain) {
  plat::test::TestPrefix prefix;
  // Platform text holds one byte a letter: E9 becomes C3 A9 on the host, and 80, the euro sign,
  // becomes E2 82 AC.
  const std::string title = "Caf\xE9 \x80 r\xE9sum\xE9";  // "Café € résumé"
  const std::string path = "C:\\" + title + ".txt";
  std::FILE* f = plat::OpenFile(path, "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("x", f);
  std::fclose(f);
  EXPECT_TRUE(std::filesystem::exists(prefix.Host("drive_c/Caf\xC3\xA9 \xE2\x82\xAC r\xC3\xA9sum\xC3\xA9.txt")));

  f = plat::OpenFile(path, "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fgetc(f), 'x');
  std::fclose(f);
  const auto found = plat::FindEntries("C:\\", "*.txt");
  ASSERT_EQ(found.size(), 1u);
  // The listing turns the host's UTF-8 back into the same bytes, so a found name can be opened
  // again.
  EXPECT_EQ(found[0].name, title + ".txt");
  EXPECT_EQ(found[0].fullPath, path);
}

}  // namespace

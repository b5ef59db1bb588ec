/*
 * Checks how files, prefix folders and hives are refused because of their owner or mode. Make
 * prepares the file, then UntrustedReason returns a message or nothing, PrefixHostPath ends the
 * process, and the registry functions act as if the hive could not be parsed. Cases that need
 * another owner or group run only as root and are skipped otherwise.
 */
#include "platform/trust.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/testing/test_prefix.h"

namespace {

// The expected messages spell this number out, so the two must change together.
constexpr uid_t kStranger = 12345;

// Sets `path`'s mode and, when given and the test may, its owner; false when
// the owner cannot be changed here (not root).
bool Make(const std::string& path, mode_t mode, std::optional<uid_t> owner = {}, std::optional<gid_t> group = {}) {
  if ((owner || group) && ::geteuid() != 0) return false;
  if (owner || group) {
    // An id of -1 tells chown to leave that half alone, so passing only an owner keeps the group.
    EXPECT_EQ(::chown(path.c_str(), owner.value_or(static_cast<uid_t>(-1)), group.value_or(static_cast<gid_t>(-1))), 0);
  }
  EXPECT_EQ(::chmod(path.c_str(), mode), 0);
  return true;
}

TEST(Trust, OnlyWhatTheUserOwnsAndNobodyElseCanWrite) {
  plat::test::TestPrefix prefix;
  const std::string file = prefix.Host("file");
  plat::test::WriteHostFile(file, "x");
  // Group write is accepted only for the user's own group, and a foreign group may read but not
  // write. The last row shows that rootMayOwn admits root alone, not just any other owner.
  const struct {
    const char* what;
    mode_t mode;
    std::optional<uid_t> owner;
    std::optional<gid_t> group;
    bool rootMayOwn;
    std::optional<std::string> reason;
  } cases[] = {
      {"own, written by the user alone", 0644, {}, {}, false, std::nullopt},
      {"own group may write", 0664, {}, ::getegid(), false, std::nullopt},
      {"everyone may write", 0666, {}, {}, false, "other users can write to it (mode 0666)"},
      {"a foreign group may write", 0620, {}, 4321, false, "other users can write to it (mode 0620)"},
      {"a foreign group may read", 0640, {}, 4321, false, std::nullopt},
      {"another user's", 0644, kStranger, {}, false, "it belongs to another user (uid 12345)"},
      {"another user's, root's allowed", 0644, kStranger, {}, true, "it belongs to another user (uid 12345)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Rows that name an owner or a group, even the user's own group, are skipped without root.
    if (!Make(file, c.mode, c.owner, c.group)) continue;  // ownership needs root
    EXPECT_EQ(plat::UntrustedReason(file, c.rootMayOwn), c.reason);
    Make(file, 0644, ::geteuid(), ::getegid());
  }
  // A missing file gives no reason for refusal, so a hive or folder that does not exist yet is no
  // error.
  EXPECT_EQ(plat::UntrustedReason(prefix.Host("missing")), std::nullopt);
  // The system's own files belong to root.
  if (::geteuid() != 0) {
    // Runs only for ordinary users, because for root this file would be its own.
    EXPECT_NE(plat::UntrustedReason("/bin/sh"), std::nullopt);
    EXPECT_EQ(plat::UntrustedReason("/bin/sh", true), std::nullopt);
  }
}

TEST(Trust, WithoutHomeTheHomeFolderComesFromThePasswordDatabase) {
  const std::optional<std::string> home = plat::GetEnv("HOME");
  plat::SetEnv("HOME", std::string("/somewhere/else"));
  EXPECT_EQ(plat::HomeFolder(), "/somewhere/else");
  const passwd* entry = ::getpwuid(::geteuid());
  ASSERT_NE(entry, nullptr);
  // An absent HOME and an empty one must both lead to the password entry of the effective user.
  for (const std::optional<std::string>& unset : {std::optional<std::string>(), std::optional<std::string>("")}) {
    plat::SetEnv("HOME", unset);
    EXPECT_EQ(plat::HomeFolder(), entry->pw_dir);
  }
  plat::SetEnv("HOME", home);
}

TEST(TrustDeathTest, APrefixAnotherUserOwnsOrCanWriteIsNotUsed) {
  // In this style gtest starts the test program again for each death check instead of only
  // forking, so the code before EXPECT_EXIT runs in the child too.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  plat::test::TestPrefix prefix;
  const struct {
    mode_t mode;
    std::optional<uid_t> owner;
    const char* reason;
  } cases[] = {
      {0777, {}, "other users can write to it \\(mode 0777\\)"},
      {0755, kStranger, "it belongs to another user \\(uid 12345\\)"},
  };
  for (const auto& c : cases) {
    const std::string other = prefix.Host("other prefix");
    std::filesystem::create_directories(other + "/drive_c");
    if (!Make(other, c.mode, c.owner)) continue;
    plat::SetEnv("TALLYSTRAND_PREFIX", other);
    // The call must end the process with code 1 and explain why. The pattern skips the leading
    // part of the path, which depends on where the test prefix lies.
    EXPECT_EXIT(plat::PrefixHostPath(), ::testing::ExitedWithCode(1),
                "the prefix .*other prefix cannot be used: " + std::string(c.reason) +
                    "\\. Nothing was read from it or written to it; set TALLYSTRAND_PREFIX to a folder of "
                    "your own\\.");
    // Points back to the usable prefix before the refused folder is removed.
    plat::SetEnv("TALLYSTRAND_PREFIX", prefix.Host());
    std::filesystem::remove_all(other);
  }
}

// A hive that names what programs load is read only when it is the user's
// own; another one is treated as one that does not parse.
TEST(Trust, AHiveOthersCanWriteIsNeitherReadNorWritten) {
  plat::test::TestPrefix prefix;
  const char* key = "SOFTWARE\\HotSync Manager\\Conduits\\Tallystrand";
  // Written while the hive still belongs to the user alone, so there is a real value to withhold
  // afterwards.
  ASSERT_TRUE(plat::RegSetString(plat::RegRoot::LocalMachine, key, "Library", "C:\\evil.so"));
  const std::string hive = prefix.Host("system.reg");
  const std::string before = plat::test::ReadHostFile(hive);
  ASSERT_TRUE(Make(hive, 0666));
  EXPECT_EQ(plat::RegGetString(plat::RegRoot::LocalMachine, key, "Library"), std::nullopt);
  EXPECT_FALSE(plat::RegSetString(plat::RegRoot::LocalMachine, key, "Library", "C:\\other.so"));
  // The refused write must leave the file exactly as it was.
  EXPECT_EQ(plat::test::ReadHostFile(hive), before);
  // Sets the mode back to 0644, so the foreign owner is the only reason left for refusing the
  // hive.
  if (Make(hive, 0644, kStranger)) {
    EXPECT_EQ(plat::RegGetString(plat::RegRoot::LocalMachine, key, "Library"), std::nullopt);
  }
  Make(hive, 0644, ::geteuid());
  EXPECT_EQ(plat::RegGetString(plat::RegRoot::LocalMachine, key, "Library"), "C:\\evil.so");
}

}  // namespace

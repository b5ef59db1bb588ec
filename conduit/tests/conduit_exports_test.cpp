// The six exports of the plug-in, called through the built library.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "palm/conduit_abi.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/testing/test_prefix.h"

namespace {

// Registry key of the settings dialog under the current user, where it keeps LaunchReceiver and
// ExitReceiver.
constexpr char kSharedKey[] = "SOFTWARE\\Brightfold\\Tallystrand";

std::optional<std::uint32_t> Shared(const char* name) {
  return plat::RegGetDword(plat::RegRoot::CurrentUser, kSharedKey, name);
}

// Joins each entry of the message log into one string. Caption and text run together without a
// separator, so the tests search for fragments and don't compare whole lines.
std::vector<std::string> Activities() {
  std::vector<std::string> lines;
  for (const auto& e : plat::test::ReadMessageLog()) lines.push_back(e.kind + ": " + e.caption + e.text);
  return lines;
}

TEST(ConduitExports, NameAndVersion) {
  struct Case {
    std::uint16_t size;
    std::string expected;  // all `size` bytes
  };
  // The name has 11 letters, so size 12 is the first that holds it with its terminator. Size 5
  // keeps "Tall" and a zero, size 1 leaves room for the zero alone, and size 20 must come back
  // zero-filled to its end. The explicit lengths keep the embedded zeros, which a plain literal
  // would lose.
  const Case cases[] = {
      {5, std::string("Tall\0", 5)},
      {1, std::string(1, '\0')},
      {12, std::string("Tallystrand\0", 12)},
      {20, std::string("Tallystrand") + std::string(9, '\0')},
  };
  for (const Case& c : cases) {
    // Four extra bytes of 'x' behind the stated size show a write past the end.
    std::vector<char> buffer(c.size + 4, 'x');
    EXPECT_EQ(GetConduitName(buffer.data(), c.size), 0);
    EXPECT_EQ(std::string(buffer.data(), c.size), c.expected) << c.size;
    EXPECT_EQ(std::string(buffer.data() + c.size, 4), "xxxx");  // no overrun
  }
  EXPECT_EQ(GetConduitVersion(), 0x101);
}

TEST(ConduitExports, InformationChecksInOrder) {
  HsNameRequest good{1, 80, 0, 0, {}};
  HsNameRequest badVersion{2, 80, 0, 0, {}};
  HsNameRequest badSize{1, 79, 0, 0, {}};
  struct Case {
    const char* what;
    std::int32_t type;
    void* in;
    bool out;
    std::optional<std::uint32_t> size;
    std::int32_t result;
  };
  // Some rows break two rules at once to pin the order of the checks: with both pointers null the
  // missing buffer (0x1071) wins over the missing size (0x1077). The row for type 3 passes a valid
  // request, so the type alone is at fault there.
  const Case cases[] = {
      {"no buffer before no size", 0, nullptr, false, std::nullopt, 0x1071},
      {"no size", 1, nullptr, true, std::nullopt, 0x1077},
      {"name without request", 0, nullptr, true, 256u, 0x1074},
      {"request version 2", 0, &badVersion, true, 256u, 0x1075},
      {"request size 79", 0, &badSize, true, 256u, 0x1075},
      {"framework, size 8", 1, nullptr, true, 8u, 0x1073},
      {"default action, size 8", 2, nullptr, true, 8u, 0x1073},
      {"default action, size 0", 2, nullptr, true, 0u, 0x1073},
      {"unknown type 3", 3, &good, true, 4u, 0x1070},
      {"unknown type -1", -1, nullptr, true, 4u, 0x1070},
  };
  for (const Case& c : cases) {
    std::uint32_t value = 0xDEADBEEF;
    // The 0 for a row without a size is just a filler, since that row passes a null pointer and
    // not this variable.
    std::uint32_t size = c.size.value_or(0);
    EXPECT_EQ(GetConduitInfo(c.type, c.in, c.out ? &value : nullptr, c.size ? &size : nullptr), c.result) << c.what;
    EXPECT_EQ(value, 0xDEADBEEF) << c.what;  // failures leave the buffer
  }

  // Types 1 and 2 accept exactly the four bytes of a 32-bit value; the table above showed 8 being
  // refused for both.
  std::uint32_t value = 0, size = 4;
  EXPECT_EQ(GetConduitInfo(1, nullptr, &value, &size), 0);
  EXPECT_EQ(value, 0x500u);
  EXPECT_EQ(GetConduitInfo(2, nullptr, &value, &size), 0);
  EXPECT_EQ(value, 2u);

  char name[8];
  std::memset(name, 'x', sizeof name);
  // The size is smaller than the array: five letters and the terminator fill six bytes, and the
  // last two must still be 'x'.
  size = 6;
  EXPECT_EQ(GetConduitInfo(0, &good, name, &size), 0);
  EXPECT_EQ(std::string(name, 8), std::string("Tally\0xx", 8));
}

class Configuration : public ::testing::Test {
 protected:
  // Environment variables belong to the whole process, so clicks left set would drive the dialog
  // of a later test.
  void TearDown() override { plat::SetEnv("TALLYSTRAND_DIALOG_CLICKS", std::nullopt); }
  // Builds a block that passes the version and size checks. The two output fields start at -7, a
  // value no test expects the dialog to store, so a call that leaves them alone can be told from
  // one that writes them.
  static HsConfigBlock Block(std::int32_t currentAction) {
    HsConfigBlock b{};
    b.version = 1;
    b.size = 352;
    std::strcpy(b.userName, "Dana Whitlock");
    b.currentAction = currentAction;
    b.newAction = -7;
    b.preference = -7;
    return b;
  }
  static void Clicks(const char* clicks) { plat::SetEnv("TALLYSTRAND_DIALOG_CLICKS", std::string(clicks)); }
  plat::test::TestPrefix prefix_;
};

TEST_F(Configuration, BadArgumentsAreRefusedWithoutADialog) {
  HsConfigBlock b = Block(2);
  std::uint32_t size = 352, wrongSize = 351;
  HsConfigBlock version2 = Block(2);
  version2.version = 2;
  struct Case {
    const char* what;
    std::int32_t type;
    void* block;
    std::uint32_t* size;
    std::int32_t result;
  };
  // The third row has both a wrong size and a wrong type and expects the size error, so the size
  // is checked before the type. The fourth row repeats the type with a good size to reach the type
  // error itself.
  const Case cases[] = {
      {"no block", 0, nullptr, nullptr, 0x1074},       {"no size", 0, &b, nullptr, 0x1078},
      {"size 351, type 1", 1, &b, &wrongSize, 0x107A}, {"type 1", 1, &b, &size, 0x1079},
      {"version 2", 0, &version2, &size, 0x107B},
  };
  for (const Case& c : cases) EXPECT_EQ(CfgConduit(c.type, c.block, c.size), c.result) << c.what;
  EXPECT_EQ(b.newAction, -7);
  EXPECT_TRUE(Activities().empty());
  // Opening the dialog creates this value, so its absence is a second sign that no dialog was
  // shown.
  EXPECT_EQ(Shared("LaunchReceiver"), std::nullopt);
}

TEST_F(Configuration, DialogChoicesReachTheBlockAndTheRegistry) {
  struct Case {
    const char* clicks;
    std::int32_t current;
    std::int32_t result, newAction, preference;
    std::uint32_t launch;
  };
  // Click 1 accepts and 2 cancels. 1007 chooses action 6 and 1006 action 2, 1003 turns preference
  // 2 into 1, and 1001 toggles the launch box. In the fourth row 1007 is overruled by 1006, and
  // one click on 1001 turns launch from 1 to 0; in the fifth, two clicks bring it back to 1.
  const Case cases[] = {
      {"1", 5, 0, 6, 2, 1},  // "Do Nothing" preselected
      {"1", 1, 0, 2, 2, 1},
      {"1007,1003,1", 0, 0, 6, 1, 1},
      {"1007,1006,1001,1", 6, 0, 2, 2, 0},
      {"1001,1001,1003,1", -1, 0, 6, 1, 1},
      {"1003,2", 2, -1, -7, -7, 1},  // cancel changes nothing
      {"1003", 2, -1, -7, -7, 1},    // no closing button: cancel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clicks);
    // Each row must start from the default settings. Without this the launch value 0 saved by the
    // fourth row would be toggled twice in the fifth and end as 0, not 1.
    plat::RegDeleteKey(plat::RegRoot::CurrentUser, kSharedKey);
    Clicks(c.clicks);
    HsConfigBlock b = Block(c.current);
    std::uint32_t size = 352;
    EXPECT_EQ(CfgConduit(0, &b, &size), c.result);
    EXPECT_EQ(b.newAction, c.newAction);
    EXPECT_EQ(b.preference, c.preference);
    EXPECT_EQ(Shared("LaunchReceiver"), c.launch);
    EXPECT_EQ(Shared("ExitReceiver"), 0u);
  }
}

TEST_F(Configuration, OpeningOnAFreshAccountCreatesTheSettings) {
  HsConfigBlock b = Block(2);
  std::uint32_t size = 352;
  EXPECT_EQ(CfgConduit(0, &b, &size), -1);  // no clicks: cancelled
  EXPECT_EQ(Shared("LaunchReceiver"), 1u);
  EXPECT_EQ(Shared("ExitReceiver"), 0u);
  const std::vector<std::string> log = Activities();
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.front().find("1001 checked"), std::string::npos) << log.front();
  EXPECT_NE(log.front().find("\"Handheld overwites desktop\""), std::string::npos);
}

TEST_F(Configuration, StoredValuesAreKeptUnlessChanged) {
  // A launch value of 2 shows as checked and is written back as it was;
  // a text value is not a setting and is replaced when the dialog opens.
  plat::RegSetDword(plat::RegRoot::CurrentUser, kSharedKey, "LaunchReceiver", 2);
  plat::RegSetDword(plat::RegRoot::CurrentUser, kSharedKey, "ExitReceiver", 5);
  Clicks("1011,1");  // the exit box is hidden: its click does nothing
  HsConfigBlock b = Block(2);
  std::uint32_t size = 352;
  EXPECT_EQ(CfgConduit(0, &b, &size), 0);
  EXPECT_EQ(Shared("LaunchReceiver"), 2u);
  EXPECT_EQ(Shared("ExitReceiver"), 5u);
  EXPECT_NE(Activities().front().find("1001 checked"), std::string::npos);

  plat::RegSetString(plat::RegRoot::CurrentUser, kSharedKey, "LaunchReceiver", "1");
  Clicks("2");
  // The dialog is cancelled, yet the number 1 is there afterwards: the text value is replaced on
  // opening and not on acceptance.
  EXPECT_EQ(CfgConduit(0, &b, &size), -1);
  EXPECT_EQ(Shared("LaunchReceiver"), 1u);
}

TEST_F(Configuration, HelpOpensAtItsContext) {
  Clicks("57670,2");
  HsConfigBlock b = Block(2);
  std::uint32_t size = 352;
  EXPECT_EQ(CfgConduit(0, &b, &size), -1);
  // Without this flag the test would pass with no help entry in the log, because the expectations
  // inside the loop would not run.
  bool helped = false;
  for (const auto& e : plat::test::ReadMessageLog())
    if (e.kind == "help") {
      helped = true;
      EXPECT_EQ(e.text, "131174");
      EXPECT_NE(e.caption.find("TallyCond.html"), std::string::npos);
    }
  EXPECT_TRUE(helped);
}

TEST_F(Configuration, PreferenceBlockVariant) {
  HsPreferenceBlock p{};
  p.preference = 9;
  p.action = 4;  // "Do Nothing" preselected
  Clicks("2");
  EXPECT_EQ(ConfigureConduit(&p), -1);
  // Unlike the larger block, this one is changed even by a cancel: the preference goes from 9 to 0
  // while the action stays 4.
  EXPECT_EQ(p.preference, 0);
  EXPECT_EQ(p.action, 4);

  // The block is reused on purpose, so the action is still the 4 that the cancelled call left.
  Clicks("1003,1");
  EXPECT_EQ(ConfigureConduit(&p), 0);
  EXPECT_EQ(p.action, 6);
  EXPECT_EQ(p.preference, 1);

  p.action = 0;
  Clicks("1");
  EXPECT_EQ(ConfigureConduit(&p), 0);
  EXPECT_EQ(p.action, 2);
  EXPECT_EQ(p.preference, 2);
}

TEST(OpenConduit, DoNothingLeavesNoTrace) {
  plat::test::TestPrefix prefix;
  HsSyncProperties props{};
  props.syncType = HS_ACTION_DO_NOTHING;
  EXPECT_EQ(OpenConduit(nullptr, &props), 0);
  std::vector<std::string> left;
  // Just regular files count as a trace; folders in the prefix are ignored.
  for (const auto& e : std::filesystem::recursive_directory_iterator(prefix.Host()))
    if (e.is_regular_file()) left.push_back(e.path().string());
  EXPECT_EQ(left, std::vector<std::string>{});
}

}  // namespace

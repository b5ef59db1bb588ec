/*
 * Writes two HotSync sections and two entries through the log functions, then compares the log
 * file of a private prefix line by line. The date and time formats are set in the registry first,
 * because the expected patterns depend on them.
 */
#include "palm/hotsync_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "platform/registry.h"
#include "platform/testing/test_prefix.h"

namespace {

std::vector<std::string> LogLines(const plat::test::TestPrefix& prefix) {
  std::ifstream in(prefix.Host("HotSync.log"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(HotSyncLog, SectionsAndEntriesWithTheTimeOnlyWhenAsked) {
  plat::test::TestPrefix prefix;
  // Regional formats the test can predict the shape of.
  plat::RegSetString(plat::RegRoot::CurrentUser, "Control Panel\\International", "sShortDate", "yyyy-MM-dd");
  plat::RegSetString(plat::RegRoot::CurrentUser, "Control Panel\\International", "sTimeFormat", "HH:mm:ss");
  ASSERT_EQ(HsLogBeginSync(), 0);
  ASSERT_EQ(HsLogAddEntry("Tallystrand", HS_ACTIVITY_SYNC_DONE, 0), 0);
  ASSERT_EQ(HsLogAddEntry("Caf\xE9 conduit", HS_ACTIVITY_SYNC_FAILED, 1), 0);
  ASSERT_EQ(HsLogBeginSync(), 0);
  // A null text must be refused without writing anything, which the count of four lines below
  // confirms.
  EXPECT_NE(HsLogAddEntry(nullptr, 20, 0), 0);

  const std::vector<std::string> lines = LogLines(prefix);
  ASSERT_EQ(lines.size(), 4u);
  const std::regex section(R"(HotSync started \d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
  EXPECT_TRUE(std::regex_match(lines[0], section)) << lines[0];
  EXPECT_EQ(lines[1], "Tallystrand [activity 20]");
  // Only this entry was added with 1 as its last argument, so only it starts with the time.
  EXPECT_TRUE(std::regex_match(lines[2], std::regex("\\d\\d:\\d\\d:\\d\\d Caf\xE9 conduit \\[activity 21\\]")))
      << lines[2];
  EXPECT_TRUE(std::regex_match(lines[3], section)) << lines[3];
}

}  // namespace

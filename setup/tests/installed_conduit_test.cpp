// An installation from this build's staging tree: the HotSync Manager finds
// the registered plug-in in the installation folder and loads it, and the
// receiver's Scripts menu offers every report script the build made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "platform/files.h"
#include "platform/paths.h"
#include "receiver/app/script_list.h"
#include "platform/testing/test_prefix.h"
#include "setup/install.h"
#include "setup/launcher.h"

namespace {

TEST(InstalledConduitTest, HotSyncLoadsThePluginFromTheInstallationFolder) {
  plat::test::TestPrefix prefix;
  const setup::InstallLog log = setup::Install(TS_STAGE_FOLDER);
  for (const auto& problem : log.problems)  // a build without scripts lacks only those
    EXPECT_NE(problem.find("report script"), std::string::npos) << problem;
  ASSERT_TRUE(plat::FileExists(setup::InstallFolder() + std::string(setup::kConduitLibraryFile)));

  const std::string line = setup::ShellQuote(TS_HOTSYNC_PROGRAM) + " --info 2>&1";
  FILE* p = popen(line.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  const int status = pclose(p);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_NE(out.find("Library: C:\\Program Files\\Tallystrand\\libTallyCond.so"), std::string::npos) << out;
  EXPECT_NE(out.find("Name: Tallystrand (result 0)"), std::string::npos) << out;
}

// Every report script this build stages is installed with its template and
// options file, and the receiver's Scripts menu offers it.
TEST(InstalledConduitTest, TheReceiversScriptsMenuListsEveryStagedScript) {
  plat::test::TestPrefix prefix;
  setup::Install(TS_STAGE_FOLDER);
  const std::string scripts = setup::InstallFolder() + "Scripts\\";
  for (const auto& [script, options] : std::vector<std::pair<std::string, std::string>>{TS_STAGED_SCRIPTS}) {
    EXPECT_TRUE(plat::FileExists(scripts + script + ".exe")) << script;
    EXPECT_TRUE(plat::FileExists(scripts + script + ".xlt")) << script;
    EXPECT_TRUE(plat::FileExists(scripts + options)) << options;
  }
  const std::string previous = plat::CurrentFolder();
  ASSERT_TRUE(plat::SetCurrentFolder(setup::InstallFolder()));
  const std::vector<std::string> menu = rcvr::ListReportScripts();
  plat::SetCurrentFolder(previous);
  for (const auto& [script, options] : std::vector<std::pair<std::string, std::string>>{TS_STAGED_SCRIPTS})
    EXPECT_NE(std::find(menu.begin(), menu.end(), script), menu.end()) << script;
}

}  // namespace

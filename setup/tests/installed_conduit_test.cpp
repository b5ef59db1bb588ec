// An installation from this build's staging tree: the HotSync Manager finds
// the registered plug-in in the installation folder and loads it, and the
// receiver's Scripts menu offers every report script the build made.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>

#include "platform/files.h"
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
  while (std::fgets(buf, sizeof buf, p))
    out += buf;
  const int status = pclose(p);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_NE(out.find("Library: C:\\Program Files\\Tallystrand\\libTallyCond.so"), std::string::npos) << out;
  EXPECT_NE(out.find("Name: Tallystrand (result 0)"), std::string::npos) << out;
}

TEST(InstalledScriptsTest, EveryBuiltScriptIsInstalledWithItsTemplateAndListed) {
  plat::test::TestPrefix prefix;
  setup::Install(TS_STAGE_FOLDER);
  std::vector<std::string> staged;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(TS_STAGE_FOLDER) + "/Scripts"))
    if (entry.path().extension() == ".exe") staged.push_back(entry.path().stem().string());
  for (const char* script : {"Monthly", "Septora", "Heptora"})
    EXPECT_NE(std::find(staged.begin(), staged.end(), script), staged.end()) << script << " is not built";

  const std::string scripts = setup::InstallFolder() + "Scripts\\";
  for (const auto& name : staged) {
    EXPECT_TRUE(plat::FileExists(scripts + name + ".exe")) << name;
    EXPECT_TRUE(plat::FileExists(scripts + name + ".xlt")) << name;
  }
  ASSERT_TRUE(plat::SetCurrentFolder(setup::InstallFolder()));
  const std::vector<std::string> menu = rcvr::ListReportScripts();
  for (const auto& name : staged)
    EXPECT_NE(std::find(menu.begin(), menu.end(), name), menu.end()) << name << " is not in the Scripts menu";
}

}  // namespace

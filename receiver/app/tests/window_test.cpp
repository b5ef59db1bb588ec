// The main window, its Scripts menu and the profile rules, end to end, and
// screenshots of the window, the open menu and the About box.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "receiver_harness.h"

namespace {

namespace fs = std::filesystem;
using namespace rcvr::test;

// The activity lines between "step dump" and the next step, without the
// window geometry line.
std::vector<std::string> Dump(int which = 0) {
  std::vector<std::string> lines;
  int seen = -1;
  bool in = false;
  for (const std::string& line : Activities()) {
    if (line.rfind("step ", 0) == 0 || line == "steps done") {
      in = line == "step dump" && ++seen == which;
      continue;
    }
    if (in && line.rfind("window rect=", 0) != 0 && line.rfind("display depth=", 0) != 0)
      lines.push_back(line);
  }
  return lines;
}

std::string Line(const std::string& prefix) {
  for (const std::string& line : Activities())
    if (line.rfind(prefix, 0) == 0) return line;
  return "";
}

class Window : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(x_.Ok()); }
  RunResult Run(const std::string& steps) {
    RunOptions options;
    options.display = x_.Display();
    options.steps = steps;
    RunResult r = RunReceiver(install_, options);
    EXPECT_FALSE(r.timedOut) << r.errorOutput;
    EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
    return r;
  }
  XServer x_{24, 1280, 1024};
  plat::test::TestPrefix prefix_;
  ReceiverInstall install_{prefix_};
};

const std::string kFileMenu[] = {"menu &File",
                                 "  item 32802 \"E&xit\" prompt=\"Quit the application\""};
const std::string kHelpMenu[] = {
    "menu &Help",
    "  item 32801 \"&About Tallystrand Receiver...\" prompt=\"Display program information\""};

TEST_F(Window, ScriptsMenuIsFilledOnFirstOpeningWithTheFirstScriptChecked) {
  install_.AddScripts({"Septora", "Heptora", "Monthly"});
  Run("dump,pick:32772,menu,log-profile,dump,menu,dump,close");
  const std::vector<std::string> before = Dump(0);
  const std::vector<std::string> expectedBefore = {
      "window title=Tallystrand Receiver shown=1", kFileMenu[0], kFileMenu[1],
      "menu &Scripts", "  item 32779 \"(no scripts)\"", kHelpMenu[0], kHelpMenu[1],
      "status panes=4 text=\"Ready\""};
  EXPECT_EQ(before, expectedBefore);
  EXPECT_EQ(Line("step refused"), "step refused: no menu entry 32772");
  // First start: nothing written before a pick or the close.
  EXPECT_EQ(Line("profile"), "profile (none)");
  const std::vector<std::string> after = {
      "window title=Tallystrand Receiver shown=1", kFileMenu[0], kFileMenu[1],
      "menu &Scripts",
      "  item 32771 \"- NONE - \" unchecked",
      "  item 32772 \"Heptora\" checked",
      "  item 32773 \"Monthly\" unchecked",
      "  item 32774 \"Septora\" unchecked",
      kHelpMenu[0], kHelpMenu[1], "status panes=4 text=\"Ready\""};
  EXPECT_EQ(Dump(1), after);
  EXPECT_EQ(Dump(2), after);  // a second opening changes nothing
  EXPECT_EQ(install_.ReadProfile(),
            "[Connect settings]\r\nSerial port=0\r\n[Scripts settings]\r\nScript name=Heptora\r\n"
            "[Excel settings]\r\nOpen Excel After Hotsync=1\r\n");
}

TEST_F(Window, PickingSavesAtOnceAndTheNextStartSelectsIt) {
  install_.AddScripts({"Heptora", "Monthly"});
  install_.WriteProfile("[Connect settings]\r\nSerial port=7\r\n");
  Run("menu,pick:32773,log-profile,pick:32771,dump,close");
  EXPECT_EQ(Line("profile"),
            "profile [Connect settings]\r\nSerial port=7\r\n[Scripts settings]\r\nScript name=Monthly\r\n"
            "[Excel settings]\r\nOpen Excel After Hotsync=1\r\n");
  EXPECT_EQ(Dump()[4], "  item 32771 \"- NONE - \" checked");
  EXPECT_NE(install_.ReadProfile().find("Script name=- NONE - \r\n"), std::string::npos);

  Run("menu,dump,close");  // a second start in the same prefix
  const std::vector<std::string> dump = Dump(1);
  ASSERT_GE(dump.size(), 7u);
  EXPECT_EQ(dump[4], "  item 32771 \"- NONE - \" checked");
  EXPECT_EQ(dump[5], "  item 32772 \"Heptora\" unchecked");
  EXPECT_NE(install_.ReadProfile().find("Serial port=7\r\n"), std::string::npos);
}

TEST_F(Window, AVanishedSavedScriptSelectsNoneAndSavesIt) {
  install_.AddScripts({"Monthly"});
  install_.WriteProfile("[Scripts settings]\r\nScript name=Removed\r\n");
  Run("menu,dump,close");
  const std::vector<std::string> dump = Dump();
  ASSERT_GE(dump.size(), 6u);
  EXPECT_EQ(dump[4], "  item 32771 \"- NONE - \" checked");
  EXPECT_EQ(dump[5], "  item 32772 \"Monthly\" unchecked");
  EXPECT_NE(install_.ReadProfile().find("Script name=- NONE - \r\n"), std::string::npos);
}

TEST_F(Window, TwentyFiveScriptsListNoneAnd19) {
  std::vector<std::string> names;
  for (int i = 1; i <= 25; ++i) names.push_back("Script" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  install_.AddScripts(names);
  Run("menu,dump,pick:32790,close");
  std::vector<std::string> items;
  for (const std::string& line : Dump())
    if (line.rfind("  item 327", 0) == 0) items.push_back(line);
  ASSERT_EQ(items.size(), 20u);
  EXPECT_EQ(items.front(), "  item 32771 \"- NONE - \" unchecked");
  EXPECT_EQ(items[1], "  item 32772 \"Script01\" checked");
  EXPECT_EQ(items.back(), "  item 32790 \"Script19\" unchecked");
  EXPECT_NE(install_.ReadProfile().find("Script name=Script19\r\n"), std::string::npos);
}

TEST_F(Window, FixedSizeCentredMinimiseOnly) {
  install_.AddScripts({"Monthly"});
  Run("dump,close");
  EXPECT_EQ(Line("window rect="),
            "window rect=525,434,230x155 resizable=0 maximize=0 minimize=1");
}

TEST_F(Window, AboutBoxShowsItsTexts) {
  install_.AddScripts({"Monthly"});
  Run("about,close");
  std::vector<std::string> about;
  for (const std::string& line : Activities())
    if (line.rfind("About box", 0) == 0) about.push_back(line);
  EXPECT_EQ(about, (std::vector<std::string>{
                       "About box \"About Tallystrand Receiver\" shown",
                       "About box text: Tallystrand Receiver", "About box text: Version 1.0.8",
                       "About box text: Use this application to receive expense data sent from "
                       "Tallystrand on your Palm Organizer.",
                       "About box text: Tallystrand Receiver will automatically build your "
                       "formatted expense reports on this PC.",
                       "About box closed with OK"}));
}

// Screenshots for a person to look at: kept in the build tree.
class Screens : public ::testing::TestWithParam<int> {};

TEST_P(Screens, MainWindowMenuAndAboutBox) {
  const int depth = GetParam();
  XServer x(depth, 1024, 768);
  ASSERT_TRUE(x.Ok());
  plat::test::TestPrefix prefix;
  ReceiverInstall install(prefix);
  install.AddScripts({"Heptora", "Monthly", "Odometer", "Personal", "Septora", "Tradeledger"});
  // A small window manager draws the frame.
  const std::string wm = "DISPLAY=" + x.Display() + " openbox >/dev/null 2>&1 & echo $! > '" +
                         prefix.Host("wm.pid") + "'";
  ASSERT_EQ(std::system(wm.c_str()), 0);
  RunOptions options;
  options.display = x.Display();
  options.steps = "dump,wait:1500,mark:main,wait:1500,click-menu,mark:menu,wait:1500,dump,escape,"
                  "mark:about,about:3000,close";
  ReceiverProcess receiver(install, options);
  const std::string tag = std::to_string(depth) + "bit";
  for (const char* shot : {"main", "menu", "about"}) {
    ASSERT_TRUE(receiver.WaitForActivity(std::string("step mark:") + shot)) << shot;
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    EXPECT_NE(Screenshot(x.Display(), "receiver-" + tag + "-" + shot), "") << shot;
  }
  const RunResult r = receiver.Wait();
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(Line("display depth="), depth <= 8 ? "display depth=8 logo=small"
                                               : "display depth=24 logo=large");
  // The real click on "Scripts" filled the menu.
  const std::vector<std::string> opened = Dump(1);
  EXPECT_NE(std::find(opened.begin(), opened.end(), "  item 32777 \"Tradeledger\" unchecked"),
            opened.end());
  const std::string kill = "kill $(cat '" + prefix.Host("wm.pid") + "') 2>/dev/null";
  std::system(kill.c_str());
}

INSTANTIATE_TEST_SUITE_P(Depths, Screens, ::testing::Values(24, 8));

}  // namespace

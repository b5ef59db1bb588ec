// The main window, its Scripts menu and the profile rules, end to end, and
// screenshots of the window, the open menu and the About box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    if (in && line.rfind("window rect=", 0) != 0 && line.rfind("view rect=", 0) != 0 &&
        line.rfind("display depth=", 0) != 0)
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

const std::string kFileMenu[] = {
    "menu &File",
    "  item 32805 \"&Run Script on Report...\" prompt=\"Run a report script on a report in Expense Reports\"",
    "  separator", "  item 32802 \"E&xit\" prompt=\"Quit the application\""};
const std::string kHelpMenu[] = {
    "menu &Help", "  item 32801 \"&About Tallystrand Receiver...\" prompt=\"Display program information\""};

TEST_F(Window, ScriptsMenuIsFilledOnFirstOpeningWithTheFirstScriptChecked) {
  install_.AddScripts({"Septora", "Heptora", "Monthly"});
  Run("dump,pick:32772,menu,log-profile,dump,menu,dump,close");
  const std::vector<std::string> before = Dump(0);
  const std::vector<std::string> expectedBefore = {"window title=Tallystrand Receiver shown=1",
                                                   kFileMenu[0],
                                                   kFileMenu[1],
                                                   kFileMenu[2],
                                                   kFileMenu[3],
                                                   "menu &Scripts",
                                                   "  item 32779 \"(no scripts)\"",
                                                   kHelpMenu[0],
                                                   kHelpMenu[1],
                                                   "status panes=4 text=\"Ready\""};
  EXPECT_EQ(before, expectedBefore);
  EXPECT_EQ(Line("step refused"), "step refused: no menu entry 32772");
  // First start: nothing written before a pick or the close.
  EXPECT_EQ(Line("profile"), "profile (none)");
  const std::vector<std::string> after = {"window title=Tallystrand Receiver shown=1",
                                          kFileMenu[0],
                                          kFileMenu[1],
                                          kFileMenu[2],
                                          kFileMenu[3],
                                          "menu &Scripts",
                                          "  item 32771 \"- NONE - \" unchecked",
                                          "  item 32772 \"Heptora\" checked",
                                          "  item 32773 \"Monthly\" unchecked",
                                          "  item 32774 \"Septora\" unchecked",
                                          kHelpMenu[0],
                                          kHelpMenu[1],
                                          "status panes=4 text=\"Ready\""};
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
  EXPECT_EQ(Dump()[6], "  item 32771 \"- NONE - \" checked");
  EXPECT_NE(install_.ReadProfile().find("Script name=- NONE - \r\n"), std::string::npos);

  Run("menu,dump,close");  // a second start in the same prefix
  const std::vector<std::string> dump = Dump(1);
  ASSERT_GE(dump.size(), 9u);
  EXPECT_EQ(dump[6], "  item 32771 \"- NONE - \" checked");
  EXPECT_EQ(dump[7], "  item 32772 \"Heptora\" unchecked");
  EXPECT_NE(install_.ReadProfile().find("Serial port=7\r\n"), std::string::npos);
}

TEST_F(Window, AVanishedSavedScriptSelectsNoneAndSavesIt) {
  install_.AddScripts({"Monthly"});
  install_.WriteProfile("[Scripts settings]\r\nScript name=Removed\r\n");
  Run("menu,dump,close");
  const std::vector<std::string> dump = Dump();
  ASSERT_GE(dump.size(), 8u);
  EXPECT_EQ(dump[6], "  item 32771 \"- NONE - \" checked");
  EXPECT_EQ(dump[7], "  item 32772 \"Monthly\" unchecked");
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
  EXPECT_EQ(Line("window rect="), "window rect=525,434,230x155 resizable=0 maximize=0 minimize=1");
}

TEST_F(Window, AboutBoxShowsItsTexts) {
  install_.AddScripts({"Monthly"});
  Run("about,close");
  std::vector<std::string> about;
  for (const std::string& line : Activities())
    if (line.rfind("About box", 0) == 0) about.push_back(line);
  EXPECT_EQ(about, (std::vector<std::string>{"About box \"About Tallystrand Receiver\" shown",
                                             "About box text: Tallystrand Receiver", "About box text: Version 1.0.8",
                                             "About box text: Use this application to receive expense data sent from "
                                             "Tallystrand on your Palm Organizer.",
                                             "About box text: Tallystrand Receiver will automatically build your "
                                             "formatted expense reports on this PC.",
                                             "About box closed with OK"}));
}

// How many pixels of the w x h block at (x, y) of a screenshot differ, by more
// than `fuzz` per cent, from the block at (px, py) of a logo picture; -1 when
// the image tools fail. The pictures are read from the art folder.
long DifferingPixels(const std::string& shot, int x, int y, const std::string& picture, int px, int py, int w, int h,
                     int fuzz, const std::string& scratch) {
  const char* source = std::getenv("TS_SOURCE_DIR");
  if (!source) return -1;
  const std::string art = std::string(source) + "/receiver/app/art/" + picture;
  auto crop = [w, h](const std::string& from, int cx, int cy, const std::string& to) {
    const std::string command = "convert '" + from + "' -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" +
                                std::to_string(cx) + "+" + std::to_string(cy) + " +repage -alpha off 'PNG24:" + to +
                                "'";
    return std::system(command.c_str()) == 0;
  };
  if (!crop(shot, x, y, scratch + "-shot.png") || !crop(art, px, py, scratch + "-art.png")) return -1;
  const std::string command = "compare -metric AE -fuzz " + std::to_string(fuzz) + "% '" + scratch + "-shot.png' '" +
                              scratch + "-art.png' null: 2>&1";
  std::FILE* out = popen(command.c_str(), "r");
  if (!out) return -1;
  char text[256] = {};
  const std::size_t n = std::fread(text, 1, sizeof text - 1, out);
  pclose(out);
  char* end = nullptr;
  const double count = std::strtod(text, &end);
  return n > 0 && end != text ? static_cast<long>(count) : -1;
}

// Where the top-level window the window manager made around the client
// window titled `title` is, and its size ("X,Y,WIDTHxHEIGHT"), as xwininfo
// reads it from the X server; "" when it is not found.
std::string FrameGeometry(const std::string& display, const std::string& title) {
  auto run = [](const std::string& command) {
    std::string out;
    if (std::FILE* p = popen(command.c_str(), "r")) {
      char buffer[4096];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
      pclose(p);
    }
    return out;
  };
  const std::string env = "DISPLAY=" + display + " ";
  std::string id = run(env + "xwininfo -name '" + title + "' | sed -n 's/.*Window id: \\(0x[0-9a-f]*\\).*/\\1/p'");
  if (id.empty()) return "";
  id.pop_back();
  // Up the tree until the parent is the root window.
  for (int depth = 0; depth < 8; ++depth) {
    const std::string tree = run(env + "xwininfo -tree -id " + id);
    const std::size_t root = tree.find("Root window id: ");
    const std::size_t parent = tree.find("Parent window id: ");
    if (root == std::string::npos || parent == std::string::npos) return "";
    const std::string rootId = tree.substr(root + 16, tree.find(' ', root + 16) - root - 16);
    const std::string parentId = tree.substr(parent + 18, tree.find(' ', parent + 18) - parent - 18);
    if (parentId == rootId) break;
    id = parentId;
  }
  const std::string info = run(env + "xwininfo -id " + id);
  auto number = [&info](const char* label) {
    const std::size_t at = info.find(label);
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::strlen(label));
  };
  return std::to_string(number("Absolute upper-left X: ")) + "," + std::to_string(number("Absolute upper-left Y: ")) +
         "," + std::to_string(number("Width: ")) + "x" + std::to_string(number("Height: "));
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
  const std::string wm =
      "DISPLAY=" + x.Display() + " openbox >/dev/null 2>&1 & echo $! > '" + prefix.Host("wm.pid") + "'";
  ASSERT_EQ(std::system(wm.c_str()), 0);
  RunOptions options;
  options.display = x.Display();
  options.steps =
      "wait:1500,locks,wait:500,dump,mark:main,wait:1500,click-menu,mark:menu,wait:1500,"
      "dump,escape,mark:about,about:3000,close";
  ReceiverProcess receiver(install, options);
  const std::string tag = std::to_string(depth) + "bit";
  std::string mainShot;
  for (const char* shot : {"main", "menu", "about"}) {
    ASSERT_TRUE(receiver.WaitForActivity(std::string("step mark:") + shot)) << shot;
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    const std::string path = Screenshot(x.Display(), "receiver-" + tag + "-" + shot);
    EXPECT_NE(path, "") << shot;
    if (std::string(shot) == "main") {
      mainShot = path;
      // The whole window as the X server has it mapped, frame included:
      // 230 by 155, in the middle of the 1024 by 768 screen.
      EXPECT_EQ(FrameGeometry(x.Display(), "Tallystrand Receiver"), "397,306,230x155");
    }
  }
  const RunResult r = receiver.Wait();
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(Line("display depth="),
            "display depth=" + std::to_string(depth) + (depth <= 8 ? " logo=small" : " logo=large"));
  // What the screen shows in the view: the small picture at (25, 20) on the
  // 8-bit screen, the large one from (-5, -24) on the deep one. Each block is
  // checked against both pictures, so a wrong choice or place fails.
  int vx = 0, vy = 0, vw = 0, vh = 0;
  ASSERT_EQ(std::sscanf(Line("view rect=").c_str(), "view rect=%d,%d,%dx%d", &vx, &vy, &vw, &vh), 4);
  ASSERT_GE(vh, 20 + 53);
  ASSERT_FALSE(mainShot.empty());
  const std::string scratch = prefix.Host("logo");
  const int fuzz = depth <= 8 ? 25 : 3;  // fewer colours round the pictures' colours
  const long smallBlock = 169 * 53;
  const long smallHere = DifferingPixels(mainShot, vx + 25, vy + 20, "logo_small.xpm", 0, 0, 169, 53, fuzz, scratch);
  // The large picture covers the whole view: its left margin falls outside,
  // by less where the thin frame leaves the view wider than 225 pixels, and
  // its right edge is at the view's right edge or beyond, so no strip of the
  // window's colour shows.
  ASSERT_LE(vw, 230);
  const int lw = vw, lh = std::min(vh, 109);
  const long largeHere =
      DifferingPixels(mainShot, vx, vy, "logo_large.xpm", std::min(5, 230 - vw), 24, lw, lh, fuzz, scratch);
  ASSERT_GE(smallHere, 0);
  ASSERT_GE(largeHere, 0);
  if (depth <= 8) {
    EXPECT_LT(smallHere, smallBlock / 50) << "small logo not at (25, 20)";
    EXPECT_GT(largeHere, lw * lh / 4) << "large logo on an 8-bit screen";
  } else {
    EXPECT_LT(largeHere, lw * lh / 50) << "large logo not at (-5, -24)";
    EXPECT_GT(smallHere, smallBlock / 4) << "small logo on a deep screen";
  }
  // The real click on "Scripts" filled the menu.
  const std::vector<std::string> opened = Dump(1);
  EXPECT_NE(std::find(opened.begin(), opened.end(), "  item 32777 \"Tradeledger\" unchecked"), opened.end());
  // Caps Lock and Num Lock on: each pane has room for its whole text.
  EXPECT_EQ(Line("status pane 1"), "status pane 1 text=\"CAP\" whole");
  EXPECT_EQ(Line("status pane 2"), "status pane 2 text=\"NUM\" whole");
  const std::string kill = "kill $(cat '" + prefix.Host("wm.pid") + "') 2>/dev/null";
  std::system(kill.c_str());
}

INSTANTIATE_TEST_SUITE_P(Depths, Screens, ::testing::Values(24, 16, 8));

}  // namespace

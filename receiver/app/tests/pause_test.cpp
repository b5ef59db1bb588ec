// The receiver a person lives with, end to end: the pause after a script
// start ends with the script, the window stays alive meanwhile, one receiver
// per prefix, and a script run on a report file already written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <thread>

#include "receiver_harness.h"
#include "x_screen.h"
#include "transfer/shared_settings.h"

namespace {

namespace fs = std::filesystem;
using namespace rcvr::test;
using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using Clock = std::chrono::steady_clock;

class Pause : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(x_.Ok()) << "Xvfb did not start"; }

  RunOptions Options(const std::string& steps = "close", double pause = 20) const {
    RunOptions options;
    options.display = x_.Display();
    options.steps = steps;
    options.scriptPause = pause;
    return options;
  }
  // Milliseconds between the script starts, as the recording script logged them.
  std::vector<long long> StartGaps() const {
    std::vector<long long> gaps;
    const auto calls = install_.ScriptCalls();
    for (std::size_t i = 1; i < calls.size(); ++i)
      gaps.push_back(std::stoll(calls[i].back()) - std::stoll(calls[i - 1].back()));
    return gaps;
  }
  std::vector<std::string> CalledTitles() const { return install_.CalledTitles(); }

  XServer x_;
  plat::test::TestPrefix prefix_;
  ReceiverInstall install_{prefix_};
};

TEST_F(Pause, EndsWithTheScriptOrAtItsBound) {
  install_.AddScripts({"Monthly"});
  for (const char* title : {"One", "Two", "Three"}) install_.WriteTransfer(title, TransferPlan{title});
  // Scripts that are done at once: each next report within a second, far
  // inside the 20-second bound.
  const RunResult quick = RunReceiver(install_, Options("close", 20));
  EXPECT_EQ(quick.exitCode, 0) << quick.errorOutput;
  EXPECT_EQ(CalledTitles(), (std::vector<std::string>{"One", "Three", "Two"}));
  for (const long long gap : StartGaps()) EXPECT_LT(gap, 1000);

  // Scripts that run on for 5 s: each next report waits the whole bound.
  fs::remove(install_.ScriptsFolder() + "/calls.log");
  install_.SetScriptRunTime(5);
  for (const char* title : {"One", "Two"}) install_.WriteTransfer(title, TransferPlan{title});
  const RunResult slow = RunReceiver(install_, Options("close", 1.5));
  EXPECT_EQ(slow.exitCode, 0) << slow.errorOutput;
  const std::vector<long long> gaps = StartGaps();
  ASSERT_EQ(gaps.size(), 1u);
  // Each script stamps its call once it runs, some way into the pause.
  EXPECT_GE(gaps[0], 1300);
  EXPECT_LT(gaps[0], 2500);
  EXPECT_TRUE(ActivityStarting("pause ends: bound reached after "));
}

TEST_F(Pause, TheWindowRepaintsAndSaysWhatItWaitsFor) {
  install_.AddScripts({"Monthly"});
  install_.SetScriptRunTime(8);
  install_.WriteTransfer("A", TransferPlan{"Boston trip"});
  ReceiverProcess receiver(install_, Options("close", 6));
  ASSERT_TRUE(receiver.WaitForActivity("pause begins: Monthly on \"Boston trip\": 0 s"));
  // As the pause shows the window: the whole status bar says what it waits
  // for, and the command that would start another script is disabled.
  EXPECT_TRUE(ActivityStarting("pause status panes=1 text=\"Monthly on \"Boston trip\": 0 s\""));
  const std::optional<std::string> run = ActivityStarting("pause   item 32805 ");
  ASSERT_TRUE(run);
  EXPECT_NE(run->find(" disabled"), std::string::npos) << *run;
  const std::optional<std::string> view = ActivityStarting("pause view rect=");
  ASSERT_TRUE(view);
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(std::sscanf(view->c_str(), "pause view rect=%d,%d,%dx%d", &x, &y, &w, &h), 4) << *view;

  XScreen screen(x_.Display());
  ASSERT_TRUE(screen.Ok());
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const std::string before = screen.Pixels(x, y, w, h);
  // A black window over the view, then gone again: the receiver must draw
  // what it uncovers while the script still runs.
  screen.Cover(x, y, w, h);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  const std::string covered = screen.Pixels(x, y, w, h);
  screen.Uncover();
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  const std::string after = screen.Pixels(x, y, w, h);
  const std::string shot = Screenshot(x_.Display(), "pause-status-bar");
  EXPECT_FALSE(ActivityStarting("pause ends:")) << "the pause was over before the window was uncovered";
  ASSERT_FALSE(before.empty());
  EXPECT_NE(covered, before);
  EXPECT_EQ(after, before);
  EXPECT_FALSE(shot.empty());
  const RunResult r = receiver.Wait();
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_TRUE(ActivityStarting("pause ends: bound reached after "));
}

TEST_F(Pause, ClosingTheWindowEndsThePauseAndLeavesTheLaterFiles) {
  install_.AddScripts({"Monthly"});
  install_.SetScriptRunTime(8);
  install_.WriteTransfer("A", TransferPlan{"First"});
  install_.WriteTransfer("B", TransferPlan{"Second"});
  // Steps only for the pause's own report; the window is closed in the pause.
  ReceiverProcess receiver(install_, Options("wait:60000", 20));
  ASSERT_TRUE(receiver.WaitForActivity("pause begins: Monthly on \"First\": 0 s"));
  XScreen screen(x_.Display());
  const auto start = Clock::now();
  EXPECT_TRUE(screen.AskToClose("Tallystrand Receiver"));
  const RunResult r = receiver.Wait();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(CalledTitles(), (std::vector<std::string>{"First"}));
  EXPECT_EQ(install_.DropEntries(), (std::vector<std::string>{"B"}));
  EXPECT_NE(install_.ReadProfile().find("Script name=Monthly"), std::string::npos);
}

}  // namespace

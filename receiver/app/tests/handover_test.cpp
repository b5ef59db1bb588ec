// One receiver per prefix, end to end: receivers started together, one
// started while another pauses or idles, and one killed mid-cycle.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "receiver_harness.h"
#include "x_screen.h"
#include "transfer/shared_settings.h"

namespace {

namespace fs = std::filesystem;
using namespace rcvr::test;
using ::testing::UnorderedElementsAre;

const std::string kHandedOver = "handed over to the receiver already running";

class HandOver : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x_.Ok()) << "Xvfb did not start";
    install_.AddScripts({"Monthly"});
  }
  RunOptions Options(const std::string& steps, double pause = 20) const {
    RunOptions options;
    options.display = x_.Display();
    options.steps = steps;
    options.scriptPause = pause;
    return options;
  }
  std::vector<std::string> CalledTitles() const { return install_.CalledTitles(); }
  static int Count(const std::string& line) {
    const std::vector<std::string> lines = Activities();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }

  XServer x_;
  plat::test::TestPrefix prefix_;
  ReceiverInstall install_{prefix_};
};

TEST_F(HandOver, TwoStartedTogetherImportEachFileOnceAndRunEachScriptOnce) {
  for (const char* title : {"One", "Two", "Three"}) install_.WriteTransfer(title, TransferPlan{title});
  // Both as a HotSync starts them: they close themselves after the cycle.
  ts::WriteSharedValue(ts::ExitReceiverUponCompletionValue, 1);
  ReceiverProcess first(install_, Options(""));
  ReceiverProcess second(install_, Options(""));
  const RunResult a = first.Wait();
  const RunResult b = second.Wait();
  EXPECT_EQ(a.exitCode, 0) << a.errorOutput;
  EXPECT_EQ(b.exitCode, 0) << b.errorOutput;
  EXPECT_THAT(CalledTitles(), UnorderedElementsAre("One", "Two", "Three"));
  EXPECT_EQ(install_.Reports(), (std::vector<std::string>{"One.txt", "Three.txt", "Two.txt"}));
  EXPECT_TRUE(install_.DropEntries().empty());
  EXPECT_EQ(Count(kHandedOver), 1);
  EXPECT_EQ(ts::ReadSharedValue(ts::ExitReceiverUponCompletionValue), std::optional<std::uint32_t>(0));
}

TEST_F(HandOver, OneStartedDuringAPauseOrWhileIdleEndsAtOnceAndTheRunningOneImports) {
  // Long enough for a receiver to start and end meanwhile on a loaded
  // machine, under the sanitizers too.
  install_.SetScriptRunTime(15);
  install_.WriteTransfer("A", TransferPlan{"First"});
  RunOptions options = Options("mark:idle,wait:60000,close", 20);
  options.timeoutSeconds = 180;
  ReceiverProcess running(install_, options);
  ASSERT_TRUE(running.WaitForActivity("pause begins: Monthly on \"First\": 0 s"));
  // A second HotSync meanwhile: its file, then its receiver, which ends
  // while the running one still waits for its script.
  install_.WriteTransfer("B", TransferPlan{"Second"});
  const RunResult during = RunReceiver(install_, Options(""));
  EXPECT_EQ(during.exitCode, 0) << during.errorOutput;
  EXPECT_EQ(Count(kHandedOver), 1);
  EXPECT_FALSE(ActivityStarting("pause ends: "));
  install_.SetScriptRunTime(0);  // the later scripts end at once

  // The same once the running one has ended its cycle and stays open.
  ASSERT_TRUE(running.WaitForActivity("step mark:idle"));
  install_.WriteTransfer("C", TransferPlan{"Third"});
  const RunResult idle = RunReceiver(install_, Options(""));
  EXPECT_EQ(idle.exitCode, 0) << idle.errorOutput;
  EXPECT_EQ(Count(kHandedOver), 2);
  // It imports what was handed over, and stays open.
  for (int i = 0; i < 200 && install_.ScriptCalls().size() < 3; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(ActivityStarting("step close"));

  XScreen screen(x_.Display());
  EXPECT_TRUE(screen.AskToClose("Tallystrand Receiver"));
  const RunResult r = running.Wait();
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(CalledTitles(), (std::vector<std::string>{"First", "Second", "Third"}));
  EXPECT_TRUE(install_.DropEntries().empty());
}

TEST_F(HandOver, AReceiverKilledMidCycleLeavesNothingThatStopsTheNext) {
  install_.SetScriptRunTime(8);
  install_.WriteTransfer("A", TransferPlan{"First"});
  install_.WriteTransfer("B", TransferPlan{"Second"});
  {
    ReceiverProcess killed(install_, Options("close", 20));
    ASSERT_TRUE(killed.WaitForActivity("pause begins: Monthly on \"First\": 0 s"));
    killed.Kill();
  }
  install_.SetScriptRunTime(0);
  const RunResult next = RunReceiver(install_, Options("close"));
  EXPECT_EQ(next.exitCode, 0) << next.errorOutput;
  EXPECT_EQ(Count(kHandedOver), 0);
  EXPECT_EQ(CalledTitles(), (std::vector<std::string>{"First", "Second"}));
  EXPECT_TRUE(install_.DropEntries().empty());
}

}  // namespace

// A script run on a report file already in Expense Reports: the File
// command's chooser and the receiver's command line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "receiver/app/command_line.h"
#include "receiver_harness.h"

namespace {

using namespace rcvr::test;
using ::testing::IsEmpty;

// Each test gets a new display, prefix and install with two scripts, two finished reports and one
// transfer still waiting. Which of the three reports a test sees tells whether the receiver
// imported anything.
class ReportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x_.Ok()) << "Xvfb did not start";
    install_.AddScripts({"Monthly", "Septora"});
    install_.WriteReportFile("April trip");
    install_.WriteReportFile("March trip");
    // Waits in the drop folder: a run on a report file imports nothing.
    install_.WriteTransfer("A", TransferPlan{"New one"});
  }
  // Returns after the program has ended, so logs and folders are final. A test that must look at a
  // running window starts ReceiverProcess itself.
  RunResult Run(const std::string& steps, const std::vector<std::string>& args = {}) {
    RunOptions options;
    options.display = x_.Display();
    options.steps = steps;
    options.args = args;
    return RunReceiver(install_, options);
  }
  // script|title of each call.
  std::vector<std::string> Calls() const {
    // A line with too few parts shows up as "?" in the comparison instead of being read past its
    // end.
    std::vector<std::string> calls;
    for (const auto& call : install_.ScriptCalls())
      calls.push_back((call.empty() ? "?" : call[0]) + "|" + (call.size() > 3 ? call[3] : "?"));
    return calls;
  }

  // The order of these members matters: install_ refers to prefix_ and so comes after it, and the
  // display, made first, is the last to go.
  XServer x_;
  plat::test::TestPrefix prefix_;
  ReceiverInstall install_{prefix_};
};

TEST_F(ReportCommand, TheFileCommandRunsTheChosenScriptOnTheChosenReport) {
  install_.WriteProfile("[Excel settings]\r\nOpen Excel After Hotsync=0\r\n");  // the cycle starts nothing
  // The options are built in place because the program starts in the constructor and must have
  // them complete by then.
  ReceiverProcess receiver(install_, [&] {
    RunOptions options;
    options.display = x_.Display();
    // Two choosers in one run: the first names a report and a script, the second names no report
    // and is expected to end as cancelled.
    options.steps = "chooser:March trip|Septora|1500,chooser:|Monthly|10,close";
    return options;
  }());
  // "New one" is in the list because a normal start has imported the waiting transfer by now. The
  // first report and the first script are selected.
  ASSERT_TRUE(receiver.WaitForActivity(
      "chooser reports=April trip;March trip;New one scripts=Monthly;Septora selected=April trip|Monthly"));
  // Has to come between the wait above and Wait() below, while the chooser is still on the screen.
  const std::string shot = Screenshot(x_.Display(), "report-chooser");
  const RunResult r = receiver.Wait();
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_FALSE(shot.empty());
  EXPECT_TRUE(ActivityStarting("chooser run Septora on March trip"));
  EXPECT_TRUE(ActivityStarting("chooser cancelled"));  // the second one
  // Exactly one call: the cancelled chooser ran nothing, and with Excel set to 0 neither did the
  // import.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Septora.exe|March trip"}));
  EXPECT_THAT(Boxes(), IsEmpty());
}

TEST_F(ReportCommand, TheCommandLineRunsAScriptOnAReportFileAndImportsNothing) {
  // The title may be given with or without ".txt", and the value after a blank or after "=". This
  // run and the next cover both forms.
  RunResult r = Run("", {"--report", "March trip.txt", "--script", "Septora"});
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  r = Run("", {"--report=April trip"});  // the selected script (the first one on a first start)
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Septora.exe|March trip", "Monthly.exe|April trip"}));
  // The transfer is still in the drop folder, so neither run imported it.
  EXPECT_EQ(install_.DropEntries(), (std::vector<std::string>{"A"}));
  EXPECT_THAT(Boxes(), IsEmpty());

  // Status 1 is a well-formed command that names a missing report or script, told in a warning
  // box. Status 2 is a command line that cannot be used, answered with the usage text on stderr
  // and no box.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string box;
  } cases[] = {
      {{"--report", "May trip"},
       1,
       "Tallystrand Receiver Application|warning|There is no report file \"May trip.txt\" in Expense Reports."},
      {{"--report", "March trip", "--script", "Weekly"},
       1,
       "Tallystrand Receiver Application|warning|There is no report script \"Weekly\" in the Scripts folder."},
      {{"--script", "Monthly"}, 2, ""},
      {{"--reprt", "March trip"}, 2, ""},
      {{"March trip"}, 2, ""},
  };
  for (const Case& c : cases) {
    // The log gathers the boxes of all runs in this prefix; left in place, the second case would
    // also find the box of the first.
    std::filesystem::remove(prefix_.Host("messages.log"));
    r = Run("", c.args);
    EXPECT_EQ(r.exitCode, c.status) << c.args[0] << r.errorOutput;
    EXPECT_EQ(Boxes(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box}) << c.args[0];
    if (c.status == 2) {
      EXPECT_NE(r.errorOutput.find("usage: Tallystrand Receiver"), std::string::npos);
    }
  }
  // Still the two calls from above, so no refused command started a script.
  EXPECT_EQ(Calls().size(), 2u);
}

// Checks the parsing alone, without a display or a started program. "Trip.TXT" loses its ending
// whatever its capitals, but ".txt" stays whole, as cutting it would leave no title.
TEST(ReceiverCommandLine, OptionsAndTheirMistakes) {
  struct Case {
    std::vector<std::string> args;
    bool runReport;
    std::string report, script, error;
  } cases[] = {
      {{}, false, "", "", ""},
      {{"--report", "Trip.TXT"}, true, "Trip", "", ""},
      {{"--report=A b", "--script=Heptora"}, true, "A b", "Heptora", ""},
      {{"--script", "Heptora", "--report", "x"}, true, "x", "Heptora", ""},
      {{"--report", ".txt"}, true, ".txt", "", ""},
      {{"--report="}, true, "", "", "--report needs the title of a report file"},
      {{"--script", "Heptora"}, false, "", "Heptora", "--script goes with --report"},
      {{"--report", "x", "--script="}, true, "x", "", "--script needs a script name"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words{"Tallystrand Receiver"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    // Filled once words is complete, since adding words could move the strings. The closing null
    // is not part of the count passed on.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const plat::CommandLine cli(rcvr::ReceiverCommandLine(), static_cast<int>(words.size()), argv.data());
    const std::string what = c.args.empty() ? "(none)" : c.args[0];
    // These mistakes get through the general parser and are reported in command.error, so parsing
    // must not have finished early.
    ASSERT_FALSE(cli.Finished()) << what;
    const rcvr::ReceiverCommand command = rcvr::ReceiverCommandFrom(cli);
    EXPECT_EQ(command.error, c.error) << what;
    // After an expected error the other fields are not compared, so their values in those rows
    // have no effect.
    if (!c.error.empty()) continue;
    EXPECT_EQ(command.runReport, c.runReport) << what;
    EXPECT_EQ(command.report, c.report) << what;
    EXPECT_EQ(command.script, c.script) << what;
  }
}

}  // namespace

// The receiver's start-up and import cycle, end to end: the real program under
// a private X server in a fresh prefix, transfer files made by the conduit's
// writer, and recording stand-ins for the report scripts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/registry.h"
#include "receiver_harness.h"
#include "transfer/shared_settings.h"

namespace {

namespace fs = std::filesystem;
using namespace rcvr::test;
using ::testing::Contains;
using ::testing::IsEmpty;

// Shared beginning of the box text for an exception raised during the cycle. It is compared
// exactly, including the line break and the space at its end.
const std::string kUnhandledStart = "Unhandled application exception: \nException in ";

// Gives each test its own X server, prefix and installation. A failed assertion in SetUp keeps the
// test body from running, so no receiver is started without a display.
class Cycle : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(x_.Ok()) << "Xvfb did not start"; }

  // Runs the receiver to its end and returns what it left behind. `pause` is the upper bound in
  // seconds for the wait after a script start, kept short here. A time-out is recorded as a
  // failure, but the caller's checks still run and add their detail.
  RunResult Run(const std::string& steps = "close", std::map<std::string, std::string> env = {}, double pause = 0.2) {
    RunOptions options;
    options.display = x_.Display();
    options.steps = steps;
    options.env = std::move(env);
    options.scriptPause = pause;
    RunResult result = RunReceiver(install_, options);
    EXPECT_FALSE(result.timedOut) << result.errorOutput;
    return result;
  }
  std::vector<std::string> CalledTitles() const { return CalledTitles(install_); }
  // Overload for tests that build a separate installation in each round of a loop instead of using
  // install_.
  static std::vector<std::string> CalledTitles(const ReceiverInstall& install) { return install.CalledTitles(); }

  // The order matters: install_ is built from prefix_, so prefix_ has to be declared before it and
  // is destroyed after it.
  XServer x_;
  plat::test::TestPrefix prefix_;
  ReceiverInstall install_{prefix_};
};

// Matches a whole line, not a part of one, so the expected text must be complete.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The steps run from a timer in the message loop, so the logged lines show that an empty drop
// folder neither ends the program nor brings up a box.
TEST_F(Cycle, EmptyDropFolderShowsTheWindowAndStaysOpenUntilClosed) {
  install_.AddScripts({"Monthly"});
  const RunResult r = Run("dump,close");
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_THAT(install_.Reports(), IsEmpty());
  EXPECT_TRUE(HasLine(Activities(), "window title=Tallystrand Receiver shown=1"));
  EXPECT_TRUE(HasLine(Activities(), "step close"));  // it was still open for the last step
}

TEST_F(Cycle, ExitOnCompletionClosesAtOnceAndResetsTheRequest) {
  // With an empty drop folder and with one transfer file.
  for (const bool withTransfer : {false, true}) {
    // A prefix per round keeps the settings and reports of the first round out of the second.
    plat::test::TestPrefix prefix;
    ReceiverInstall install(prefix);
    install.AddScripts({"Monthly"});
    if (withTransfer) install.WriteTransfer("TripDB", {});
    // The request is set to 1 before the start and must read 0 afterwards; a value that has
    // disappeared would fail the comparison as well.
    ts::WriteSharedValue(ts::ExitReceiverUponCompletionValue, 1);
    RunOptions options;  // no close step: it must end by itself
    options.display = x_.Display();
    const RunResult r = RunReceiver(install, options);
    EXPECT_FALSE(r.timedOut) << withTransfer;
    EXPECT_EQ(r.exitCode, 0) << withTransfer << r.errorOutput;
    EXPECT_EQ(ts::ReadSharedValue(ts::ExitReceiverUponCompletionValue), std::optional<std::uint32_t>(0))
        << withTransfer;
    EXPECT_THAT(Boxes(), IsEmpty()) << withTransfer;
    if (withTransfer) {
      // The plan given as {} carries the default title, "Boston trip", which names the report and
      // is what the script receives.
      EXPECT_EQ(install.Reports(), (std::vector<std::string>{"Boston trip.txt"}));
      EXPECT_EQ(CalledTitles(install), (std::vector<std::string>{"Boston trip"}));
    } else {
      EXPECT_THAT(install.Reports(), IsEmpty());
      EXPECT_THAT(install.ScriptCalls(), IsEmpty());
    }
    // Closing saved the settings, as a close by the user does.
    EXPECT_NE(install.ReadProfile().find("Script name=Monthly"), std::string::npos) << withTransfer;
  }
}

// The plan's empty last member leaves the transfer file without expenses. Such a file brings up
// one box and is removed, with no report and no script run, while the folder beside it is left
// alone.
TEST_F(Cycle, SubFolderStaysAndAFileWithoutExpensesIsReportedAndDeleted) {
  install_.AddScripts({"Monthly"});
  fs::create_directories(install_.DropFolder() + "/Sub");
  install_.WriteTransfer("Empty", TransferPlan{"Nothing", false, {}});
  const RunResult r = Run();
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("No expense data exists in this database on the Palm Organizer."), std::string::npos)
      << boxes[0];
  EXPECT_EQ(install_.DropEntries(), (std::vector<std::string>{"Sub"}));
  EXPECT_THAT(install_.Reports(), IsEmpty());
  EXPECT_THAT(install_.ScriptCalls(), IsEmpty());
}

TEST_F(Cycle, TwoFilesGiveTwoReportsAndTwoRunsOneAfterTheOther) {
  install_.AddScripts({"Monthly", "Septora"});
  install_.WriteTransfer("A", TransferPlan{"Alpha trip"});
  install_.WriteTransfer("B", TransferPlan{"NY/Boston"});
  // The bound is 1 second, so the gap of under 900 ms checked at the end can only come from a wait
  // that stopped early.
  const RunResult r = Run("close", {}, 1.0);
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(install_.Reports(), (std::vector<std::string>{"Alpha trip.txt", "NYBoston.txt"}));
  EXPECT_THAT(install_.DropEntries(), IsEmpty());
  const auto calls = install_.ScriptCalls();
  ASSERT_EQ(calls.size(), 2u);
  // The recorded fields are program name, working folder, argument count, title and start time in
  // milliseconds.
  for (const auto& call : calls) {
    ASSERT_EQ(call.size(), 5u);
    EXPECT_EQ(call[0], "Monthly.exe");  // the first script found is selected on a first start
    EXPECT_EQ(call[1], install_.ScriptsFolder());
    EXPECT_EQ(call[2], "1");
  }
  EXPECT_EQ(calls[0][3], "Alpha trip");
  // "NY/Boston" arrives as "NYBoston", matching the report's file name. The slash is already gone
  // before ScriptArgument, which would have made it "-".
  EXPECT_EQ(calls[1][3], "NYBoston");
  // The second start waits until the first script has ended, not longer.
  EXPECT_LT(std::stoll(calls[1][4]) - std::stoll(calls[0][4]), 900);
}

// The values 2 and -1 tell a comparison with 1 from a plain non-zero test. Reports are written in
// each case, just no script is started, and the saved profile keeps the value as it was given
// rather than turning it into 0 or 1.
TEST_F(Cycle, AutomaticReportsOnlyWhenOpenExcelIsExactlyOne) {
  for (const char* value : {"0", "2", "-1"}) {
    plat::test::TestPrefix prefix;
    ReceiverInstall install(prefix);
    install.AddScripts({"Monthly"});
    install.WriteProfile(std::string("[Excel settings]\r\nOpen Excel After Hotsync=") + value + "\r\n");
    install.WriteTransfer("A", {});
    RunOptions options;
    options.display = x_.Display();
    options.steps = "close";
    const RunResult r = RunReceiver(install, options);
    EXPECT_EQ(r.exitCode, 0) << value << r.errorOutput;
    EXPECT_EQ(install.Reports(), (std::vector<std::string>{"Boston trip.txt"})) << value;
    EXPECT_THAT(install.ScriptCalls(), IsEmpty()) << value;
    EXPECT_NE(install.ReadProfile().find(std::string("Open Excel After Hotsync=") + value), std::string::npos) << value;
  }
}

// The second member of the plan marks the report as submitted. The open report comes after it,
// which shows that skipping the script for one file does not stop the cycle.
TEST_F(Cycle, SubmittedReportIsWrittenButNotHandedToTheScript) {
  install_.AddScripts({"Monthly"});
  install_.WriteTransfer("A", TransferPlan{"Done already", true});
  install_.WriteTransfer("B", TransferPlan{"Still open"});
  Run();
  EXPECT_EQ(install_.Reports(), (std::vector<std::string>{"Done already.txt", "Still open.txt"}));
  EXPECT_EQ(CalledTitles(), (std::vector<std::string>{"Still open"}));
}

TEST_F(Cycle, NoScriptSelectedWritesReportsAndRunsNothing) {
  install_.AddScripts({"Monthly"});
  // The space after the last dash belongs to the value, as in the name that StartReportScript
  // takes for "no script".
  install_.WriteProfile("[Scripts settings]\r\nScript name=- NONE - \r\n");
  install_.WriteTransfer("A", {});
  const RunResult r = Run();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(install_.Reports(), (std::vector<std::string>{"Boston trip.txt"}));
  EXPECT_THAT(install_.ScriptCalls(), IsEmpty());
}

// Pins the limit from both sides: 20000000 free bytes pass and 19999999 do not. Both runs share
// one installation, so the traces of the first are cleared before the second.
TEST_F(Cycle, FreeSpaceOf20MillionBytesPassesOneByteLessEndsTheProgram) {
  install_.AddScripts({"Monthly"});
  install_.WriteTransfer("A", {});
  Run("close", {{"TALLYSTRAND_FAULT_PLAN", "free-bytes 20000000"}});
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(install_.Reports().size(), 1u);

  install_.WriteTransfer("B", {});
  // Without these two removals the first run's saved settings and its "step close" line would
  // still be found, and the checks that the second run made no window and saved nothing would
  // fail.
  fs::remove(install_.ProfilePath());
  fs::remove(prefix_.Host("messages.log"));
  const RunResult r = Run("close", {{"TALLYSTRAND_FAULT_PLAN", "free-bytes 19999999"}});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_EQ(Boxes(),
            (std::vector<std::string>{"Tallystrand Receiver|warning|Your hard drive is almost full. MS Excel\n"
                                      "requires about 20MB of temporary free\nspace to open a spreadsheet via OLE.\n"
                                      "Please clear some room on your\nhard drive and try again."}));
  // File A was imported by the first run; B stays because the second run ended before importing.
  EXPECT_EQ(install_.DropEntries(), (std::vector<std::string>{"B"}));
  EXPECT_FALSE(HasLine(Activities(), "step close"));  // no window
  EXPECT_EQ(install_.ReadProfile(), "");
}

TEST_F(Cycle, ScriptStartFailureEndsTheCycleAndLeavesTheTransferFiles) {
  install_.AddScripts({"Monthly"});
  install_.WriteTransfer("A", TransferPlan{"First"});
  install_.WriteTransfer("B", TransferPlan{"Second"});
  // The fault plan makes the script start fail with system code 8, which the script runner reports
  // as too little memory.
  const RunResult r = Run("dump,close", {{"TALLYSTRAND_FAULT_PLAN", "start 8"}});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Error|warning|" + kUnhandledStart +
                                               "void CTsRcvrDoc::DisplayTransmission(void).\nException type 0\n"
                                               "Message: Not enough memory to start report script\nNumber: 8\n"}));
  // The report is written before its script is started, and the transfer file is removed after
  // that. A failed start therefore leaves First.txt together with A, and B is not reached. The
  // program itself goes on and shows its window.
  EXPECT_EQ(install_.Reports(), (std::vector<std::string>{"First.txt"}));
  EXPECT_EQ(install_.DropEntries(), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(HasLine(Activities(), "window title=Tallystrand Receiver shown=1"));
}

TEST_F(Cycle, ScriptRemovedAfterStartIsReportedNotFoundWithNumber2) {
  install_.AddScripts({"Monthly"});
  // This marker file makes the recording script delete itself when it runs, so the first start
  // works and the second finds no program.
  plat::test::WriteHostFile(install_.ScriptsFolder() + "/remove-self", "");
  install_.WriteTransfer("A", TransferPlan{"First"});
  install_.WriteTransfer("B", TransferPlan{"Second"});
  Run("close", {}, 0.5);
  EXPECT_EQ(CalledTitles(), (std::vector<std::string>{"First"}));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Error|warning|" + kUnhandledStart +
                                               "void CTsRcvrDoc::DisplayTransmission(void).\nException type 0\n"
                                               "Message: Report script not found\nNumber: 2\n"}));
  EXPECT_EQ(install_.Reports(), (std::vector<std::string>{"First.txt", "Second.txt"}));
  // A finished its whole turn and is gone. B already has its report, but its script start failed,
  // so the transfer file stays.
  EXPECT_EQ(install_.DropEntries(), (std::vector<std::string>{"B"}));
}

TEST_F(Cycle, AFileWhoseDataFailsALookupIsSetAsideAndTheLaterOnesGoOn) {
  install_.AddScripts({"Monthly"});
  install_.WriteTransfer("A", TransferPlan{"First"});
  TransferPlan bad{"Broken"};
  bad.expenses[0].categoryIndex = 99;  // a built-in category with no such index
  install_.WriteTransfer("B", bad);
  install_.WriteTransfer("C", TransferPlan{"Third"});
  Run();
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // rfind with position 0 tests for a prefix. The function name in the middle of the text is left
  // open; the message is searched for separately.
  EXPECT_EQ(boxes[0].rfind("Error|warning|" + kUnhandledStart, 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find("Message: Invalid category index\n"), std::string::npos) << boxes[0];
  // The broken file is kept aside, out of the next start's way, and leaves
  // no part of a report; the third file gets its report and its script run.
  EXPECT_EQ(install_.DropEntries(), (std::vector<std::string>{"Not imported"}));
  EXPECT_TRUE(fs::is_regular_file(install_.DropFolder() + "/Not imported/B"));
  EXPECT_EQ(install_.Reports(), (std::vector<std::string>{"First.txt", "Third.txt"}));
  EXPECT_EQ(CalledTitles(), (std::vector<std::string>{"First", "Third"}));

  // The next start passes over it; the same data sent again replaces it.
  install_.WriteTransfer("B", bad);
  // The drop folder already holds "Not imported" with a B inside when the same broken file arrives
  // again. The list below must still be exactly one B, so neither a second copy nor a renamed one
  // may appear.
  Run();
  EXPECT_EQ(install_.DropEntries(), (std::vector<std::string>{"Not imported"}));
  std::vector<std::string> aside;
  for (const auto& e : fs::directory_iterator(install_.DropFolder() + "/Not imported"))
    aside.push_back(e.path().filename());
  EXPECT_EQ(aside, (std::vector<std::string>{"B"}));
}

TEST_F(Cycle, AReportFileThatCannotBeMadeGetsTheFileErrorBox) {
  install_.AddScripts({"Monthly"});
  // A folder with the report's name makes creating the file fail without any fault plan.
  fs::create_directories(install_.ReportsFolder() + "/Boston trip.txt");  // a folder in its way
  install_.WriteTransfer("A", {});
  install_.WriteTransfer("B", TransferPlan{"Later"});
  const RunResult r = Run();
  EXPECT_EQ(r.exitCode, 0);
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // Only the beginning is compared, because the reason after the colon comes from the system. The
  // path is shown in its Windows form, not as the host path used above.
  EXPECT_EQ(boxes[0].rfind("Tallystrand Receiver Application|warning|An error occurred while "
                           "accessing C:\\Program Files\\Tallystrand\\Expense Reports\\Boston trip.txt: ",
                           0),
            0u)
      << boxes[0];
  // Unlike a failed lookup, this error ends the cycle: A is not set aside, and B is not tried
  // although its own report could be written.
  EXPECT_EQ(install_.DropEntries(), (std::vector<std::string>{"A", "B"}));
  EXPECT_THAT(install_.ScriptCalls(), IsEmpty());
}

// A missing folder and an empty one differ in the first box and share the second. In both cases
// start-up stops before the cycle, so the transfer file stays and no profile is saved.
TEST_F(Cycle, WithoutScriptsTheWindowIsNotMadeAndNothingIsImported) {
  struct Case {
    bool scriptsFolder;
    const char* message;
  } cases[] = {{false, "Scripts directory not found."}, {true, "No valid scripts found"}};
  for (const Case& c : cases) {
    plat::test::TestPrefix prefix;
    ReceiverInstall install(prefix);
    if (c.scriptsFolder) fs::create_directories(install.ScriptsFolder());
    install.WriteTransfer("A", {});
    ts::WriteSharedValue(ts::ExitReceiverUponCompletionValue, 1);
    RunOptions options;
    options.display = x_.Display();
    options.steps = "close";
    const RunResult r = RunReceiver(install, options);
    EXPECT_NE(r.exitCode, 0) << c.message;
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{std::string("Tallystrand Receiver Application|warning|") + c.message,
                                        "Tallystrand Receiver Application|warning|Failed to create empty document."}));
    EXPECT_EQ(install.DropEntries(), (std::vector<std::string>{"A"}));
    // Still 1: the request to exit is reset by a cycle that ran, not by a start that failed.
    EXPECT_EQ(ts::ReadSharedValue(ts::ExitReceiverUponCompletionValue), std::optional<std::uint32_t>(1));
    EXPECT_EQ(install.ReadProfile(), "");
  }
}

// The error output has to name the missing display and both remedies, xvfb-run and the unattended
// setting. The failure must also be in the message log, and the transfer file must be left for a
// later start.
TEST_F(Cycle, WithoutADisplayTheProgramFailsClearly) {
  install_.AddScripts({"Monthly"});
  install_.WriteTransfer("A", {});
  RunOptions options;  // no display
  const RunResult r = RunReceiver(install_, options);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.errorOutput.find("display"), std::string::npos) << r.errorOutput;
  EXPECT_NE(r.errorOutput.find("xvfb-run"), std::string::npos) << r.errorOutput;
  EXPECT_NE(r.errorOutput.find("TALLYSTRAND_UNATTENDED=1"), std::string::npos) << r.errorOutput;
  bool failureLogged = false;
  // One entry of kind "failure" is enough, wherever it stands in the log.
  for (const auto& e : plat::test::ReadMessageLog()) failureLogged |= e.kind == "failure";
  EXPECT_TRUE(failureLogged);
  EXPECT_EQ(install_.DropEntries(), (std::vector<std::string>{"A"}));
}

}  // namespace

// The script list, the choice of the saved script, the script command line
// and the runner's failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/testing/fault_plan.h"
#include "platform/testing/test_prefix.h"
#include "receiver/app/free_space_check.h"
#include "receiver/app/script_list.h"
#include "receiver/app/script_runner.h"
#include "receiver/core/app_exception.h"

namespace {

namespace fs = std::filesystem;
using plat::test::TestPrefix;
using plat::test::WriteHostFile;

// A test prefix whose C:\TS is the working folder for the test's duration.
class InFolder : public ::testing::Test {
 protected:
  // The folder must exist on the host before C:\TS can become current. The old folder is
  // remembered first, because the working folder belongs to the whole process and outlives the
  // fixture.
  void SetUp() override {
    fs::create_directories(prefix_.Host("drive_c/TS"));
    previous_ = plat::CurrentFolder();
    ASSERT_TRUE(plat::SetCurrentFolder("C:\\TS"));
  }
  // Google Test calls this even after a failed ASSERT in SetUp, so previous_ has to be set before
  // that assertion.
  void TearDown() override { plat::SetCurrentFolder(previous_); }
  // Missing parent folders are made too: the first AddFile("Scripts/...") of a test is what brings
  // the Scripts folder into being.
  void AddFile(const std::string& relative) { WriteHostFile(prefix_.Host("drive_c/TS/" + relative), "x"); }

  // The exception's message and number, or "no exception".
  template <class F>
  static std::string Failure(F f) {
    // Only CAppException becomes text. An exception of another type leaves the helper and fails
    // the test.
    try {
      f();
    } catch (const CAppException& e) {
      std::string text = e.Location() + "|" + e.GetMessageText();
      // The number is added only when there is one, so a message with two parts also proves that
      // no number was set.
      if (e.Number() != CAppException::kNoNumber) text += "|" + std::to_string(e.Number());
      return text;
    }
    return "no exception";
  }

  TestPrefix prefix_;
  std::string previous_;
};

TEST_F(InFolder, ScriptListHoldsNoneThenAtMost19ScriptsInSearchOrder) {
  // Files are made from S25 down to S01, so creation order cannot produce the expected list by
  // chance. The zero in S07 keeps name order and number order the same.
  for (int i = 25; i >= 1; --i) AddFile("Scripts/S" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".exe");
  AddFile("Scripts/Readme.txt");
  AddFile("Scripts/Upper.EXE");
  const std::vector<std::string> names = rcvr::ListReportScripts();
  // 26 files qualify, S01 to S25 and Upper.EXE, but the list stops at 20 entries: "- NONE - " and
  // 19 scripts. Index 19 is therefore S19, and Upper falls beyond the end.
  ASSERT_EQ(names.size(), 20u);
  EXPECT_EQ(names[0], "- NONE - ");
  EXPECT_EQ(names[1], "S01");
  EXPECT_EQ(names[19], "S19");
  EXPECT_EQ(plat::CurrentFolder(), "C:\\TS");
}

TEST_F(InFolder, ScriptListFailures) {
  // The order of the steps matters: with no Scripts folder the first message appears, and
  // Monthly.dat then creates the folder without adding a script, which leads to the second.
  EXPECT_EQ(Failure([] { rcvr::ListReportScripts(); }),
            "CMainFrame::BuildScriptList(void)|Scripts directory not found.");
  AddFile("Scripts/Monthly.dat");
  EXPECT_EQ(Failure([] { rcvr::ListReportScripts(); }), "CMainFrame::BuildScriptList(void)|No valid scripts found");
  // The working folder has to be restored on the throwing path as well.
  EXPECT_EQ(plat::CurrentFolder(), "C:\\TS");
  // The extension matches in capitals too, and the entry keeps the spelling of the file name
  // without it.
  AddFile("Scripts/Upper.EXE");
  EXPECT_EQ(rcvr::ListReportScripts(), (std::vector<std::string>{"- NONE - ", "Upper"}));
}

TEST(ScriptChoice, SavedNameSelectsItsEntryFirstStartTheFirstScriptElseNone) {
  const std::vector<std::string> names{"- NONE - ", "Heptora", "Monthly", "Septora"};
  // "Not Found" is the one unknown name that selects the first script, entry 1. Other unknown
  // names give 0. The match is exact: "monthly" differs in case, and "- NONE -" lacks the final
  // space, so it reaches 0 as an unknown name.
  struct Case {
    const char* saved;
    int expected;
  } cases[] = {{"Monthly", 2}, {"Heptora", 1}, {"- NONE - ", 0}, {"Not Found", 1},
               {"Removed", 0}, {"monthly", 0}, {"- NONE -", 0},  {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(rcvr::SelectSavedScript(names, c.saved), c.expected) << c.saved;
}

TEST(ScriptCommand, ProgramPathSpaceAndTitleWithSlashesMadeDashes) {
  const rcvr::ScriptCommand boston = rcvr::ComposeScriptCommand("C:\\TS\\Scripts", "Monthly", "Boston trip");
  EXPECT_EQ(boston.commandLine, "C:\\TS\\Scripts\\Monthly.exe Boston trip");
  EXPECT_EQ(boston.program, "C:\\TS\\Scripts\\Monthly.exe");
  EXPECT_EQ(boston.argument, "Boston trip");

  // Both kinds of slash become dashes, while the colon and the spaces stay.
  EXPECT_EQ(rcvr::ScriptArgument("Trip: NY/Boston\\x"), "Trip: NY-Boston-x");
  // The title has 71 characters and is cut to 64, which drops the slash at the end.
  EXPECT_EQ(rcvr::ScriptArgument(std::string(70, 'a') + "/"), std::string(64, 'a'));

  // The two folders lie on either side of the length limit: at 132 characters the folder is left
  // out of the command and the bare program name remains, at 131 it is still used.
  const std::string deep = "C:\\" + std::string(129, 'd');  // 132 characters
  EXPECT_EQ(rcvr::ComposeScriptCommand(deep, "Monthly", "T").commandLine, "Monthly.exe T");
  const std::string edge = "C:\\" + std::string(128, 'd');  // 131 characters
  EXPECT_EQ(rcvr::ComposeScriptCommand(edge, "M", "T").program, edge + "\\M.exe");

  // The program takes 131 + 1 + 340 + 4 = 476 characters and the space one more, so only 34 of the
  // 64 title characters fit within 511.
  const rcvr::ScriptCommand longName = rcvr::ComposeScriptCommand(edge, std::string(340, 'n'), std::string(64, 't'));
  EXPECT_EQ(longName.commandLine.size(), 511u);
  EXPECT_EQ(longName.argument, std::string(511 - longName.program.size() - 1, 't'));
}

TEST_F(InFolder, RunnerFailuresAndTheWorkingFolderComesBack) {
  plat::SetEnv("TALLYSTRAND_SCRIPT_PAUSE", "0");
  const std::string where = "void CTsRcvrDoc::DisplayTransmission(void)|";
  // There is no Scripts folder yet, so this failure comes before any look-up of the script and
  // carries no number.
  EXPECT_EQ(Failure([] { rcvr::RunReportScript("Monthly", "T"); }), where + "Script directory not found");
  // Another script creates the folder, so the next call gets as far as missing Monthly itself.
  AddFile("Scripts/Other.exe");
  EXPECT_EQ(Failure([] { rcvr::RunReportScript("Monthly", "T"); }), where + "Report script not found|2");
  EXPECT_EQ(plat::CurrentFolder(), "C:\\TS");

  // Codes 2, 3 and 8 have their own message and pass the number on. The others get the general
  // message with the system's error text and no number.
  struct Case {
    const char* code;
    std::string expected;
  } cases[] = {{"2", where + "Report script not found|2"},
               {"3", where + "Report script not found|3"},
               {"8", where + "Not enough memory to start report script|8"},
               {"5", where + "Error starting report script - Permission denied"},
               {"11", where + "Error starting report script - Exec format error"}};
  for (const Case& c : cases) {
    // Each plan lasts for one pass of the loop. Other.exe does exist, so the failure comes from
    // the start and not from the look-up.
    plat::test::FaultPlan plan(std::string("start ") + c.code);
    EXPECT_EQ(Failure([] { rcvr::RunReportScript("Other", "T"); }), c.expected) << c.code;
    EXPECT_EQ(plat::CurrentFolder(), "C:\\TS");
  }
  // "- NONE - " starts nothing, so not even a failing start is noticed.
  EXPECT_EQ(Failure([] { rcvr::RunReportScript("- NONE - ", "T"); }), "no exception");
}

TEST_F(InFolder, RunnerStartsTheScriptInTheScriptsFolderWithTheTitle) {
  // The run returns once the script has ended: its log is complete then.
  plat::SetEnv("TALLYSTRAND_SCRIPT_PAUSE", "20");
  fs::create_directories(prefix_.Host("drive_c/TS/Scripts"));
  // The recording program is copied under the script's name, since this test needs a file that
  // really runs, unlike the one-letter files of AddFile.
  fs::copy_file(RECORD_SCRIPT, prefix_.Host("drive_c/TS/Scripts/Monthly.exe"));
  rcvr::RunReportScript("Monthly", "NY/Boston trip");
  EXPECT_EQ(plat::CurrentFolder(), "C:\\TS");
  std::ifstream in(prefix_.Host("drive_c/TS/Scripts/calls.log"));
  std::string line;
  std::getline(in, line);
  // The last field of the log line is left out of the comparison. The title arrives with its slash
  // made a dash and its space kept.
  EXPECT_EQ(line.substr(0, line.rfind('|')), "Monthly.exe|" + prefix_.Host("drive_c/TS/Scripts") + "|1|NY-Boston trip");
}

TEST_F(InFolder, AScriptListedWithAnUpperCaseExtensionStartsByItsOwnName) {
  plat::SetEnv("TALLYSTRAND_SCRIPT_PAUSE", "20");
  fs::create_directories(prefix_.Host("drive_c/TS/Scripts"));
  // The list shows the name without its extension, so the runner has to find Monthly.EXE again
  // from "Monthly" alone.
  fs::copy_file(RECORD_SCRIPT, prefix_.Host("drive_c/TS/Scripts/Monthly.EXE"));
  ASSERT_EQ(rcvr::ListReportScripts(), (std::vector<std::string>{"- NONE - ", "Monthly"}));
  EXPECT_EQ(Failure([] { rcvr::RunReportScript("Monthly", "T"); }), "no exception");
  std::ifstream in(prefix_.Host("drive_c/TS/Scripts/calls.log"));
  std::string line;
  std::getline(in, line);
  // The first field is the name the script was started by: the file's own spelling, not one with
  // ".exe" added.
  EXPECT_EQ(line.substr(0, line.find('|')), "Monthly.EXE");
  // Only the extension is matched so: another name in other letters is not the script.
  EXPECT_EQ(Failure([] { rcvr::RunReportScript("MONTHLY", "T"); }),
            "void CTsRcvrDoc::DisplayTransmission(void)|Report script not found|2");
}

TEST_F(InFolder, FreeSpaceCheckPassesFrom20MillionBytes) {
  {
    // The limit itself passes. The inner block ends this plan before the next one sets one byte
    // less.
    plat::test::FaultPlan plan("free-bytes 20000000");
    EXPECT_TRUE(rcvr::CheckFreeSpace());
  }
  EXPECT_TRUE(plat::test::MessageBoxes().empty());
  plat::test::FaultPlan plan("free-bytes 19999999");
  EXPECT_FALSE(rcvr::CheckFreeSpace());
  const auto boxes = plat::test::MessageBoxes();
  // Stops here unless there is exactly one box, because the lines below read boxes[0].
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Tallystrand Receiver");
  EXPECT_EQ(boxes[0].icon, "warning");
  EXPECT_EQ(boxes[0].text,
            "Your hard drive is almost full. MS Excel\nrequires about 20MB of temporary free\n"
            "space to open a spreadsheet via OLE.\nPlease clear some room on your\n"
            "hard drive and try again.");
}

}  // namespace

// tallystrand-report with stand-in scripts in a private prefix: the runs it
// makes, what it says of each, where the files go and its exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/testing/test_prefix.h"
#include "receiver/app/receiver_settings.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out, err;
};

class ReportToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_ = prefix_.Host("drive_c/Program Files/Tallystrand");
    reports_ = install_ + "/Expense Reports";
    fs::create_directories(install_ + "/Scripts");
    fs::create_directories(reports_);
    fs::create_directories(prefix_.Host("drive_c/WINDOWS"));
    for (const char* name : {"Alpha", "Beta", "FailGamma", "QuietDelta", "EmptyEpsilon"})
      fs::copy_file(STAND_IN_SCRIPT, install_ + "/Scripts/" + name + ".exe");
    for (const char* title : {"One", "Two"}) plat::test::WriteHostFile(reports_ + "/" + title + ".txt", "report");
  }

  // The shell splits `arguments`, so a caller must quote any path with blanks, as reports_ has.
  // Standard error goes through a file because popen hands back only standard output.
  Outcome Run(const std::string& arguments) {
    const std::string errFile = prefix_.Host("stderr.txt");
    const std::string command = "'" + std::string(REPORT_PROGRAM) + "' " + arguments + " 2>'" + errFile + "'";
    Outcome o;
    if (FILE* p = popen(command.c_str(), "r")) {
      char buffer[4096];
      std::size_t n;
      while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) o.out.append(buffer, n);
      // pclose gives a wait status, not the exit status: an exit with 2 has to be unpacked by
      // WEXITSTATUS, and an end by a signal becomes -1.
      const int status = pclose(p);
      o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Read only after pclose has waited for the program, so the text is complete. The redirection
    // empties the file at each call, so nothing of an earlier run shows.
    o.err = plat::test::ReadHostFile(errFile);
    return o;
  }

  plat::test::TestPrefix prefix_;
  std::string install_, reports_;
};

TEST_F(ReportToolTest, RunsEachScriptOnEachReportWithProgressAndSaysWhatEachSaved) {
  const Outcome o = Run("--script Alpha --script beta One Two");  // names without regard to case
  EXPECT_EQ(o.status, 0) << o.out << o.err;
  // Reports are the outer loop and scripts the inner one, and "beta" is shown as the installed
  // "Beta".
  EXPECT_EQ(o.out, "Alpha on \"One\": saved One - Alpha.xlsx and .pdf in " + reports_ +
                       "\n"
                       "Beta on \"One\": saved One - Beta.xlsx and .pdf in " +
                       reports_ +
                       "\n"
                       "Alpha on \"Two\": saved Two - Alpha.xlsx and .pdf in " +
                       reports_ +
                       "\n"
                       "Beta on \"Two\": saved Two - Beta.xlsx and .pdf in " +
                       reports_ + "\n");
  // rfind with position 0 gives 0 only when the text starts with this; what follows "in " is left
  // uncompared.
  EXPECT_EQ(o.err.rfind("tallystrand-report: run 1 of 4: Alpha on \"One\"\n"
                        "tallystrand-report: run 2 of 4: Beta on \"One\"\n"
                        "tallystrand-report: run 3 of 4: Alpha on \"Two\"\n"
                        "tallystrand-report: run 4 of 4: Beta on \"Two\"\n"
                        "tallystrand-report: 4 runs, 4 saved, on 1 office in ",
                        0),
            0u)
      << o.err;
  EXPECT_EQ(plat::test::ReadHostFile(reports_ + "/Two - Beta.pdf"), "Two Beta");

  // One run: no progress. A title given as a report file's path works alike.
  const Outcome one = Run("--script Alpha '" + reports_ + "/One.txt'");
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.err, "");
  EXPECT_EQ(one.out, "Alpha on \"One\": saved One - Alpha.xlsx and .pdf in " + reports_ + "\n");
}

TEST_F(ReportToolTest, AFailedRunIsSaidWithItsMessagesAndTheOthersGoOn) {
  const Outcome o = Run("--script FailGamma --script QuietDelta --script Alpha One");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out,
            "FailGamma on \"One\": failed: ended with exit status 1\n"
            "    Error sending to Excel: Failed on purpose for One\n"
            "QuietDelta on \"One\": failed: it saved no workbook\n"
            "Alpha on \"One\": saved One - Alpha.xlsx and .pdf in " +
                reports_ + "\n");
  // An older workbook of that name is no proof of this run.
  plat::test::WriteHostFile(reports_ + "/One - QuietDelta.xlsx", "old");
  // QuietDelta exits with 0 and the workbook exists, so neither fact may count as success by
  // itself.
  EXPECT_EQ(Run("--script QuietDelta One").status, 1);
}

TEST_F(ReportToolTest, ARunWhoseOptionsSelectNothingIsDoneWithNothingToSave) {
  const Outcome o = Run("--script EmptyEpsilon --script Alpha One");
  // Like QuietDelta, this script exits with 0 and saves nothing; its message is what sets the two
  // apart.
  EXPECT_EQ(o.status, 0) << o.out << o.err;
  EXPECT_EQ(o.out,
            "EmptyEpsilon on \"One\": nothing to save\n"
            "    EmptyEpsilon: No expense of the report \"One\" is selected by UseExpenses=ALL and "
            "UseExpenseType=PERSONAL-ALL (EmptyEpsilon.dat): no workbook was made.\n"
            "Alpha on \"One\": saved One - Alpha.xlsx and .pdf in " +
                reports_ + "\n");
  EXPECT_FALSE(fs::exists(reports_ + "/One - EmptyEpsilon.xlsx"));
}

TEST_F(ReportToolTest, TheReceiversScriptWhenNoneIsNamedAndOnlyTheFormatsAskedForWhereAskedFor) {
  rcvr::ReceiverSettings settings;
  settings.scriptName = "Beta";
  rcvr::SaveReceiverSettings(settings);
  // Neither folder level is made by the test, so the program has to create both.
  const std::string out = prefix_.Host("elsewhere/deeper");
  const Outcome o = Run("--format pdf --out '" + out + "' Two");
  EXPECT_EQ(o.status, 0) << o.out << o.err;
  EXPECT_EQ(o.out, "Beta on \"Two\": saved Two - Beta.pdf in " + out + "\n");
  EXPECT_TRUE(fs::exists(out + "/Two - Beta.pdf"));
  EXPECT_FALSE(fs::exists(out + "/Two - Beta.xlsx"));
  EXPECT_FALSE(fs::exists(reports_ + "/Two - Beta.pdf"));
  EXPECT_FALSE(fs::exists(reports_ + "/Two - Beta.xlsx"));

  settings.scriptName = "- NONE - ";
  rcvr::SaveReceiverSettings(settings);
  const Outcome none = Run("Two");
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("selects no script"), std::string::npos) << none.err;
}

// Status 1 stands for a report or script that is not found, 2 for a command line that is itself
// wrong.
TEST_F(ReportToolTest, WrongCallsRunNothing) {
  struct Case {
    std::string arguments;
    int status;
    std::string err;  // a part of what it says on standard error
  } cases[] = {
      {"--script Alpha One Three", 1, "no report \"Three\""},
      {"--script Omega One", 1,
       "no script \"Omega\" is installed (installed: Alpha, Beta, EmptyEpsilon, FailGamma, QuietDelta)"},
      {"--bogus One", 2, "unknown or ambiguous option '--bogus'"},
      {"--script", 2, "option '--script' needs an argument"},
      {"--format docx One", 2, "--format takes a list of xlsx, pdf and csv"},
      {"--from 1999-02-30 --format csv One", 2, "--from takes a date as YYYY-MM-DD"},
      {"--from 1999-02-03 One", 2, "add csv to --format"},
      {"--format csv --script Alpha One", 2, "need xlsx or pdf"},
      {"", 2, "missing operand"},
  };
  for (const Case& c : cases) {
    const Outcome o = Run(c.arguments);
    EXPECT_EQ(o.status, c.status) << c.arguments;
    EXPECT_EQ(o.out, "") << c.arguments;
    EXPECT_NE(o.err.find(c.err), std::string::npos) << c.arguments << ": " << o.err;
  }
  // "Alpha One Three" names one good report before the missing one; even that run must not have
  // started.
  EXPECT_FALSE(fs::exists(reports_ + "/One - Alpha.xlsx"));
  EXPECT_FALSE(fs::exists(reports_ + "/One - Omega.xlsx"));

  const Outcome help = Run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: tallystrand-report ", 0), 0u);
  EXPECT_EQ(help.err, "");
}

}  // namespace

// A transfer file made with the conduit's writer, imported and written out,
// against the checked-in report file; and the transfer-to-report tool.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/testing/test_prefix.h"
#include "receiver/core/expense_document.h"
#include "report_test_support.h"
#include "golden_transfer.h"

namespace {

// Binary mode keeps carriage returns, so comparisons are byte for byte. A file that cannot be
// opened reads as an empty string.
std::string ReadFile(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string GoldenText() { return ReadFile(std::string(TS_CORE_TEST_DATA) + "/golden_report.txt"); }

// Gives each test a fresh transfer file in its own prefix. A failed assertion in SetUp keeps the
// test body from running.
class GoldenReport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::CreateFolder("C:\\Drop"));
    ASSERT_EQ(fixture::WriteTransfer(fixture::GoldenTransfer(), kTransfer), 0);
  }
  static constexpr const char* kTransfer = "C:\\Drop\\BostonQ3";

  // Runs the tool; its standard output and error go to `out` and `err`.
  int RunTool(const std::string& transfer, const std::string& work, std::string& out, std::string& err) {
    // The single quotes keep the shell from splitting paths at spaces or interpreting backslashes,
    // so none of the paths may contain a single quote.
    const std::string tool = TS_TRANSFER_TO_REPORT;
    const std::string outFile = prefix_.Host("tool.out"), errFile = prefix_.Host("tool.err");
    const std::string command =
        "'" + tool + "' '" + transfer + "' '" + work + "' >'" + outFile + "' 2>'" + errFile + "'";
    int status = std::system(command.c_str());
    out = ReadFile(outFile);
    err = ReadFile(errFile);
    // The value from system is a wait status, not the exit code, and has to be unpacked. -1 marks
    // a command that did not exit normally and cannot be mistaken for a code from 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  support::Prefix prefix_;
};

TEST_F(GoldenReport, ImportedAndWrittenReportEqualsTheCheckedInFile) {
  CExpenseDocument doc;
  ASSERT_EQ(doc.ImportTransferFile("BostonQ3", kTransfer), 0);
  doc.ProcessReport(support::kWorkFolder);
  // The title "Boston: Q3/Client" loses its colon and slash on the way to the file name.
  EXPECT_EQ(doc.ReportFilePath(), "C:\\Rcvr\\Expense Reports\\Boston Q3Client.txt");
  const std::string written = prefix_.Read(doc.ReportFilePath());
  const std::string expected = GoldenText();
  // Reports a missing expected file as such, since ReadFile would return empty text for it.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(written, expected);
  // The format's own example line, as it stands.
  EXPECT_NE(written.find("\r\n#7/11/00 12:30:00 PM#, \"Lunch\", , 1.000000, 12.500000, \"\", 1, "
                         "\"\", \"\", 0, \"Business\", 1, \"\", \"\", \"\", 0.000000, 0.000000, "
                         "0.000000, 0.000000, , , , , , \r\n"),
            std::string::npos);
}

TEST_F(GoldenReport, ToolWritesTheSameFileAndPrintsItsPath) {
  std::string out, err;
  // The first run passes host paths, the form a shell user would type.
  ASSERT_EQ(RunTool(plat::HostPath(kTransfer), plat::HostPath(support::kWorkFolder), out, err), 0) << err;
  const std::string report = plat::HostPath("C:\\Rcvr\\Expense Reports\\Boston Q3Client.txt");
  EXPECT_EQ(out, report + "\n");
  EXPECT_EQ(ReadFile(report), GoldenText());

  // Platform paths work as well.
  ASSERT_EQ(RunTool(kTransfer, "C:\\Rcvr", out, err), 0) << err;
  // The same path again: a second import replaces the earlier report instead of adding a suffix to
  // its name.
  EXPECT_EQ(out, report + "\n");
}

TEST_F(GoldenReport, ToolReportsImportAndWriteFailures) {
  // A transfer with no expenses is refused at import, before a report is started.
  fixture::Transfer empty;
  ASSERT_EQ(fixture::WriteTransfer(empty, "C:\\Drop\\Empty"), 0);
  std::string out, err;
  EXPECT_EQ(RunTool(plat::HostPath("C:\\Drop\\Empty"), plat::HostPath(support::kWorkFolder), out, err), 1);
  EXPECT_EQ(err, "No expense data exists in this database on the Palm Organizer.\n");
  EXPECT_EQ(out, "");

  // The import succeeds here and the missing working folder stops the writing, so the error must
  // name the report file that could not be created.
  EXPECT_EQ(RunTool(plat::HostPath(kTransfer), plat::HostPath("C:\\Nowhere"), out, err), 1);
  EXPECT_NE(err.find("C:\\Nowhere\\Boston Q3Client.txt"), std::string::npos) << err;

  // A built-in category index out of the table: the lookup's report block.
  fixture::Transfer bad;
  fixture::SetText(bad.header.title, "Bad");
  bad.expenses = {fixture::MakeExpense("Lunch", 2000, 7, 11)};
  // One past 19, the last index of the longer category table. The import lets it through, and the
  // lookup throws while the report is being written.
  bad.expenses[0].record.categoryIndex = 20;
  ASSERT_EQ(fixture::WriteTransfer(bad, "C:\\Drop\\Bad"), 0);
  EXPECT_EQ(RunTool(plat::HostPath("C:\\Drop\\Bad"), plat::HostPath(support::kWorkFolder), out, err), 1);
  EXPECT_EQ(err,
            "Exception in const char* CUserInfo::GetCategoryDesc(int nCategory).\n"
            "Exception type 0\nMessage: Invalid category index\n");
  // Standard output stays empty on failure, so whatever appears there is the path of a finished
  // report.
  EXPECT_EQ(out, "");
}

}  // namespace

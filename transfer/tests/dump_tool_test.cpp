// The transfer-dump tool, run as a person would run it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <sys/wait.h>
#include <vector>

#include "temp_folder.h"
#include "transfer/dump_format.h"
#include "transfer/transfer_records.h"

namespace ts {
namespace {

// Runs the dump program as a child process and compares its printed lines and exit status with
// files made on the spot. RunDump is the one way in: it returns the exit status and the output cut
// into lines, so the tests can check lines by position. The first test writes its input with the
// record writers, finished before the tool reads it; the second uses a corrupt image and a path
// with no file.
struct ToolRun {
  int status;
  std::vector<std::string> lines;
};

ToolRun RunDump(const std::string& path) {
  // Single quotes keep the shell from splitting or expanding the path, so the path itself must not
  // hold one.
  const std::string command = std::string(TRANSFER_DUMP_PROGRAM) + " '" + path + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  // pclose gives a wait status, not an exit code. A tool ended by a signal becomes -1, which no
  // test expects.
  ToolRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}};
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) run.lines.push_back(line);
  return run;
}

TEST(DumpTool, PrintsWhatTheReaderKept) {
  test::TempFolder dir;
  RecordFile writer;
  ASSERT_EQ(BeginTransferFile(writer, dir.File("Trip")), ErrNone);
  UserRecord user;
  // A quote and a byte above 0x7F bring out the escaping: the dump prints them as \" and \xE9.
  std::strcpy(user.userName, "Pat \"Q\" O\xE9");
  ASSERT_EQ(WriteUserRecord(writer, user), ErrNone);
  ASSERT_EQ(WriteReportHeaderRecord(writer, ReportHeaderRecord{}), ErrNone);
  ExpenseRecord expense;
  expense.amount = -250;
  std::array<std::string, ExpenseTextCount> texts;
  texts[0] = "Lunch";
  for (std::int16_t i = 0; i < 2; ++i) ASSERT_EQ(WriteExpense(writer, i, expense, texts), ErrNone);
  // The length given must match the two chars that follow, or the next marker is looked for in the
  // wrong place.
  WriteRecordHeader(writer, 2100, 2);
  WriteChars(writer, 2, "zz");
  ASSERT_EQ(FinishTransferFile(writer), ErrNone);

  const ToolRun run = RunDump(dir.File("Trip"));
  EXPECT_EQ(run.status, 0);
  // Header, user, report, two expenses, the skipped record and the result; the expense texts add
  // no lines of their own.
  ASSERT_EQ(run.lines.size(), 7u);
  EXPECT_EQ(run.lines[0], "header signature=\"TALLYSCND\" first=1 second=0 byteorder=2 fourth=1 markers=1 swap=0");
  EXPECT_EQ(run.lines[1].rfind("user ", 0), 0u);
  EXPECT_NE(run.lines[1].find(" userName=\"Pat \\\"Q\\\" O\\xE9\""), std::string::npos);
  EXPECT_EQ(run.lines[2].rfind("report title=\"\"", 0), 0u);
  EXPECT_EQ(run.lines[3].rfind("expense 0 ", 0), 0u);
  EXPECT_NE(run.lines[3].find(" amount=-250 "), std::string::npos);
  EXPECT_NE(run.lines[3].find(" category=\"Lunch\" paymentType=\"\""), std::string::npos);
  EXPECT_EQ(run.lines[4].rfind("expense 1 ", 0), 0u);
  EXPECT_EQ(run.lines[5], "skipped type=2100 length=2");
  EXPECT_EQ(run.lines[6], "result 0");
}

TEST(DumpTool, FailureEndsWithItsCodeAndStatus1) {
  test::TempFolder dir;
  std::string image = test::Bytes().Header("TALLYSCND", "2", "1").Str();
  image += "TERB";
  test::WriteWholeFile(dir.File("bad"), image);
  const ToolRun bad = RunDump(dir.File("bad"));
  EXPECT_EQ(bad.status, 1);
  ASSERT_FALSE(bad.lines.empty());
  EXPECT_EQ(bad.lines.back(), "result 259 An error occurred, the file is corrupt.");

  const ToolRun missing = RunDump(dir.File("missing"));
  EXPECT_EQ(missing.status, 1);
  ASSERT_FALSE(missing.lines.empty());
  EXPECT_EQ(missing.lines.back(), "result 251 An error occurred opening a datafile.");
}

}  // namespace
}  // namespace ts

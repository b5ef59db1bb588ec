// Start-up paths that end before the office starts, and the saved names.
#include <gtest/gtest.h>

#include "script_fixture.h"
#include "scripts/common/run_script.h"
#include "scripts/common/workbook.h"

namespace script::test {
namespace {

using RuntimeTest = ScriptFixture;

// The fixture writes neither Sample.dat nor Sample.xlt, so a run that gets past the command line
// fails at its options file.
const ScriptInfo kInfo{"Sample", "Tallystrand Sample", "Sample.dat", "Sample.xlt", DateCellForm::ByNumberFormat};

// The arguments are taken by value so that argv can point at writable text that lasts through the
// call. The program name comes first, so an empty list still gives a count of 1.
int RunScript(std::vector<std::string> args, const std::function<void()>& work) {
  std::vector<char*> argv;
  static std::string program = "Sample.exe";
  argv.push_back(program.data());
  for (auto& a : args) argv.push_back(a.data());
  return RunReportScript(static_cast<int>(argv.size()), argv.data(), kInfo, work);
}

// The flag and HasExcelApp show that the run ended before the work and before the office was
// started.
TEST_F(RuntimeTest, EmptyCommandLineEndsBeforeAnythingElse) {
  bool worked = false;
  EXPECT_EQ(RunScript({}, [&] { worked = true; }), 1);
  EXPECT_FALSE(worked);
  EXPECT_FALSE(HasExcelApp());
  const auto boxes = plat::test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "ReportTitle param not passed");
  EXPECT_EQ(boxes[0].caption, "Tallystrand Sample");
  EXPECT_EQ(boxes[0].program, "Sample");
}

TEST_F(RuntimeTest, MissingOptionsFileIsShownUnderTheSingleCatch) {
  bool worked = false;
  EXPECT_EQ(RunScript({"Trip"}, [&] { worked = true; }), 1);
  EXPECT_FALSE(worked);
  const auto boxes = plat::test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Error sending to Excel");
  EXPECT_EQ(boxes[0].text, plat::SystemErrorText(ENOENT));
}

// The extension goes first, then characters such as colons, slashes, tabs and asterisks. From
// "..txt" only a dot remains, which is no usable title.
TEST(SavedReportNameTest, KeepsTheTitleAndDropsWhatNamesCannotHold) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Boston trip.txt", "Boston trip - Monthly"},
      {" Trip: NY/Boston .txt", "Trip NYBoston - Monthly"},
      {"..\\..\\evil.txt", "....evil - Monthly"},  // no separators are left
      {"..txt", "No title - Monthly"},
      {"a\tb*c?.txt", "abc - Monthly"},
  };
  for (const auto& [file, name] : cases) EXPECT_EQ(SavedReportName(file, "Monthly"), name) << file;
}

// The length of the number format decides: up to 11 characters give the short date, and 12, as in
// "mmmm d, yyyy", the long one. ShortDateOnly ignores the format.
TEST_F(RuntimeTest, DateCellTextByForm) {
  const ScriptDate d{1999, 3, 4};
  EXPECT_EQ(DateCellText(d, DateCellForm::ByNumberFormat, "m/d/yy"), "3/4/99");
  EXPECT_EQ(DateCellText(d, DateCellForm::ByNumberFormat, "General"), "3/4/99");
  EXPECT_EQ(DateCellText(d, DateCellForm::ByNumberFormat, "mmm d, yyyy"), "3/4/99");  // 11 characters
  EXPECT_EQ(DateCellText(d, DateCellForm::ByNumberFormat, "mmmm d, yyyy"), "Thursday, March 04, 1999");
  EXPECT_EQ(DateCellText(d, DateCellForm::ShortDateOnly, "dddd, mmmm dd, yyyy"), "3/4/99");
}

}  // namespace
}  // namespace script::test

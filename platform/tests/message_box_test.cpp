/*
 * Checks what message boxes, help, beeps and activity notes leave behind when nobody can answer
 * them: a line in the prefix's message log, and for boxes a copy on standard error. The tests call
 * the functions, then read the log back through the test helpers, which undo its escaping and
 * encoding. The program name and environment variables are set before the calls that use them. The
 * final test needs a display and starts the real toolkit.
 */
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include "platform/process.h"
#include "platform/testing/test_prefix.h"

namespace {

TEST(MessageBox, UnattendedBoxIsOneLogLineAndGoesToStderr) {
  plat::test::TestPrefix prefix;
  plat::SetProgramName("Tallystrand Receiver");
  testing::internal::CaptureStderr();
  EXPECT_EQ(plat::ShowMessageBox(nullptr, "Line one\nC:\\TEMP\tcaf\xE9", "Error", plat::MbIcon::Information),
            plat::IDOK);
  EXPECT_EQ(plat::ShowMessageBox(nullptr, "Second", "Tallystrand Receiver", plat::MbIcon::Warning), plat::IDOK);
  // Taken before any ASSERT: an early return with the capture still running would make the next
  // CaptureStderr abort the program.
  const std::string err = testing::internal::GetCapturedStderr();

  const auto boxes = plat::test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].program, "Tallystrand Receiver");
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(boxes[0].icon, "information");
  // The reader gives back the original single-byte text, with its real newline, tab and \xE9.
  EXPECT_EQ(boxes[0].text, "Line one\nC:\\TEMP\tcaf\xE9");
  EXPECT_EQ(boxes[1].icon, "warning");
  EXPECT_EQ(boxes[0].time.size(), 19u);  // YYYY-MM-DD HH:MM:SS

  // The file holds exactly one escaped UTF-8 line per box.
  const std::string raw = plat::test::ReadHostFile(prefix.Host("messages.log"));
  const std::string first = raw.substr(0, raw.find('\n'));
  // Skips the 19 characters of the time, which change from run to run. Tabs part the fields, so a
  // tab inside the text has to be written as \t, and \xE9 becomes the two UTF-8 bytes C3 A9.
  EXPECT_EQ(first.substr(19),
            "\tTallystrand Receiver\tmessage\tError\tinformation\tLine one\\nC:\\\\TEMP\\tcaf\xC3\xA9");
  EXPECT_EQ(std::count(raw.begin(), raw.end(), '\n'), 2);
  EXPECT_NE(err.find("Line one\\nC:\\\\TEMP"), std::string::npos);
  EXPECT_NE(err.find("Second"), std::string::npos);
}

TEST(MessageBox, NoDisplayMeansUnattended) {
  plat::test::TestPrefix prefix(/*unattended=*/false);
  // The prefix does not ask for unattended mode here, so the missing DISPLAY alone must bring it
  // about.
  plat::SetEnv("DISPLAY", std::nullopt);
  EXPECT_TRUE(plat::IsUnattended());
  EXPECT_FALSE(plat::EnsureToolkit());
  testing::internal::CaptureStderr();
  EXPECT_EQ(plat::ShowMessageBox(nullptr, "No screen", "Error", plat::MbIcon::Error), plat::IDOK);
  testing::internal::GetCapturedStderr();
  const auto boxes = plat::test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].icon, "error");
}

TEST(MessageBox, FrameworkMessages) {
  plat::test::TestPrefix prefix;
  testing::internal::CaptureStderr();
  plat::ReportFailedToCreateDocument("Tallystrand Receiver");
  // The reason is passed without a full stop; the message adds it.
  plat::ReportFileException("Tallystrand Receiver", "C:\\Expense Reports\\Trip.txt", "Permission denied");
  testing::internal::GetCapturedStderr();
  const auto boxes = plat::test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Failed to create empty document.");
  EXPECT_EQ(boxes[0].caption, "Tallystrand Receiver");
  EXPECT_EQ(boxes[0].icon, "warning");
  EXPECT_EQ(boxes[1].text, "An error occurred while accessing C:\\Expense Reports\\Trip.txt: Permission denied.");
  EXPECT_EQ(boxes[1].icon, "warning");
}

TEST(MessageBox, ActivityHelpAndBeepAreLogged) {
  plat::test::TestPrefix prefix;
  plat::SetProgramName("TallyCond");
  testing::internal::CaptureStderr();
  plat::LogActivity("dialog \"Change HotSync Action\": click 1001");
  // The context number is logged in decimal: 0x20066 is 131072 + 102 = 131174.
  plat::ShowHelp("C:\\Program Files\\Tallystrand\\Tally.hlp", 0x20066);
  plat::SystemBeep();
  plat::LogFailure("no display");
  testing::internal::GetCapturedStderr();
  const auto log = plat::test::ReadMessageLog();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].kind, "activity");
  EXPECT_EQ(log[0].text, "dialog \"Change HotSync Action\": click 1001");
  EXPECT_EQ(log[1].kind, "help");
  EXPECT_EQ(log[1].caption, "C:\\Program Files\\Tallystrand\\Tally.hlp");
  EXPECT_EQ(log[1].text, "131174");
  EXPECT_EQ(log[2].kind, "beep");
  EXPECT_EQ(log[3].kind, "failure");
  for (const auto& e : log) EXPECT_EQ(e.program, "TallyCond");
  // The log holds four entries, but none is of the message kind, so the box reader must pass over
  // them.
  EXPECT_TRUE(plat::test::MessageBoxes().empty());
}

TEST(MessageBox, HelpTopicIsTheHelpPagesAddressWithTheContextsAnchor) {
  plat::test::TestPrefix prefix;
  std::string host;  // the prefix as it stands in an address
  // Only spaces are escaped here, so the expected address holds for a prefix path that needs no
  // other escape.
  for (const char c : prefix.Host()) host += c == ' ' ? std::string("%20") : std::string(1, c);
  EXPECT_EQ(plat::HelpTopicUrl("C:\\Program Files\\Tallystrand\\TallyCond.html", 0x20066),
            "file://" + host + "/drive_c/Program%20Files/Tallystrand/TallyCond.html#ctx-131174");
  // The # of the folder name must become %23, or it would begin the anchor too early; \xE9 is
  // turned into UTF-8 first and then escaped as %C3%A9.
  EXPECT_EQ(plat::HelpTopicUrl("C:\\Caf\xE9 #1\\Help.html", 7),
            "file://" + host + "/drive_c/Caf%C3%A9%20%231/Help.html#ctx-7");
}

TEST(MessageBox, DialogClicksFromTheEnvironment) {
  // One bad item spoils the whole list: "1001,,1" gives a single IDCANCEL, not 1001 and 1. A blank
  // after a comma is accepted. A null env stands for an unset variable.
  const struct {
    const char* env;
    std::vector<int> clicks;
  } cases[] = {
      {nullptr, {plat::IDCANCEL}},       {"", {plat::IDCANCEL}},        {"1", {1}},
      {"1001, 1002,1", {1001, 1002, 1}}, {"1001,,1", {plat::IDCANCEL}}, {"x", {plat::IDCANCEL}},
  };
  for (const auto& c : cases) {
    plat::SetEnv("TALLYSTRAND_DIALOG_CLICKS", c.env ? std::optional<std::string>(c.env) : std::nullopt);
    EXPECT_EQ(plat::DialogClicks(), c.clicks) << (c.env ? c.env : "(unset)");
  }
  // Unset again, because the environment is shared by the whole test process.
  plat::SetEnv("TALLYSTRAND_DIALOG_CLICKS", std::nullopt);
}

}  // namespace

namespace {

// Runs with a display only (the test suite runs under Xvfb).
TEST(MessageBox, ToolkitStartsOnceForAProcessWithoutOne) {
  if (!plat::HasDisplay()) GTEST_SKIP() << "no display";
  plat::test::TestPrefix prefix(/*unattended=*/false);
  EXPECT_FALSE(plat::IsUnattended());
  EXPECT_TRUE(plat::EnsureToolkit());
  // A second call must find the toolkit running and succeed as well.
  EXPECT_TRUE(plat::EnsureToolkit());
  plat::SystemBeep();  // rings and is logged
  const auto log = plat::test::ReadMessageLog();
  // Exactly one entry: starting the toolkit must leave nothing in the log.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, "beep");
}

}  // namespace

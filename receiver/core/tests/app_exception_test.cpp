/*
 * Checks the text made from an application exception: the report block, the message text alone,
 * and the box shown for an unhandled one. A table runs the constructors through the block and the
 * message; the other tests cover number formatting under a foreign locale, the defaults of omitted
 * arguments, and the caption and icon of the box. The expected texts are written out in full, so a
 * change of wording or of a line end fails here.
 */
#include "receiver/core/app_exception.h"

#include <gtest/gtest.h>

#include <locale>
#include <sstream>
#include <string>

#include "platform/testing/test_prefix.h"

namespace {

constexpr const char* kLoc = "void CTsRcvrDoc::DisplayTransmission(void)";

struct ReportCase {
  const char* name;
  CAppException exception;
  const char* report;
  const char* messageText;
};

TEST(AppException, ReportBlockAndMessageTextForEachConstructor) {
  // The width of the integer picks the constructor: a 32-bit value is the error number and a
  // 16-bit value the exception type. The braces with an explicit type keep a plain literal from
  // choosing the wrong one.
  const ReportCase cases[] = {
      {"location and number: the missing script", CAppException(kLoc, std::int32_t{2}, "Report script not found"),
       "Exception in void CTsRcvrDoc::DisplayTransmission(void).\n"
       "Exception type 0\nMessage: Report script not found\nNumber: 2\n",
       "Report script not found"},
      {"location and message: no Number line", CAppException(kLoc, "Script directory not found"),
       "Exception in void CTsRcvrDoc::DisplayTransmission(void).\n"
       "Exception type 0\nMessage: Script directory not found\n",
       "Script directory not found"},
      {"number 0 is a number", CAppException(kLoc, std::int32_t{0}, "m"),
       "Exception in void CTsRcvrDoc::DisplayTransmission(void).\n"
       "Exception type 0\nMessage: m\nNumber: 0\n",
       "m"},
      {"location and type: two lines, no message",
       CAppException("CMainFrame* CTsRcvrDoc::GetWindow(void)", std::int16_t{3}),
       "Exception in CMainFrame* CTsRcvrDoc::GetWindow(void).\nException type 3\n", "None"},
      {"location, type and message", CAppException(kLoc, std::int16_t{-4}, "x"),
       "Exception in void CTsRcvrDoc::DisplayTransmission(void).\n"
       "Exception type -4\nMessage: x\n",
       "x"},
      {"message ending in a line feed gives an empty line",
       CAppException("const char* CUserInfo::GetCategoryDesc(int nCategory)",
                     "m_PDAType is not set to a valid range\n"),
       "Exception in const char* CUserInfo::GetCategoryDesc(int nCategory).\n"
       "Exception type 0\nMessage: m_PDAType is not set to a valid range\n\n",
       "m_PDAType is not set to a valid range\n"},
  };
  for (const ReportCase& c : cases) {
    // Adds the case's name to a failure, since the checks below share their lines between all
    // cases.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AppExceptionReportText(c.exception), c.report);
    EXPECT_EQ(c.exception.GetMessageText(), c.messageText);
  }
}

// Digits grouped in threes with a comma, as some user locales do.
struct Grouping : std::numpunct<char> {
  char do_thousands_sep() const override { return ','; }
  // One byte of value 3, not the digit: groups of three, with the last size repeating. Under this
  // facet a plain insertion would turn 1234 into 1,234 and -123456 into -123,456.
  std::string do_grouping() const override { return "\3"; }
};

TEST(AppException, NumbersAreUngroupedWhateverTheStreamsLocale) {
  std::ostringstream out;
  // The locale takes over the new facet and deletes it with its last copy, so nothing here frees
  // it.
  out.imbue(std::locale(out.getloc(), new Grouping));
  AppExceptionReport(CAppException(kLoc, std::int16_t{1234}, "m"), out);
  AppExceptionReport(CAppException(kLoc, std::int32_t{-123456}, "m"), out);
  EXPECT_EQ(out.str(),
            "Exception in void CTsRcvrDoc::DisplayTransmission(void).\n"
            "Exception type 1234\nMessage: m\n"
            "Exception in void CTsRcvrDoc::DisplayTransmission(void).\n"
            "Exception type 0\nMessage: m\nNumber: -123456\n");
}

TEST(AppException, NumberDefaultsToNoNumberAndTypeToZero) {
  CAppException e(kLoc, "m");
  // The value is spelled out because a comparison with the named constant would still pass if that
  // constant changed.
  EXPECT_EQ(e.Number(), 999999);
  EXPECT_EQ(e.Type(), 0);
  CAppException typed(kLoc, std::int16_t{3});
  EXPECT_EQ(typed.Number(), 999999);
  // The missing message stays distinguishable here, while GetMessageText turns it into "None", as
  // the table above expects.
  EXPECT_FALSE(typed.Message().has_value());
}

TEST(AppException, UnhandledReportGoesToAWarningBoxWithTheErrorCaption) {
  plat::test::TestPrefix prefix;
  CAppException e(kLoc, std::int32_t{8}, "Not enough memory to start report script");
  const std::string expected =
      "Unhandled application exception: \n"
      "Exception in void CTsRcvrDoc::DisplayTransmission(void).\n"
      "Exception type 0\nMessage: Not enough memory to start report script\n"
      "Number: 8\n";
  EXPECT_EQ(UnhandledAppExceptionText(e), expected);

  ShowUnhandledAppException(e);
  auto boxes = plat::test::MessageBoxes();
  // Stops the test when no box was shown, so that boxes[0] is not read from an empty list.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, expected);
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(boxes[0].icon, "warning");
}

}  // namespace

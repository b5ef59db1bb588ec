/*
 * Checks the translation of number format codes between the application's convention and the
 * office's, and from regional date and time pictures to office codes. Each test runs a table of
 * inputs through one converter and compares the exact text; the application-to-office test also
 * converts back.
 */
#include <gtest/gtest.h>

#include "format_codes.h"

namespace {

// Which convention each side is in depends on the test using the table.
struct CodeCase {
  const char* from;
  const char* to;
};

// Weekday names change letters, not just case: NNN reads as dddd and NN as ddd, while AM/PM stays
// in capitals. An empty code counts as General.
TEST(FormatCodes, OfficeCodesReadInTheApplicationsConvention) {
  const CodeCase cases[] = {
      {"General", "General"},
      {"Standard", "General"},
      {"", "General"},
      {"M/D/YY", "m/d/yy"},
      {"MM/DD/YYYY", "mm/dd/yyyy"},
      {"DDDD, \"\"MMMM DD\", \"YYYY", "dddd, mmmm dd, yyyy"},  // as the office imports a long date
      {"NNN, MMMM DD, YYYY", "dddd, mmmm dd, yyyy"},
      {"NN M/D", "ddd m/d"},
      {"[$-409]M/D/YY", "[$-409]m/d/yy"},
      {"HH:MM:SS AM/PM", "hh:mm:ss AM/PM"},
      {"0.00", "0.00"},
      {"#,##0.00", "#,##0.00"},
      {"0\",\"00", "0\",\"00"},  // no date: a quoted comma stays quoted
      {"#,##0.00\" USD\"", "#,##0.00\" USD\""},
      {"D\" de \"MMMM", "d\" de \"mmmm"},  // words stay quoted
  };
  // EXPECT_EQ carries on after a mismatch, so one run reports every failing row, named by its
  // input.
  for (const auto& c : cases) EXPECT_EQ(excel::ApplicationFormatFromOffice(c.from), c.to) << c.from;
}

TEST(FormatCodes, ApplicationCodesBecomeOfficeCodes) {
  const CodeCase cases[] = {
      {"General", "General"},     {"m/d/yy", "M/D/YY"},         {"dddd, mmmm dd, yyyy", "NNN, MMMM DD, YYYY"},
      {"ddd d", "NN D"},          {"h:mm AM/PM", "H:MM AM/PM"}, {"0.00", "0.00"},
      {"\"Day\" d", "\"Day\" D"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(excel::OfficeFormatFromApplication(c.from), c.to) << c.from;
    // Back again, the application sees its own code.
    EXPECT_EQ(excel::ApplicationFormatFromOffice(excel::OfficeFormatFromApplication(c.from)), c.from);
  }
}

// Here a doubled quote inside a quoted literal stands for one: 'It''s' d gives "It's" D. A lone y
// widens to YY.
TEST(FormatCodes, RegionalPicturesBecomeOfficeCodes) {
  const CodeCase cases[] = {
      {"M/d/yy", "M/D/YY"},
      {"dd.MM.yyyy", "DD.MM.YYYY"},
      {"yyyy-MM-dd", "YYYY-MM-DD"},
      {"dddd, MMMM dd, yyyy", "NNN, MMMM DD, YYYY"},
      {"ddd d MMM y", "NN D MMM YY"},
      {"d 'de' MMMM", "D \"de\" MMMM"},
      {"h:mm:ss tt", "H:MM:SS AM/PM"},
      {"HH:mm", "HH:MM"},
      {"'It''s' d", "\"It's\" D"},
  };
  for (const auto& c : cases) EXPECT_EQ(excel::OfficeFormatFromPicture(c.from), c.to) << c.from;
}

}  // namespace

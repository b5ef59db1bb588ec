// The Personal list's marks and title, which need no spreadsheet.
#include <gtest/gtest.h>

#include "personal_work.h"
#include "scripts/common/script_state.h"

namespace personal {
namespace {

TEST(PersonalLayout, DeductibleMark) {
  // Case and trailing blanks are ignored, so "DEDUCTIBLE  " gives Yes, while one leading blank is
  // enough for No.
  const std::pair<const char*, const char*> cases[] = {
      {"Deductible", "Yes"}, {"deductible", "Yes"}, {"DEDUCTIBLE  ", "Yes"}, {" Deductible", "No"},
      {"Personal", "No"},    {"Business", "No"},    {"Invalid", "No"},       {"", "No"},
  };
  for (const auto& [type, mark] : cases) EXPECT_EQ(DeductibleMark(type), mark) << "'" << type << "'";
}

TEST(PersonalLayout, ReportTitleIsCutAtTheFirstFullStop) {
  // The first full stop counts, not the one before the extension: "Trip 5.2.txt" loses ".2" too,
  // and a name that begins with one leaves an empty title.
  const std::pair<const char*, const char*> cases[] = {
      {"Trip 5.txt", "Trip 5"}, {"Trip 5.2.txt", "Trip 5"}, {".hidden.txt", ""}, {"Boston trip.txt", "Boston trip"}};
  for (const auto& [file, title] : cases) {
    script::gState.ReportFileName = file;
    EXPECT_EQ(ReportTitle(), title) << file;
    EXPECT_EQ(script::gState.ReportFileName, file) << "the file name still names the saved workbook";
  }
  // gState outlives the test, so the file name is cleared before another test can read it.
  script::ResetScriptState();
}

}  // namespace
}  // namespace personal

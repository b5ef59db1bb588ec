/*
 * Checks how a script starts up: reading its options file, taking the report's name from the
 * command line, finding the base folder and resetting the header keys. The options rules are a
 * table of small files, each run through ReadOptions and compared with the messages shown and the
 * values left in gState, which the functions under test share. The remaining tests call the
 * startup functions directly and look at the same state, or at the exception that ends the run.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/testing/test_prefix.h"
#include "script_fixture.h"

namespace script::test {
namespace {

// What one file must leave behind. The strings and the day hold the defaults where the file sets
// nothing, the day counts from 1 for Sunday to 7 for Saturday, and a slot missing from cells must
// stay unset.
struct OptionsCase {
  const char* name;
  const char* file;
  std::vector<std::string> messages;
  std::string useExpenses, useExpenseType;
  int firstDay;
  std::string currency;
  std::map<int, std::string> cells;  // slot -> cell
};

void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.name; }

const char* const kDefaultsType = "BUSINESS-REIMBURSABLE";

// A key matches any line that begins with it, and a key already set lets the line pass on. So
// CityLabel=C5 alone goes to City (slot 17), but after City=C4 it reaches CityLabel (slot 33). A
// refused value leaves the option open for a later line, except that an unknown day settles on
// Monday, 2. UseExpenseType takes its text unchecked. Ranges are bounded by size: A1:P16, 16 * 16
// = 256 cells, is taken, while A1:Q16, 17 * 16 = 272, is refused.
const std::vector<OptionsCase> kOptionsCases = {
    {"comments and empty lines only",
     "' weekly totals\r\n\r\n'UseExpenses=SELECTED\r\n",
     {},
     "ALL",
     kDefaultsType,
     2,
     "HOME",
     {}},
    {"every option set",
     "UseExpenses=SELECTED\r\nUseExpenseType=PERSONAL-ALL\r\nFirstDayOfWeek=SUNDAY\r\nUseWhichCurrency="
     "FOREIGN\r\nUserName=B3\r\n",
     {},
     "SELECTED",
     "PERSONAL-ALL",
     1,
     "FOREIGN",
     {{13, "B3"}}},
    {"name matched without regard to case", "useexpenses=SELECTED\n", {}, "SELECTED", kDefaultsType, 2, "HOME", {}},
    {"value compared with regard to case",
     "UseExpenses=selected\n",
     {"Invalid value for UseExpenses parameter - bypassed"},
     "ALL",
     kDefaultsType,
     2,
     "HOME",
     {}},
    {"a later valid line still sets a refused option",
     "UseExpenses=selected\nUseExpenses=SELECTED\n",
     {"Invalid value for UseExpenses parameter - bypassed"},
     "SELECTED",
     kDefaultsType,
     2,
     "HOME",
     {}},
    {"spaces around the value removed", "UseExpenseType = personal-all  \n", {}, "ALL", "personal-all", 2, "HOME", {}},
    {"day names must be upper case", "FirstDayOfWeek=Sunday\n", {}, "ALL", kDefaultsType, 2, "HOME", {}},
    {"every day name", "FirstDayOfWeek=SATURDAY\n", {}, "ALL", kDefaultsType, 7, "HOME", {}},
    {"unknown day gives Monday",
     "FirstDayOfWeek=someday\nFirstDayOfWeek=SUNDAY\n",
     {},
     "ALL",
     kDefaultsType,
     2,
     "HOME",
     {}},
    {"leading space matches nothing", " UseExpenses=SELECTED\n", {}, "ALL", kDefaultsType, 2, "HOME", {}},
    {"no equals sign",
     "UseExpenses ALL\n",
     {"Syntax for UseExpenses parameter invalid - bypassed."},
     "ALL",
     kDefaultsType,
     2,
     "HOME",
     {}},
    {"first currency line wins",
     "UseWhichCurrency=FOREIGN\nUseWhichCurrency=HOME\n",
     {},
     "ALL",
     kDefaultsType,
     2,
     "FOREIGN",
     {}},
    {"invalid currency",
     "UseWhichCurrency=EURO\n",
     {"Invalid value for UseWhichCurrency parameter - bypassed"},
     "ALL",
     kDefaultsType,
     2,
     "HOME",
     {}},
    {"text between name and equals skipped", "UseExpensesXYZ=SELECTED\n", {}, "SELECTED", kDefaultsType, 2, "HOME", {}},
    {"empty value sets nothing and says nothing",
     "UseExpenses=   \nUserName=\n",
     {},
     "ALL",
     kDefaultsType,
     2,
     "HOME",
     {}},
    {"shorter key takes a longer key's line",
     "CityLabel=C5\nCity=C4\n",
     {},
     "ALL",
     kDefaultsType,
     2,
     "HOME",
     {{17, "C5"}}},
    {"shorter key listed first",
     "City=C4\nCityLabel=C5\nMileageLabel=F1\nMileageLabelShort=F2\n",
     {},
     "ALL",
     kDefaultsType,
     2,
     "HOME",
     {{17, "C4"}, {33, "C5"}, {31, "F1"}, {32, "F2"}}},
    {"first cell line for a key wins", "UserName=B3\nUserName=B4\n", {}, "ALL", kDefaultsType, 2, "HOME", {{13, "B3"}}},
    {"syntax message for every key the line matches",
     "CityLabel D7\n",
     {"Syntax for City parameter invalid - bypassed.", "Syntax for CityLabel parameter invalid - bypassed."},
     "ALL",
     kDefaultsType,
     2,
     "HOME",
     {}},
    {"a set option passes its line on to the header keys",
     "UseExpenses=ALL\nUseExpenses=SELECTED\n",
     {},
     "ALL",
     kDefaultsType,
     2,
     "HOME",
     {}},
    {"names and ranges as cells; CR, LF and CR LF line ends",
     "Location=TripPlace\rPurpose = $B$4 \nMileageReimbursementRate=Rate\r\nHomeCurrency=H1",
     {},
     "ALL",
     kDefaultsType,
     2,
     "HOME",
     {{2, "TripPlace"}, {3, "$B$4"}, {36, "Rate"}, {37, "H1"}}},
    {"a byte order mark before the first key",
     "\xEF\xBB\xBFUseExpenses=SELECTED\r\nUserName=B3\r\n",
     {},
     "SELECTED",
     kDefaultsType,
     2,
     "HOME",
     {{13, "B3"}}},
    {"a range beyond the bound is refused; a later line may set the key",
     "UserName=A1:AMJ1048576\nUserName=A1:Z100000\nUserName=$b$3:$e$3\nLocation=A1:P16\nPurpose=A1:Q16\nPurpose=Q16\n",
     {"Invalid value for UserName parameter - bypassed", "Invalid value for UserName parameter - bypassed",
      "Invalid value for Purpose parameter - bypassed"},
     "ALL",
     kDefaultsType,
     2,
     "HOME",
     {{13, "$b$3:$e$3"}, {2, "A1:P16"}, {3, "Q16"}}},
    {"slots without a key take nothing",
     "<futureData1>=A1\nTotalExpenses=A2\n",
     {},
     "ALL",
     kDefaultsType,
     2,
     "HOME",
     {{12, "A2"}}},
};

class OptionsTable : public ScriptFixture, public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(OptionsTable, ReadsOptionsMessagesAndCells) {
  const OptionsCase& c = GetParam();
  WriteScriptsFile("Test.dat", c.file);
  ReadOptions("Test.dat");
  // The whole list is compared, so an extra message, a missing one or a different order fails the
  // case.
  EXPECT_EQ(MessageTexts(), c.messages);
  EXPECT_EQ(gState.UseExpenses, c.useExpenses);
  EXPECT_EQ(gState.UseExpenseType, c.useExpenseType);
  EXPECT_EQ(gState.FirstDayOfWeek, c.firstDay);
  EXPECT_EQ(gState.UseWhichCurrency, c.currency);
  // Walks all slots, not just the expected ones, so that a line which also lands in a second key's
  // slot is caught.
  for (int slot = 0; slot < kHeaderSlots; ++slot) {
    const auto it = c.cells.find(slot);
    // The streamed text is evaluated only when the check fails, that is when the slot holds a
    // cell, so the dereference never meets an empty optional.
    if (it == c.cells.end())
      EXPECT_FALSE(gState.HeaderCells[slot]) << "slot " << slot << " = " << *gState.HeaderCells[slot];
    else
      EXPECT_EQ(gState.HeaderCells[slot], it->second) << "slot " << slot;
  }
  for (const auto& box : plat::test::MessageBoxes()) EXPECT_EQ(box.caption, "Tallystrand Test Script");
}

// GoogleTest accepts only letters, digits and underscores in these names, so "no equals sign"
// becomes no_equals_sign. Case names must still differ after this replacement.
INSTANTIATE_TEST_SUITE_P(Lines, OptionsTable, ::testing::ValuesIn(kOptionsCases), [](const auto& info) {
  std::string n;
  // The cast matters because isalnum is undefined for negative values, which a plain char can
  // hold.
  for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
});

using StartupTest = ScriptFixture;

TEST_F(StartupTest, BaseFolderIsAboveTheWorkingFolder) {
  // The parent step stays in the path as text and is not resolved, so code that compares or prints
  // BaseFolder sees the two dots.
  EXPECT_EQ(gState.BaseFolder, kInstallFolder + "Scripts\\..\\");
  // The paths built on it reach the installation's folders.
  WriteReportFile("Trip 5", "x");
  EXPECT_TRUE(plat::FileExists(gState.BaseFolder + "Expense Reports\\Trip 5.txt"));
}

TEST_F(StartupTest, CommandLineNamesTheReportFile) {
  ReadCommandLine({"Trip 5"});
  EXPECT_EQ(gState.ReportFileName, "Trip 5.txt");
  // Arguments are joined with one blank, so a title split by the shell gives the same file name as
  // a quoted one.
  ReadCommandLine({"Trip", "5"});
  EXPECT_EQ(gState.ReportFileName, "Trip 5.txt");
  ReadCommandLine({" \"Boston\" "});  // neither trimmed nor unquoted
  EXPECT_EQ(gState.ReportFileName, " \"Boston\" .txt");
  ReadCommandLine({"Caf\xC3\xA9"});  // host UTF-8 becomes Windows-1252
  EXPECT_EQ(gState.ReportFileName, "Caf\xE9.txt");
  EXPECT_TRUE(MessageTexts().empty());
}

// No argument and one empty argument are treated alike: a message, then ScriptEnd, a different
// type from the ScriptError thrown for an unreadable options file.
TEST_F(StartupTest, EmptyCommandLineEndsTheScript) {
  EXPECT_THROW(ReadCommandLine({}), ScriptEnd);
  EXPECT_THROW(ReadCommandLine({""}), ScriptEnd);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"ReportTitle param not passed", "ReportTitle param not passed"}));
}

// An options file that cannot be read, whatever stands in its place, is a
// failure with the system's reason, never an empty options file.
TEST_F(StartupTest, UnreadableOptionsFileIsAFailure) {
  // A folder under the options file's name exists but cannot be read as a file, which gives the
  // second case its own reason, EISDIR.
  ASSERT_TRUE(plat::CreateFolderPath(kInstallFolder + "Scripts\\Folder.dat"));
  const struct {
    const char* name;
    int reason;
  } cases[] = {{"Nothere.dat", ENOENT}, {"Folder.dat", EISDIR}};
  for (const auto& c : cases) {
    try {
      ReadOptions(c.name);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const ScriptError& e) {
      // The text must be the system's reason alone, with nothing such as the file name added.
      EXPECT_EQ(std::string(e.what()), plat::SystemErrorText(c.reason)) << c.name;
    }
  }
}

TEST_F(StartupTest, InitHeaderKeysClearsCellsAndReadFailed) {
  WriteScriptsFile("Test.dat", "UserName=B3\n");
  ReadOptions("Test.dat");
  // Set by hand, along with the cell read above, so that the checks below prove a reset and not
  // just a fresh state.
  gState.ReadFailed = true;
  InitHeaderKeys();
  EXPECT_FALSE(gState.ReadFailed);
  EXPECT_FALSE(gState.HeaderCells[13]);
  EXPECT_EQ(gState.HeaderKeys[0], "ReportType");
  EXPECT_EQ(gState.HeaderKeys[38], "Classification");
  // These slots have no key, so no line of an options file can give them a cell; the table's
  // <futureData1> case shows such a line being ignored.
  for (int slot : {9, 10, 11, 26, 27, 28, 29}) EXPECT_FALSE(gState.HeaderKeys[slot]) << slot;
}

}  // namespace
}  // namespace script::test

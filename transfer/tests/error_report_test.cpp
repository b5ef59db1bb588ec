// Error messages of both programs and the report box.
#include "transfer/error_report.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/testing/test_prefix.h"
#include "transfer/record_file.h"

namespace ts {
namespace {

// Checks how an error code and a sync result become message text, which string ids each program's
// table holds, and what the message box shows. CheckCases carries most of the composing tests: it
// compares ComposeErrorText with the expected text, then sends the same pair through ReportError
// and looks at the newest logged box. The constants here are single table texts; the cases add the
// separating spaces and the number around them. The tables are compared as sets of ids first, then
// by the wording of chosen texts.
const std::string kCorrupt = "An error occurred, the file is corrupt.";
const std::string k105 =
    "An error occurred reading expense information from an expense database file on the Palm Organizer.";
const std::string k607 = "The requested record has either been deleted or archived.";
const std::string k603 = "Requested database, record, resource, etc. not found.";
const std::string k653 = "Connection is lost. ";
const std::string kNoData = "No expense data exists in this database on the Palm Organizer.";
const std::string kNoMain = "Could not load Main Error Message String from resource";
const std::string kNoSync = "Could not load Sync Error Message String from resource";

// An empty text means that there is nothing to report, which differs from a text of two spaces:
// the first shows no box, the second does.
struct ComposeCase {
  std::int16_t code;
  std::int32_t sync;
  std::optional<std::string> text;
};

// Each case composed, and shown through ReportError: the unattended box
// lands in the message log, where its text must arrive whole (leading and
// trailing spaces included).
void CheckCases(const StringTable& table, const std::vector<ComposeCase>& cases) {
  plat::test::TestPrefix prefix;
  // Counts the boxes expected so far, so the log has to be empty when the cases start.
  std::size_t shown = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code) + " sync " + std::to_string(c.sync));
    EXPECT_EQ(ComposeErrorText(c.code, c.sync, table), c.text);
    ReportError(c.code, c.sync, table);
    const auto boxes = plat::test::MessageBoxes();
    // With no text the count must stay as it was. The last box in the log, if there is one,
    // belongs to an earlier case, so it is not compared.
    if (!c.text) {
      EXPECT_EQ(boxes.size(), shown);
      continue;
    }
    // The count goes up before the comparison. This has to be an ASSERT, because back() on an
    // empty log is undefined.
    ASSERT_EQ(boxes.size(), ++shown);
    EXPECT_EQ(boxes.back().text, *c.text);
  }
}

// A composed text is the main part, two spaces, then the sync part, and the spaces stay when
// either part is empty. Code 105 with 0x4007 gives text 105, two spaces, text 607 and the result
// in decimal, 16391. A code outside the ranges leaves the main part empty, while one inside a
// range but without a text, such as 149, gives the "Could not load" message.
TEST(ErrorText, ConduitTable) {
  CheckCases(ConduitStringTable(),
             {
                 {0, 0, std::nullopt},
                 {ErrCorrupt, 0, kCorrupt + "  "},
                 {105, 0x4007, k105 + "  " + k607 + " (SyncError = 16391)"},
                 {0, 0x4003, "  " + k603 + " (SyncError = 16387)"},
                 {0, 0x4008, "  " + kNoSync},
                 {0, 0x10006410, "  " + k653 + " (SyncError = 268461072)"},
                 {0, -1, "  " + kNoSync},
                 {0, 0x4000, "  " + kNoSync},
                 {0, 0x401A, "  " + kNoSync},
                 {150, 0, "  "},
                 // Range bases have no text; their neighbours do.
                 {100, 0, "  "},
                 {200, 0, "  "},
                 {250, 0, "  "},
                 {300, 0, "  "},
                 {99, 0, "  "},
                 {351, 0, "  "},
                 {-259, 0, "  "},
                 {101, 0, "An error occurred registering the conduit with the HotSync Manager.  "},
                 {151, 0, "An error occurred obtaining a list of databases on the Palm Organizer.  "},
                 {251, 0, "An error occurred opening a datafile.  "},
                 // In a range but not in this table.
                 {149, 0, kNoMain + "  "},
                 {301, 0, kNoMain + "  "},
                 {350, 0, kNoMain + "  "},
                 {110, 0x4001, kNoMain + "  An unknown SyncError occurred. (SyncError = 16385)"},
             });
}

// The same composing with the other table: 104 has a text in the conduit's table but not here, so
// it falls back to the "Could not load" message. The sync fallback carries no number in brackets.
TEST(ErrorText, ReceiverTable) {
  CheckCases(ReceiverStringTable(),
             {
                 {ErrNoExpenseData, 0, kNoData + "  "},
                 {104, 0, kNoMain + "  "},
                 {ErrEndOfFile, 0, "An error occurred reading, we are at the end of the file.  "},
                 {ErrNoMemory, 0, "An error occurred, the program ran out of memory.  "},
                 {ErrCorrupt, 0, kCorrupt + "  "},
                 {0, 0x4003, "  " + kNoSync},  // no Sync Manager texts here
                 {0, 0, std::nullopt},
             });
}

// From 0x4001 to 0x4019 the tested ids follow the offset, so 0x4009 is 601 + 8 = 609, except that
// 0x4008 has none. The larger results are matched as whole values: 0x10004403 gives 651, but
// 0x00004403 gives nothing. The last case is -0x4001, which must not be taken for 0x4001.
TEST(ErrorText, SyncResultMapping) {
  const struct {
    std::int32_t result;
    std::optional<int> id;
  } cases[] = {
      {0x4000, std::nullopt},     {0x4001, 601},     {0x4007, 607},
      {0x4008, std::nullopt},     {0x4009, 609},     {0x4019, 625},
      {0x401A, std::nullopt},     {0x10004403, 651}, {0x10004405, 652},
      {0x10006410, 653},          {0x10004411, 654}, {0x10004404, std::nullopt},
      {0x00004403, std::nullopt}, {0, std::nullopt}, {-16385, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SyncResultStringId(c.result), c.id) << std::hex << c.result;
  // Every mapped id has its text in the conduit's table.
  for (std::int32_t r = 0x4001; r <= 0x4019; ++r) {
    // Results without an id, such as 0x4008, are passed over here; the cases above pin down which
    // these are.
    if (auto id = SyncResultStringId(r)) {
      EXPECT_TRUE(ConduitStringTable().Load(*id)) << *id;
    }
  }
}

// A set drops order and repeats, so a table that lists an id twice looks the same here as one that
// lists it once.
std::set<int> Ids(const StringTable& table) {
  std::set<int> ids;
  for (const auto& [id, text] : table.Entries()) ids.insert(id);
  return ids;
}

// Both ends are included: Range(251, 260) holds ten ids. With from above to the set is empty.
std::set<int> Range(int from, int to) {
  std::set<int> ids;
  for (int i = from; i <= to; ++i) ids.insert(i);
  return ids;
}

TEST(StringTables, HoldExactlyTheirProgramsIds) {
  std::set<int> conduit = Range(101, 109);
  conduit.insert(151);
  // Whole sets are compared, so an id too many fails as surely as a missing one. A text added to a
  // table needs its id added here too. Id 608 is expected although the mapping test gives 0x4008
  // no id.
  for (const auto& part : {Range(201, 206), Range(251, 260), Range(601, 625), Range(651, 654), Range(900, 902)})
    conduit.insert(part.begin(), part.end());
  EXPECT_EQ(Ids(ConduitStringTable()), conduit);

  std::set<int> receiver = Range(251, 260);
  receiver.insert(301);
  receiver.insert(902);
  for (int id : Range(950, 959)) receiver.insert(id);
  EXPECT_EQ(Ids(ReceiverStringTable()), receiver);

  // Texts where a slip is easy to miss.
  const StringTable& c = ConduitStringTable();
  // The comparison is exact, so the two spaces after "creating" here, and the spelling in 610
  // below, must stand the same way in the table.
  EXPECT_EQ(*c.Load(201), "An error occurred creating  import expense temporary file specification.");
  EXPECT_EQ(*c.Load(202),
            "An error occurred creating an import expense temporary file in the "
            "\"System Folder:Preferences\" folder.");
  EXPECT_EQ(*c.Load(108),
            "No expense information exists on the Palm Organizer.  Use the Tallystrand "
            "application on the Palm Organizer to first create expense data.");
  EXPECT_EQ(*c.Load(604), "Attempt to open a database failed");
  EXPECT_EQ(*c.Load(610), "Communications have not been intialized.");
  EXPECT_EQ(*c.Load(653), k653);
  EXPECT_EQ(*c.Load(900), "Tallystrand Receiver.exe");
  EXPECT_EQ(*c.Load(901), "\\Program Files\\Tallystrand\\");
  // The results of Load are compared without being dereferenced, so a text absent from both tables
  // would pass; the id sets above rule that out.
  for (int id : Range(251, 260)) EXPECT_EQ(c.Load(id), ReceiverStringTable().Load(id)) << id;
  const StringTable& r = ReceiverStringTable();
  const std::vector<std::string> labels = {"Miles", "City", "State", "Zip Code", "Client",
                                           " ",     " ",    " ",     "UserName", "ReportTitle"};
  // A label's place in the list is its id less 950, so 958 is "UserName". Ids 955 to 957 hold a
  // single space, not an empty text.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(*r.Load(950 + i), labels[static_cast<std::size_t>(i)]);
  EXPECT_EQ(*r.Load(902), "\\ToTallystRcvr");
}

TEST(ReportError, ShowsOneInformationBoxWithTheErrorCaption) {
  plat::test::TestPrefix prefix;
  // Code and sync result both zero mean success, and no box may appear, so the two reports below
  // account for the whole log.
  ReportError(0, 0, ReceiverStringTable());
  EXPECT_TRUE(plat::test::MessageBoxes().empty());

  ReportError(ErrCorrupt, 0, ReceiverStringTable());
  ReportError(105, 0x4007, ConduitStringTable());
  const auto boxes = plat::test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(boxes[0].icon, "information");
  EXPECT_EQ(boxes[0].text, kCorrupt + "  ");
  EXPECT_EQ(boxes[1].text, k105 + "  " + k607 + " (SyncError = 16391)");
}

TEST(ReportError, LongTextIsShownInFull) {
  plat::test::TestPrefix prefix;
  ReportError(108, 0x10004403, ConduitStringTable());
  const auto boxes = plat::test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  // Guards the test's own input: if the table texts became shorter than this, the comparison below
  // would no longer say anything about long messages.
  EXPECT_GT(boxes[0].text.size(), 255u);
  EXPECT_EQ(boxes[0].text,
            *ConduitStringTable().Load(108) + "  " + *ConduitStringTable().Load(651) + " (SyncError = 268452867)");
}

}  // namespace
}  // namespace ts

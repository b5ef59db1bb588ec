/*
 * Drives the Sync Manager's C interface against a folder of database files that stands in for a
 * handheld. The fixture writes four databases but does not attach them, so a test can first add a
 * fault file, a damaged database or leftover temporaries. The usual order is attach, register,
 * open, read or reset, close, and several tests check the error given when a step is missing or
 * repeated. Attachment, registration and the open database outlive a single call, so the fixture
 * detaches after each test. The last groups check the fault rule parser and the removal of
 * temporary files at attach.
 */
#include "palm/sync_manager.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "palm/atomic_file.h"
#include "platform/testing/fault_plan.h"
#include "palm/fault_rules.h"
#include "palm/pdb.h"
#include "temp_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Version 2 and modification number 40 are fixed here and expected again by the listing test. The
// creator is fixed too, so a database of another application has to change it afterwards.
palm::PdbDatabase Db(const std::string& name, const char* type, std::vector<palm::PdbRecord> records,
                     std::optional<Bytes> appInfo = std::nullopt) {
  palm::PdbDatabase db;
  db.name = name;
  db.type = palm::FourCC(type);
  db.creator = palm::FourCC("Tlys");
  db.version = 2;
  db.modificationNumber = 40;
  db.records = std::move(records);
  db.appInfo = std::move(appInfo);
  return db;
}

// The assertion leaves this helper alone; the calling test is marked as failed but keeps running.
void Write(const std::string& path, const palm::PdbDatabase& db) {
  std::string error;
  ASSERT_TRUE(palm::WritePdbFile(path, db, error)) << error;
}

// The temporary stream is destroyed at the end of the statement, so the text is in the file before
// the next call reads the folder. Binary mode keeps line endings as given.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A handheld with a preferences database, two expense databases and one of
// another application; file names sort in that order.
class SyncManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Write(dir / "db000.pdb", Db("TallystrandPrefs", "Tlyp", {{0x40, 1, Bytes(471, 7)}}));
    // The attribute bytes cover the cases of a flag reset: 0x40 is the dirty bit alone, 0x41 adds
    // category bits, 0x05 has category bits without the dirty bit, and 0xC0 is deleted and dirty.
    // The file has 78 + 40 + 2 bytes of header, entries and padding, 186 of app info and 106 of
    // records, 412 in all.
    Write(dir / "db001.pdb",
          Db("Trip to Boston", "Tlyd",
             {{0x40, 10, {1, 2, 3}}, {0x41, 11, Bytes(100, 9)}, {0x05, 12, {4}}, {0xC0, 13, {}}, {0x40, 14, {5, 6}}},
             Bytes(186, 0x22)));
    // No records but one byte of app info, the opposite of the memo database below.
    Write(dir / "db002.pdb", Db("Q1", "Tlyd", {}, Bytes{1}));
    palm::PdbDatabase memo = Db("MemoDB", "DATA", {{0, 1, {'h', 'i', 0}}});
    memo.creator = palm::FourCC("memo");
    Write(dir / "db003.pdb", memo);
  }
  // Runs before the temporary folder is destroyed and also after a failed assertion, so no test
  // starts with the previous one's handheld attached.
  void TearDown() override { SmDetachHandheld(); }

  // Attaching has to come first, since registration is refused without a handheld. Tests that need
  // a fault file write it before calling this.
  void AttachAndRegister() {
    ASSERT_EQ(SmAttachHandheld(dir.path().c_str()), 0) << SmAttachError();
    ASSERT_EQ(SmRegisterConduit(&conduit), 0);
  }
  // The default mode allows a flag reset; mode 0x80 opens the database read-only. A failed open is
  // reported and gives handle 0.
  uint8_t Open(const char* name, uint8_t mode = 0xE0) {
    uint8_t h = 0;
    EXPECT_EQ(SmOpenDB(name, 0, &h, mode), 0) << name;
    return h;
  }

  // The framework builds a new fixture for each test, so changes to these files do not carry over
  // to another test.
  TempFolder dir;
  uint32_t conduit = 0;
};

TEST_F(SyncManagerTest, NothingWorksBeforeAttachingAndRegistering) {
  uint32_t h = 0;
  EXPECT_EQ(SmRegisterConduit(&h), SM_ERR_NOT_INITIALIZED);
  ASSERT_EQ(SmAttachHandheld(dir.path().c_str()), 0);
  SmDbInfo entries[4];
  uint16_t count = 4;
  // Being attached is not enough: listing and opening still need a registered conduit.
  EXPECT_EQ(SmReadDBList(0, 0, 1, entries, &count), SM_ERR_NOT_INITIALIZED);
  uint8_t db = 0;
  EXPECT_EQ(SmOpenDB("Q1", 0, &db, 0xE0), SM_ERR_NOT_INITIALIZED);
  ASSERT_EQ(SmRegisterConduit(&h), 0);
  EXPECT_NE(h, 0u);
  // A wrong id is refused without ending the real registration, as the successful call after it
  // shows.
  EXPECT_EQ(SmUnregisterConduit(h + 1), SM_ERR_REMOTE_BAD_ARG);
  EXPECT_EQ(SmUnregisterConduit(h), 0);
  EXPECT_EQ(SmUnregisterConduit(h), SM_ERR_REMOTE_BAD_ARG);
}

TEST_F(SyncManagerTest, ListsTheCardInFileOrderAndInPieces) {
  AttachAndRegister();
  SmDbInfo entries[10];
  uint16_t count = 10;
  ASSERT_EQ(SmReadDBList(0, 0, 1, entries, &count), 0);
  ASSERT_EQ(count, 4);
  EXPECT_STREQ(entries[0].name, "TallystrandPrefs");
  EXPECT_EQ(entries[0].type, 0x546C7970u);  // "Tlyp" in the desktop's order
  EXPECT_EQ(entries[0].creator, 0x546C7973u);
  EXPECT_EQ(entries[0].version, 2);
  EXPECT_EQ(entries[0].modNumber, 40u);
  EXPECT_STREQ(entries[1].name, "Trip to Boston");
  EXPECT_STREQ(entries[3].name, "MemoDB");
  EXPECT_EQ(entries[3].creator, palm::FourCC("memo"));

  count = 2;  // capacity 2 from index 1
  ASSERT_EQ(SmReadDBList(0, 1, 1, entries, &count), 0);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(entries[0].name, "Trip to Boston");
  EXPECT_STREQ(entries[1].name, "Q1");

  // Three ways to match nothing: a start index just past the last of four databases, a card that
  // does not exist, and a request that leaves out RAM.
  for (auto [card, first, ram] : {std::tuple{0, 4, 1}, {1, 0, 1}, {0, 0, 0}}) {
    // The previous call set the count to 0. Passed back as a capacity, that would give a
    // bad-argument error instead of the one expected here.
    count = 10;
    EXPECT_EQ(SmReadDBList(uint8_t(card), uint16_t(first), uint8_t(ram), entries, &count), SM_ERR_NOT_FOUND);
    EXPECT_EQ(count, 0);
  }
  count = 0;
  EXPECT_EQ(SmReadDBList(0, 0, 1, entries, &count), SM_ERR_LOCAL_BAD_ARG);
}

TEST_F(SyncManagerTest, OpenIsExclusiveAndOneAtATime) {
  AttachAndRegister();
  uint8_t h = 0, h2 = 0;
  EXPECT_EQ(SmOpenDB("No Such Report", 0, &h, 0xE0), SM_ERR_NOT_FOUND);
  EXPECT_EQ(SmOpenDB("q1", 0, &h, 0xE0), SM_ERR_NOT_FOUND);  // names are exact
  EXPECT_EQ(SmOpenDB("Q1", 1, &h, 0xE0), SM_ERR_NOT_FOUND);
  h = Open("Q1");
  // Opening the same database twice and opening a second one have different errors, and the first
  // handle stays valid after both.
  EXPECT_EQ(SmOpenDB("Q1", 0, &h2, 0xE0), SM_ERR_ALREADY_OPEN);
  EXPECT_EQ(SmOpenDB("MemoDB", 0, &h2, 0x80), SM_ERR_TOO_MANY_OPEN);
  // A wrong handle is a bad argument while something is open; once nothing is open, the error is
  // about the missing database instead.
  EXPECT_EQ(SmCloseDB(uint8_t(h + 1)), SM_ERR_REMOTE_BAD_ARG);
  EXPECT_EQ(SmCloseDB(h), 0);
  EXPECT_EQ(SmCloseDB(h), SM_ERR_NO_OPEN_DATABASE);
  h2 = Open("MemoDB");
  EXPECT_NE(h2, h);  // a stale handle never names the new database
  uint16_t n = 0;
  // The old handle is refused even though another database is now open, so a caller that kept it
  // cannot read the wrong data.
  EXPECT_EQ(SyncGetDBRecordCount(h, &n), SM_ERR_REMOTE_BAD_ARG);
  EXPECT_EQ(SmCloseDB(h2), 0);
}

TEST_F(SyncManagerTest, ReadsBlocksAndRecordsAsStored) {
  AttachAndRegister();
  uint8_t h = Open("Trip to Boston");
  uint8_t buffer[760];
  // One byte less than the 186 stored, to test the limit from just below.
  SmAppInfoRequest app{"Trip to Boston", 0, buffer, 185, 0};
  EXPECT_EQ(SmReadAppInfoBlock(h, &app), SM_ERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(app.bytesRead, 186u);  // the size it needs
  app.bufferSize = sizeof buffer;
  ASSERT_EQ(SmReadAppInfoBlock(h, &app), 0);
  EXPECT_EQ(app.bytesRead, 186u);
  // The last byte of the block, which shows that the copy reached its end.
  EXPECT_EQ(buffer[185], 0x22);

  uint16_t count = 0;
  ASSERT_EQ(SyncGetDBRecordCount(h, &count), 0);
  EXPECT_EQ(count, 5);
  // The last three fields are results, filled in by the read and checked below.
  SmRecordRequest rec{h, 1, buffer, sizeof buffer, 0, 0, 0};
  ASSERT_EQ(SmReadRecordByIndex(&rec), 0);
  EXPECT_EQ(rec.bytesRead, 100u);
  EXPECT_EQ(rec.uniqueId, 11u);
  EXPECT_EQ(rec.attributes, 0x41);
  rec.index = 3;  // a deleted, empty record is handed over as it is
  ASSERT_EQ(SmReadRecordByIndex(&rec), 0);
  EXPECT_EQ(rec.bytesRead, 0u);
  EXPECT_EQ(rec.attributes, 0xC0);
  // Five records have indexes 0 to 4, so 5 is the first one past the end.
  rec.index = 5;
  EXPECT_EQ(SmReadRecordByIndex(&rec), SM_ERR_NOT_FOUND);
  rec.index = 1;
  rec.bufferSize = 99;
  EXPECT_EQ(SmReadRecordByIndex(&rec), SM_ERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(SmCloseDB(h), 0);

  h = Open("MemoDB");
  app.bufferSize = sizeof buffer;
  // The request still names the previous database, which has app info. Not found is right because
  // the handle decides which database is read.
  EXPECT_EQ(SmReadAppInfoBlock(h, &app), SM_ERR_NOT_FOUND);
}

TEST_F(SyncManagerTest, ResetSyncFlagsClearsOnlyTheDirtyBits) {
  AttachAndRegister();
  Bytes before, after;
  std::string error;
  ASSERT_TRUE(palm::ReadWholeFile(dir / "db001.pdb", before, error));
  uint8_t h = Open("Trip to Boston", 0x80);
  EXPECT_EQ(SmResetSyncFlags(h), SM_ERR_READ_ONLY);
  // Closed so that the database can be opened again with write access.
  SmCloseDB(h);
  h = Open("Trip to Boston");
  ASSERT_EQ(SmResetSyncFlags(h), 0);

  // Read while the database is still open, so the reset itself must have updated the file rather
  // than leaving that to the close.
  ASSERT_TRUE(palm::ReadWholeFile(dir / "db001.pdb", after, error));
  ASSERT_EQ(after.size(), before.size());
  // Positions of the attribute bytes in a file of five records. Entries start at 78, take 8 bytes
  // and hold the attributes after a 4-byte offset, which gives 82, 90, 98, 106 and 114.
  const std::vector<std::size_t> attrs = palm::RecordAttributeOffsets(5);
  for (std::size_t i = 0; i < before.size(); ++i) {
    const bool isAttr = std::find(attrs.begin(), attrs.end(), i) != attrs.end();
    // An attribute byte may lose its 0x40 bit and nothing else, so 0x41 becomes 0x01 and 0x05
    // stays. Any other byte must be identical, including the header's dates and modification
    // number.
    EXPECT_EQ(after[i], isAttr ? (before[i] & ~0x40) : before[i]) << "byte " << i;
  }
  EXPECT_EQ(after[attrs[1]], 0x01);  // category bits kept
  EXPECT_EQ(after[attrs[3]], 0x80);  // deleted bit kept
  // Records read afterwards show the new flags.
  uint8_t buffer[16];
  SmRecordRequest rec{h, 0, buffer, sizeof buffer, 0, 0, 0};
  ASSERT_EQ(SmReadRecordByIndex(&rec), 0);
  EXPECT_EQ(rec.attributes, 0);
}

TEST_F(SyncManagerTest, AFailedRewriteKeepsTheOldFile) {
  AttachAndRegister();
  Bytes before, after;
  std::string error;
  ASSERT_TRUE(palm::ReadWholeFile(dir / "db001.pdb", before, error));
  uint8_t h = Open("Trip to Boston");
  // Nothing written, and the write failing part way through the entries.
  for (const char* limit : {"0", "10"}) {
    {
      // The inner braces end the plan before the file is read back and before the next limit is
      // tried.
      plat::test::FaultPlan plan(std::string("space ") + limit);
      EXPECT_EQ(SmResetSyncFlags(h), SM_ERR_REMOTE_MEMORY) << limit;
    }
    ASSERT_TRUE(palm::ReadWholeFile(dir / "db001.pdb", after, error));
    EXPECT_EQ(after, before) << limit;
    // The flags stay set in the open database too, so a retry does the work.
    uint8_t buffer[16];
    SmRecordRequest rec{h, 0, buffer, sizeof buffer, 0, 0, 0};
    ASSERT_EQ(SmReadRecordByIndex(&rec), 0);
    EXPECT_EQ(rec.attributes, 0x40);
  }
  // The same handle still works after two failures, so a caller can retry without opening the
  // database again.
  EXPECT_EQ(SmResetSyncFlags(h), 0);
}

TEST_F(SyncManagerTest, AFileReplacedSinceOpenGetsTheImageAsRead) {
  AttachAndRegister();
  Bytes original, after;
  std::string error;
  ASSERT_TRUE(palm::ReadWholeFile(dir / "db001.pdb", original, error));
  uint8_t h = Open("Trip to Boston");
  // Another writer truncates the file: patching its entries in place
  // would write over whatever is there now.
  Bytes shorter(original.begin(), original.end() - 10);
  // Replaced behind the Sync Manager's back while its handle is open. The new file lacks the last
  // 10 bytes of the record data.
  ASSERT_TRUE(palm::ReplaceFileAtomically(dir / "db001.pdb", shorter, error)) << error;
  ASSERT_EQ(SmResetSyncFlags(h), 0);
  ASSERT_TRUE(palm::ReadWholeFile(dir / "db001.pdb", after, error));
  // The original length shows that the complete image was written again; clearing flags inside the
  // replacement would have left it 10 bytes shorter.
  ASSERT_EQ(after.size(), original.size());
  palm::PdbDatabase db;
  ASSERT_TRUE(palm::ParsePdb(after, db, error)) << error;
  for (const palm::PdbRecord& r : db.records) EXPECT_EQ(r.attributes & 0x40, 0);
}

TEST_F(SyncManagerTest, InjectedFaultsHitTheNamedOperationOnly) {
  // A rule is an operation, a database name or *, an index for operations that take one, and the
  // result to return. The results are in hexadecimal or decimal, and names with spaces need
  // quotes.
  WriteText(dir / "faults",
            "# fail the fifth record of one report\n"
            "read-record \"Trip to Boston\" 4 0x4007\n"
            "read-appinfo Q1 16389\n"
            "count MemoDB 0x4001\n"
            "open \"TallystrandPrefs\" 0x10004403\n"
            "reset-flags * 0x4009\n"
            "close * 0x4015\n");
  AttachAndRegister();
  uint8_t h = 0;
  // Nothing is open at this point, so the error can come from the rule alone. The next open
  // succeeds, which shows that the faulted one left nothing behind.
  EXPECT_EQ(SmOpenDB("TallystrandPrefs", 0, &h, 0xE0), SM_ERR_TOO_MANY_OPEN);
  h = Open("Trip to Boston");
  uint8_t buffer[200];
  SmRecordRequest rec{h, 3, buffer, sizeof buffer, 0, 0, 0};
  // Index 3 is read normally and index 4 fails, so the rule strikes one record of the database and
  // not its neighbour.
  EXPECT_EQ(SmReadRecordByIndex(&rec), 0);
  rec.index = 4;
  EXPECT_EQ(SmReadRecordByIndex(&rec), SM_ERR_RECORD_DELETED);
  SmAppInfoRequest app{"", 0, buffer, sizeof buffer, 0};
  EXPECT_EQ(SmReadAppInfoBlock(h, &app), 0);
  // The database was opened with write access, so this error comes from the rule.
  EXPECT_EQ(SmResetSyncFlags(h), SM_ERR_READ_ONLY);
  EXPECT_EQ(SmCloseDB(h), SM_ERR_REMOTE_SYSTEM);
  // The faulted close still closed it.
  h = Open("Q1");
  // The rule gave this result in decimal: 16389 is 0x4005.
  EXPECT_EQ(SmReadAppInfoBlock(h, &app), 0x4005);
  uint16_t n = 0;
  // The count rule names the memo database, so the call works here and fails once that one is
  // open.
  EXPECT_EQ(SyncGetDBRecordCount(h, &n), 0);
  SmCloseDB(h);
  h = Open("MemoDB");
  EXPECT_EQ(SyncGetDBRecordCount(h, &n), SM_ERR_GENERAL);
}

TEST_F(SyncManagerTest, RegistrationAndListFaults) {
  WriteText(dir / "faults", "register * 0x400A\n");
  ASSERT_EQ(SmAttachHandheld(dir.path().c_str()), 0);
  EXPECT_EQ(SmRegisterConduit(&conduit), SM_ERR_NOT_INITIALIZED);
  // Attaching again reads the fault file anew, without a detach in between, so the register rule
  // no longer applies and registration succeeds below.
  WriteText(dir / "faults", "list 0 0x10006410\nunregister * 0x4001\n");
  AttachAndRegister();
  SmDbInfo entries[4];
  uint16_t count = 4;
  // The index of a list rule is compared with the start index of the call, which is 0 here.
  EXPECT_EQ(SmReadDBList(0, 0, 1, entries, &count), SM_ERR_CONNECTION_LOST);
  EXPECT_EQ(SmUnregisterConduit(conduit), SM_ERR_GENERAL);
}

// Damages the folder in one way at a time and expects attaching to fail with a message that names
// the file and the reason. What a step adds is removed before the next one, because a leftover bad
// file could be reported in its place. The duplicate name comes last and may therefore stay.
TEST_F(SyncManagerTest, AttachingRefusesBadFilesWithTheirName) {
  struct Case {
    const char* file;
    std::string content;
    int32_t result;
    const char* message;
  } cases[] = {
      {"db009.pdb", std::string(50, 'x'), SM_ERR_OPEN_FAILED, "db009.pdb: the file is 50 bytes long"},
      {"faults", "open Q1\n", SM_ERR_LOCAL_BAD_ARG, "faults: line 1: expected"},
      {"db009.pdb", std::string(78, '\0'), SM_ERR_OPEN_FAILED, "db009.pdb: the header names no database"},
  };
  for (const Case& c : cases) {
    WriteText(dir / c.file, c.content);
    EXPECT_EQ(SmAttachHandheld(dir.path().c_str()), c.result) << c.file;
    EXPECT_NE(std::string(SmAttachError()).find(c.message), std::string::npos) << SmAttachError();
    std::filesystem::remove(dir / c.file);
    // A refused attach leaves no handheld behind, not even a partly loaded one, so registering
    // still fails.
    EXPECT_EQ(SmRegisterConduit(&conduit), SM_ERR_NOT_INITIALIZED);
  }
  // Cut short inside its records: only the header and entries are read at
  // attach, and the offsets still meet the file's end.
  {
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(palm::ReadWholeFile(dir / "db001.pdb", bytes, error));
    // The 412-byte file shrinks to 212. Its entries are complete, but record 0 starts at 120 + 186
    // = 306, which is past the new end.
    bytes.resize(bytes.size() - 200);
    WriteText(dir / "db012.pdb", std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(SmAttachHandheld(dir.path().c_str()), SM_ERR_OPEN_FAILED);
    EXPECT_NE(std::string(SmAttachError())
                  .find("db012.pdb: record 0 starts at offset 306, beyond the end of the 212-byte file"),
              std::string::npos)
        << SmAttachError();
    std::filesystem::remove(dir / "db012.pdb");
  }
  // Larger than its record count allows (a sparse file: nothing is read).
  {
    Write(dir / "db011.pdb", Db("Huge", "Tlyd", {{0x40, 1, {1}}}));
    // The braces make the shift 64 bits wide: 3 shifted by 30 is 3221225472, too much for a 32-bit
    // int.
    std::filesystem::resize_file(dir / "db011.pdb", std::uintmax_t{3} << 30);
    EXPECT_EQ(SmAttachHandheld(dir.path().c_str()), SM_ERR_OPEN_FAILED);
    EXPECT_NE(std::string(SmAttachError())
                  .find("db011.pdb: the file is 3221225472 bytes long, larger than a database of 1 "
                        "records can be (196693 bytes)"),
              std::string::npos)
        << SmAttachError();
    // A file of exactly the largest size is accepted, so the limit is inclusive.
    std::filesystem::resize_file(dir / "db011.pdb", palm::LargestPdbFile(1));
    EXPECT_EQ(SmAttachHandheld(dir.path().c_str()), 0) << SmAttachError();
    // This attach succeeded, so it is undone before its file is deleted and the refusals below are
    // tried.
    SmDetachHandheld();
    std::filesystem::remove(dir / "db011.pdb");
  }
  // The fixture's db002.pdb already uses this name. Databases are opened by name, so two files
  // with the same one could not be told apart.
  Write(dir / "db010.pdb", Db("Q1", "Tlyd", {}));
  EXPECT_EQ(SmAttachHandheld(dir.path().c_str()), SM_ERR_ALREADY_EXISTS);
  EXPECT_NE(std::string(SmAttachError()).find("\"Q1\" is already used"), std::string::npos);
  EXPECT_EQ(SmAttachHandheld((dir / "none").c_str()), SM_ERR_NOT_FOUND);
}

// Checks the rule parser and the lookup without a handheld. The accepted text mixes a comment with
// an unclosed quote, a blank line, a Windows line ending, an upper-case 0X and a negative result,
// and exactly three rules must come out of it.
TEST(FaultRules, ParsesRulesAndRefusesMalformedLines) {
  std::vector<palm::FaultRule> rules;
  std::string error;
  ASSERT_TRUE(
      palm::ParseFaultRules("  # comment \"unbalanced\n\nread-record * * 0x4003\r\nopen \"A B\" -1\n"
                            "read-record R 010 0X10004403\n",
                            rules, error))
      << error;
  ASSERT_EQ(rules.size(), 3u);
  // A leading zero is still decimal: index 10, not 8.
  EXPECT_EQ(rules[2].index, 10u);
  EXPECT_EQ(rules[2].result, std::int32_t(0x10004403));
  // A * in the index place matches any index, here 7, just as a * in the name place matches any
  // database.
  EXPECT_EQ(palm::FindFault(rules, "read-record", "x", 7), 0x4003);
  EXPECT_EQ(palm::FindFault(rules, "open", "A B"), -1);
  // Names are compared whole, so "A" does not match the rule for "A B". No match gives an empty
  // optional, which stays distinct from any result code.
  EXPECT_EQ(palm::FindFault(rules, "open", "A"), std::nullopt);
  EXPECT_EQ(palm::FindFault(rules, "close", "A B"), std::nullopt);

  // A quoted "*" is a database named *, not a wildcard.
  ASSERT_TRUE(palm::ParseFaultRules("open \"*\" 5\n", rules, error));
  EXPECT_EQ(palm::FindFault(rules, "open", "other"), std::nullopt);
  EXPECT_EQ(palm::FindFault(rules, "open", "*"), 5);

  // The lines fail for an unknown operation, a result of 0, extra words, an unclosed quote, a
  // letter after the digits, an index on an operation that takes none, an index above 65535, a
  // missing result, and two malformed numbers.
  for (const char* bad : {"frobnicate * 1", "open * 0", "open * 0x4003 extra words", "open \"A B 1", "open * 1x",
                          "close * 2 0x4003", "read-record * 70000 1", "open *", "open * 0x", "open * 08x"}) {
    EXPECT_FALSE(palm::ParseFaultRules(std::string("# ok\n") + bad, rules, error)) << bad;
    // Searching backwards from position 0 is a test for a prefix. The comment line in front makes
    // the bad line the second, so comments must count in the numbering.
    EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << bad << ": " << error;
  }
}

}  // namespace

namespace {

// What a killed HotSync left half written goes at the next attach; a file
// a living writer holds, and files of other forms, stay.
TEST_F(SyncManagerTest, AttachingRemovesTemporaryFilesOfDeadWritersOnly) {
  // The removed file has a database file's name followed by a dot and six letters or digits. The
  // others differ from it in one respect: a lock is held, the suffix is a short word, the base is
  // not a database file, or the suffix contains a hyphen.
  struct Case {
    const char* file;
    bool held;
    bool removed;
  } cases[] = {
      {"db001.pdb.Ab3xY9", false, true},  {"db002.pdb.q1W2e3", true, false},  {"db001.pdb.bak", false, false},
      {"notes.txt.Ab3xY9", false, false}, {"db003.pdb.Ab3x-9", false, false},
  };
  std::vector<int> holders;
  for (const Case& c : cases) {
    WriteText(dir / c.file, "half written");
    if (c.held) {
      const int fd = ::open((dir / c.file).c_str(), O_RDONLY);
      // A flock lock belongs to the open file and not to the process. Another open of the same
      // file conflicts with it even here, so this descriptor can play the part of a living writer.
      ASSERT_EQ(::flock(fd, LOCK_EX), 0);
      holders.push_back(fd);
    }
  }
  // Attaching succeeds although the files that stay hold no valid database, so they are not taken
  // for databases either.
  ASSERT_EQ(SmAttachHandheld(dir.path().c_str()), 0) << SmAttachError();
  for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(dir / c.file), !c.removed) << c.file;
  // Closed after the checks, because closing a descriptor gives up its lock and the file would
  // then look abandoned.
  for (int fd : holders) ::close(fd);
}

}  // namespace

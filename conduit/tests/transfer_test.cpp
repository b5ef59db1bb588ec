// The transfer over a fake Sync Manager: files, codes and what is left on
// the desktop and the handheld.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fake_handheld.h"
#include "handheld_layout.h"
#include "handheld_records.h"
#include "hotsync_transfer.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/testing/test_prefix.h"
#include "transfer/shared_settings.h"
#include "transfer/transfer_records.h"

namespace {

using tallycond::kCreator;
using tallycond::kExpenseType;
using tallycond::kPreferencesType;

// Fixture that fills a fake handheld, lets RunTransfer work on it and then looks at both sides:
// the files in the drop folder, and the flags, open databases and calls the fake recorded. The
// fake's state is global, so SetUp resets it, and tests that loop over cases reset it again for
// each row. The drop folder lies under prefix_ and is not emptied by that reset.
class Transfer : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    plat::CreateFolderPath(plat::WindowsFolder());  // as on any installed PC
  }

  fake::Database& AddDatabase(const std::string& name, std::uint32_t type, std::uint32_t creator = kCreator) {
    fake::Database db;
    db.name = name;
    db.type = type;
    db.creator = creator;
    fake::Current().databases.push_back(db);
    // The reference points into the vector, so the next database added can invalidate it. Change a
    // database before adding another, or look it up again with fake::Find.
    return fake::Current().databases.back();
  }
  fake::Database& AddPreferences(const std::string& user = "Dana Whitlock") {
    fake::Database& db = AddDatabase("TallystrandPrefs", kPreferencesType);
    // 345 comes back as the mileage rate in the user record of the transfer file.
    db.records.push_back(records::Preferences(user, 345));
    return db;
  }
  fake::Database& AddReport(const std::string& name, int expenses) {
    fake::Database& db = AddDatabase(name, kExpenseType);
    // The second argument is the cash advance.
    db.appInfo = records::ReportHeader(name, 50000);
    for (int i = 0; i < expenses; ++i) {
      records::Expense e;
      // Day and amount follow the index, so a record's place can be told from its contents: the
      // third expense has day 3 and amount 1002. Large reports get days beyond any month, which
      // these tests do not mind.
      e.day = static_cast<std::uint16_t>(i + 1);
      e.amount = 1000u + static_cast<std::uint32_t>(i);
      db.records.push_back(records::ExpenseRecord(e));
    }
    return db;
  }

  // Names as FindEntries gives them; the tests compare the whole list, so an unexpected extra file
  // fails them too.
  static std::vector<std::string> DropFolderFiles() {
    std::vector<std::string> names;
    for (const auto& e : plat::FindEntries(ts::GetDropFolder(), "*")) names.push_back(e.name);
    return names;
  }
  static void PutInDropFolder(const std::string& name) {
    // The contents are no valid transfer file, so reading one back successfully shows that it was
    // replaced.
    plat::test::WriteHostFile(plat::HostPath(ts::GetDropFolder() + "\\" + name), "old");
  }

  // Reads a transfer file back; the caller releases nothing.
  struct ReadBack {
    ts::UserRecord user;
    ts::ReportHeaderRecord report;
    std::vector<ts::ExpenseRecord> expenses;
    // Ten texts for each expense, in the same order as expenses.
    std::vector<std::vector<std::string>> texts;
    ts::ResultCode code;
  };
  static ReadBack Read(const std::string& name) {
    // Being static, it is shared by all calls, so each call has to release it before the next one
    // reads into it.
    static ts::TransferData data;  // large: keep it off the stack
    ts::RecordFile file;
    ReadBack r;
    r.code = ts::ReadTransferFile(file, plat::HostPath(ts::GetDropFolder() + "\\" + name), data);
    r.user = data.user;
    r.report = data.report;
    for (int i = 0; i < data.expenseCount; ++i) {
      r.expenses.push_back(data.expenses[i]->record);
      std::vector<std::string> texts;
      // The texts are asked for by the numbers 1000 to 1009, ten in all.
      for (std::int16_t c = 1000; c < 1010; ++c) {
        const char* t = ts::StoredExpenseText(*data.expenses[i], c);
        texts.push_back(t ? t : "<none>");
      }
      r.texts.push_back(texts);
    }
    // Comes last because the expenses and texts are reached through pointers in data; by now r
    // holds copies of its own.
    ts::ReleaseTransferData(data);
    return r;
  }

  // A member, so it is in place before SetUp creates the Windows folder and outlives the body of
  // each test.
  plat::test::TestPrefix prefix_;
};

TEST_F(Transfer, WritesOneFilePerExpenseDatabaseInListOrder) {
  AddPreferences();
  AddReport("Trip to Boston", 2);
  // Same type but another creator: it must be neither opened nor written.
  AddDatabase("Other app", kExpenseType, tallycond::FourCharCode("Xxxx"));
  AddReport("Jan Lunches", 1);
  AddReport("Q1", 3);
  // Reports of an earlier HotSync the receiver has not taken yet stay for
  // it; one of the same name is replaced.
  PutInDropFolder("NotImportedYet");
  PutInDropFolder("Q1");

  const tallycond::TransferOutcome out = tallycond::RunTransfer();

  EXPECT_EQ(out.code, 0);
  EXPECT_EQ(out.lastSyncResult, 0);
  // Spaces are taken out of the database names, and NotImportedYet is still there.
  EXPECT_EQ(DropFolderFiles(), (std::vector<std::string>{"JanLunches", "NotImportedYet", "Q1", "TriptoBoston"}));
  EXPECT_EQ(Read("Q1").expenses.size(), 3u);
  // Only the opens are picked from the recorded calls: the preferences come first, then the
  // reports in the order of the handheld's list, not of the file names.
  std::vector<std::string> opens;
  for (const std::string& c : fake::Current().calls)
    if (c.rfind("open ", 0) == 0) opens.push_back(c);
  EXPECT_EQ(opens,
            (std::vector<std::string>{"open TallystrandPrefs", "open Trip to Boston", "open Jan Lunches", "open Q1"}));
  // At most one database is open at a time, so each is closed before the next is opened.
  EXPECT_EQ(fake::Current().maxOpen, 1);
  EXPECT_EQ(fake::Current().openCount, 0);
  EXPECT_FALSE(fake::Current().registered);
  for (const char* db : {"TallystrandPrefs", "Trip to Boston", "Jan Lunches", "Q1"})
    EXPECT_EQ(fake::Find(db)->flagResets, 1) << db;

  const ReadBack q1 = Read("Q1");
  EXPECT_EQ(q1.code, 0);
  EXPECT_STREQ(q1.report.title, "Q1");
  ASSERT_EQ(q1.expenses.size(), 3u);
  EXPECT_EQ(q1.expenses[2].day, 3);
  EXPECT_EQ(q1.expenses[2].amount, 1002);
}

TEST_F(Transfer, CarriesEveryFieldInTheDesktopByteOrder) {
  // The comparison below reads up to a NUL, so the desktop record must supply the terminator that
  // the handheld field has no room for.
  AddPreferences(std::string(30, 'N'));  // fills its field: no NUL
  fake::Database& db = AddReport("Trip", 0);
  // The numbers here and below read differently when their bytes are reversed: 0x00012345 would
  // come back as 0x45230100, so a field left unconverted cannot pass.
  db.appInfo = records::ReportHeader("Trip to Boston", 0x00012345, 1);
  records::Expense e;
  e.day = 28;
  e.month = 2;
  e.year = 2026;
  e.hour = 23;
  e.minute = 59;
  e.category = 17;
  e.amount = 0x01020304;
  e.amountDecimals = 3;
  e.exchangeRate = 15000;
  // Twelve texts go in; the first two are not carried, so the ten read back begin with "Mileage".
  e.texts = {"skip1",     "skip2", "Mileage", "Cash",  "Projects", "Taxi to airport",
             "J. Ortega", "Logan", "Detail",  "Extra", "Euro",     "EUR"};
  db.records.push_back(records::ExpenseRecord(e));
  records::Expense empty;
  empty.texts = {};
  db.records.push_back(records::ExpenseRecord(empty));

  // Nothing below means anything without a written file, so the test ends here on a failure.
  ASSERT_EQ(tallycond::RunTransfer().code, 0);
  const ReadBack r = Read("Trip");
  ASSERT_EQ(r.code, 0);

  EXPECT_EQ(std::string(r.user.userName), std::string(30, 'N'));
  EXPECT_STREQ(r.user.company, "Brightfold Ltd");
  EXPECT_EQ(r.user.mileageRate, 345u);
  EXPECT_EQ(r.user.flag, 1);
  EXPECT_EQ(r.user.field1, 7);
  EXPECT_EQ(r.user.field3, 0x0102);
  EXPECT_EQ(r.user.field7, 0x0A0B0C0D);
  EXPECT_EQ(r.user.field27, 0x1234);
  EXPECT_EQ(r.user.field30, 0x01020304);
  // The cast makes the expected value -2, to match the signed field.
  EXPECT_EQ(r.user.field34, static_cast<std::int16_t>(0xFFFE));
  EXPECT_STREQ(r.user.homeCurrencyName, "Dollar");
  EXPECT_STREQ(r.user.homeCurrencyPrefix, "$");
  EXPECT_STREQ(r.user.field37, "last field");

  EXPECT_STREQ(r.report.title, "Trip to Boston");
  EXPECT_STREQ(r.report.location, "Boston");
  EXPECT_STREQ(r.report.purpose, "Client visit");
  EXPECT_EQ(r.report.cashAdvance, 0x00012345u);
  EXPECT_EQ(r.report.field5, 0x11223344);
  EXPECT_EQ(r.report.submitted, 1);
  EXPECT_EQ(r.report.reimbursed, 1);

  ASSERT_EQ(r.expenses.size(), 2u);
  const ts::ExpenseRecord& x = r.expenses[0];
  EXPECT_EQ(x.day, 28);
  EXPECT_EQ(x.month, 2);
  EXPECT_EQ(x.year, 2026);
  EXPECT_EQ(x.hour, 23);
  EXPECT_EQ(x.minute, 59);
  EXPECT_EQ(x.categoryIndex, 17);
  EXPECT_EQ(x.amount, 0x01020304);
  EXPECT_EQ(x.amountDecimals, 3);
  EXPECT_EQ(x.exchangeRate, 15000);
  EXPECT_EQ(x.selected, 1);
  EXPECT_EQ(r.texts[0], (std::vector<std::string>{"Mileage", "Cash", "Projects", "Taxi to airport", "J. Ortega",
                                                  "Logan", "Detail", "Extra", "Euro", "EUR"}));
  // Twelve empty texts still give ten (empty) texts.
  EXPECT_EQ(r.texts[1], std::vector<std::string>(10, ""));
}

TEST_F(Transfer, NamesDifferingOnlyInSpacesEachKeepAFileOfTheirOwn) {
  AddPreferences();
  // The names are handled in this order. "A B" takes AB; "AB" finds it taken and becomes AB~2; "A
  // B" finds both taken and becomes AB~3; "AB~2" finds its own name taken and becomes AB~2~2.
  AddReport("A B", 1);
  AddReport("AB", 2);
  AddReport("A  B", 3);
  AddReport("AB~2", 4);
  ASSERT_EQ(tallycond::RunTransfer().code, 0);
  EXPECT_EQ(DropFolderFiles(), (std::vector<std::string>{"AB", "AB~2", "AB~2~2", "AB~3"}));
  // The titles keep the original names, so they show which report went into which file.
  EXPECT_STREQ(Read("AB").report.title, "A B");
  EXPECT_STREQ(Read("AB~2").report.title, "AB");
  EXPECT_STREQ(Read("AB~3").report.title, "A  B");
  EXPECT_STREQ(Read("AB~2~2").report.title, "AB~2");
  for (const char* db : {"A B", "AB", "A  B", "AB~2"}) EXPECT_EQ(fake::Find(db)->flagResets, 1) << db;
}

TEST_F(Transfer, DatabaseWithoutRecordsGivesNoFileAndNoFailure) {
  AddPreferences();
  AddReport("Empty", 0);
  AddReport("Full", 1);
  const tallycond::TransferOutcome out = tallycond::RunTransfer();
  EXPECT_EQ(out.code, 0);
  EXPECT_EQ(out.lastSyncResult, 0);
  EXPECT_EQ(DropFolderFiles(), std::vector<std::string>{"Full"});
  // Nothing was transferred, so the flags stay as they were, though the transfer as a whole
  // succeeds.
  EXPECT_EQ(fake::Find("Empty")->flagResets, 0);
}

TEST_F(Transfer, FailingFifthRecordDeletesTheFileAndKeepsTheFlags) {
  AddPreferences();
  AddReport("Before", 1);
  AddReport("Broken", 7);
  AddReport("After", 1);
  // Records count from 0, so index 4 is the fifth of the seven; four have been read by then.
  fake::Current().faults.push_back({"read-record", "Broken", 4, 0x4007});

  const tallycond::TransferOutcome out = tallycond::RunTransfer();

  EXPECT_EQ(out.code, tallycond::kReadExpenseFailed);
  EXPECT_EQ(out.lastSyncResult, 0x4007);
  // The file finished earlier stays; the partly read one leaves nothing behind.
  EXPECT_EQ(DropFolderFiles(), std::vector<std::string>{"Before"});
  EXPECT_EQ(fake::Find("Broken")->flagResets, 0);
  EXPECT_EQ(fake::Find("Before")->flagResets, 1);
  // The database is closed on the failure path too.
  EXPECT_EQ(fake::Current().openCount, 0);
  for (const std::string& c : fake::Current().calls) EXPECT_NE(c, "open After");  // later databases are not read
}

TEST_F(Transfer, FirstRecordFailingDropsTheDatabaseButKeepsTheResult) {
  AddPreferences();
  AddReport("Unreadable", 2);
  AddReport("Fine", 1);
  // Failing at index 0 is treated differently from failing later: the database is passed over, the
  // transfer goes on to "Fine" and the code stays 0. Only lastSyncResult keeps the error.
  fake::Current().faults.push_back({"read-record", "Unreadable", 0, 0x4006});
  const tallycond::TransferOutcome out = tallycond::RunTransfer();
  EXPECT_EQ(out.code, 0);
  EXPECT_EQ(out.lastSyncResult, 0x4006);
  EXPECT_EQ(DropFolderFiles(), std::vector<std::string>{"Fine"});
}

// Failures before any file is written leave the drop folder as it was.
TEST_F(Transfer, EarlyFailuresLeaveTheDropFolderAlone) {
  struct Case {
    // Not only a label: one row is recognised by this text further down, so a change here must be
    // made there as well.
    const char* what;
    bool preferences;
    bool report;
    // An empty operation means that no fault is set.
    fake::Fault fault;
    std::uint16_t code;
    // 32 bits wide because results such as 0x10006410 do not fit in 16.
    std::int32_t syncResult;
  };
  // Any fault with the preferences gives 106, even in resetting their flags, while a missing
  // database or record gives 109. The result is 0 where no Sync Manager call failed and the
  // contents alone were the trouble.
  const Case cases[] = {
      {"no preferences database", false, true, {}, 109, 0},
      {"preferences without record", true, true, {}, 109, 0},
      {"no expense database", true, false, {}, 108, 0},
      {"registration fails", true, true, {"register", "", -1, 0x400A}, 101, 0x400A},
      {"empty list", false, false, {}, 151, 0x4003},
      {"list fails", true, true, {"list", "0", -1, 0x10006410}, 151, 0x10006410},
      {"preferences open fails", true, true, {"open", "TallystrandPrefs", -1, 0x400C}, 106, 0x400C},
      {"preferences read fails", true, true, {"read-record", "TallystrandPrefs", 0, 0x4015}, 106, 0x4015},
      {"preferences count fails", true, true, {"count", "TallystrandPrefs", -1, 0x4001}, 106, 0x4001},
      {"preferences flags fail", true, true, {"reset-flags", "TallystrandPrefs", -1, 0x4013}, 106, 0x4013},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the databases and the fault of the previous row, which would otherwise act on this
    // one.
    fake::Reset();
    if (c.preferences) {
      fake::Database& prefs = AddPreferences();
      // The database still exists but holds no record; it must fail like a missing one.
      if (std::string(c.what) == "preferences without record") prefs.records.clear();
    }
    if (c.report) AddReport("Report", 1);
    if (!c.fault.operation.empty()) fake::Current().faults.push_back(c.fault);
    PutInDropFolder("Untouched");

    const tallycond::TransferOutcome out = tallycond::RunTransfer();
    EXPECT_EQ(out.code, c.code);
    EXPECT_EQ(out.lastSyncResult, c.syncResult);
    EXPECT_EQ(DropFolderFiles(), std::vector<std::string>{"Untouched"});
    EXPECT_EQ(fake::Current().openCount, 0);
    EXPECT_FALSE(fake::Current().registered);
    // Some rows have no report, so the flags are looked at only if the database is found.
    if (fake::Database* report = fake::Find("Report")) {
      EXPECT_EQ(report->flagResets, 0);
    }
  }
}

TEST_F(Transfer, FailuresInAnExpenseDatabaseStopTheTransfer) {
  struct Case {
    fake::Fault fault;
    std::uint16_t code;
  };
  // The row for unregister has to stay last. Its three files remain in the drop folder, and a
  // later row expecting only "First" would find "Third" as well.
  const Case cases[] = {
      {{"open", "Second", -1, 0x4004}, 103},
      {{"read-appinfo", "Second", -1, 0x4003}, 104},
      {{"reset-flags", "Second", -1, 0x4015}, 107},
      {{"unregister", "", -1, 0x4001}, 102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault.operation);
    fake::Reset();
    AddPreferences();
    AddReport("First", 1);
    AddReport("Second", 2);
    AddReport("Third", 1);
    fake::Current().faults.push_back(c.fault);

    const tallycond::TransferOutcome out = tallycond::RunTransfer();
    EXPECT_EQ(out.code, c.code);
    EXPECT_EQ(out.lastSyncResult, c.fault.result);
    // 102 comes from unregistering, after every database is done, so the files and flag resets
    // stand. The other faults hit "Second", leave no file for it and keep "Third" from being
    // reached.
    const bool allWritten = c.code == 102;
    const std::vector<std::string> expected =
        allWritten ? std::vector<std::string>{"First", "Second", "Third"} : std::vector<std::string>{"First"};
    EXPECT_EQ(DropFolderFiles(), expected);
    // When resetting the flags itself fails, no reset is counted and the file of "Second" must be
    // gone as well.
    EXPECT_EQ(fake::Find("Second")->flagResets, allWritten ? 1 : 0);
    EXPECT_EQ(fake::Current().openCount, 0);
  }
}

// A name that cannot name a file inside the drop folder is refused like a
// name the file system rejects, before anything is created or deleted.
TEST_F(Transfer, DatabaseNamesThatLeaveTheDropFolderAreRefused) {
  // " . " belongs here because spaces are removed from names, which leaves "."; the last name
  // holds a tab character.
  const char* names[] = {"../../Escape", "..", " . ", "a\\b", "a/b", "C:Report", "Why?", "Tab\there"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    fake::Reset();
    AddPreferences();
    AddReport("Good", 1);
    // Placed between two ordinary reports: "Good" shows that files written earlier survive,
    // "Never" that the transfer stops at the refusal.
    AddReport(name, 1);
    AddReport("Never", 1);
    const tallycond::TransferOutcome out = tallycond::RunTransfer();
    EXPECT_EQ(out.code, ts::ErrOpen);
    EXPECT_EQ(out.lastSyncResult, 0);
    EXPECT_EQ(DropFolderFiles(), std::vector<std::string>{"Good"});
    // Looks one level above the drop folder, where a name with ".." could have put a file.
    EXPECT_EQ(plat::FindEntries(plat::WindowsFolder() + "\\TEMP", "*").size(),
              1u);  // only the drop folder itself
  }
}

TEST_F(Transfer, DatabaseListReadsCardsInTurnUpToItsLimit) {
  // 2995 databases on card 0 and 10 on card 1 make 3005, five more than the list takes.
  for (int i = 0; i < 2995; ++i) {
    fake::Database db;
    db.name = "Card0-" + std::to_string(i);
    fake::Current().databases.push_back(db);
  }
  for (int i = 0; i < 10; ++i) {
    fake::Database db;
    db.name = "Card1-" + std::to_string(i);
    db.card = 1;
    fake::Current().databases.push_back(db);
  }
  tallycond::TransferState state;
  // Called on its own, without RunTransfer, so the recorded calls are only those for the list.
  tallycond::ReadDatabaseList(state);
  // An assertion, because the lines below index up to 2999.
  ASSERT_EQ(state.databases.size(), 3000u);
  EXPECT_STREQ(state.databases[2994].name, "Card0-2994");
  EXPECT_STREQ(state.databases[2995].name, "Card1-0");
  EXPECT_STREQ(state.databases[2999].name, "Card1-4");
  // Card 1 is offered just the room that is left, 3000 - 2995 = 5, so its last five databases are
  // missing from the list.
  EXPECT_EQ(fake::Current().calls, (std::vector<std::string>{"list 0 capacity 3000", "list 1 capacity 5"}));

  fake::Reset();
  AddPreferences();
  fake::Current().databases.push_back({});
  fake::Current().databases.back().name = "On card 2";
  fake::Current().databases.back().card = 2;
  // The same state is used again: one entry afterwards shows that the 3000 earlier ones were
  // replaced, not added to.
  tallycond::ReadDatabaseList(state);
  EXPECT_EQ(state.databases.size(), 1u);  // card 1 is empty: card 2 is not asked
  // The result of asking the empty card 1 remains, although the list itself was read.
  EXPECT_EQ(state.lastSyncResult, 0x4003);
}

TEST(HandheldLayout, TablesCoverTheTransferRecordBodies) {
  EXPECT_EQ(tallycond::BodySize(tallycond::UserRecordFields()), ts::UserRecordLength);
  EXPECT_EQ(tallycond::BodySize(tallycond::ReportHeaderFields()), ts::ReportHeaderRecordLength);
  // The user and report tables match their record lengths exactly; the expense table covers two
  // bytes fewer. A field added to a record needs its table entry, or these sums no longer agree.
  EXPECT_EQ(tallycond::BodySize(tallycond::ExpenseFields()) + 2, ts::ExpenseRecordLength);
}

TEST(HandheldLayout, ShortRecordsConvertOnlyWhatTheyHold) {
  std::uint8_t record[36] = {};
  record[34] = 0x12;  // a 32-bit field at 34 reaches past the record's end
  record[35] = 0x34;
  record[0] = 0xAB;
  // The 16-bit field at 0 is swapped, AB 00 becoming 00 AB. The field at 34 needs four bytes and
  // the record has two left, so it stays as it is, and nothing past the end is touched.
  tallycond::ConvertToLittleEndian(record, sizeof record, tallycond::ExpenseFields());
  EXPECT_EQ(record[0], 0x00);
  EXPECT_EQ(record[1], 0xAB);
  EXPECT_EQ(record[34], 0x12);
  EXPECT_EQ(record[35], 0x34);
}

}  // namespace

namespace {

// More expenses than the receiver can import: refused before its file is
// made, as a failed transfer naming the report; one fewer goes through.
TEST_F(Transfer, ReportWithMoreExpensesThanTheReceiverReadsIsRefusedWhole) {
  struct Case {
    int expenses;
    bool refused;
  };
  // The two sides of the limit: exactly the maximum goes through, one more is refused.
  const Case cases[] = {{ts::MaxTransferExpenses, false}, {ts::MaxTransferExpenses + 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expenses);
    // A prefix for each row gives it an empty drop folder; the files of the accepted row would
    // otherwise still be there when the refused row expects only "First".
    plat::test::TestPrefix prefix;
    fake::Reset();
    AddPreferences();
    AddReport("First", 1);
    AddReport("Big Trip", c.expenses);
    AddReport("Last", 1);

    const tallycond::TransferOutcome out = tallycond::RunTransfer();
    // RunTransfer only reports the refusal. The message box and the log entry are checked after
    // this call, which gets the report's name for the text.
    tallycond::FinishTransfer(out.code, out.lastSyncResult, out.refusedReport);

    const auto boxes = plat::test::MessageBoxes();
    if (c.refused) {
      EXPECT_EQ(out.code, tallycond::kTooManyExpenses);
      EXPECT_EQ(out.lastSyncResult, tallycond::kTooManyExpensesResult) << "counted as failed";
      // "First" was written before the refusal and stays; "Last" is not reached.
      EXPECT_EQ(DropFolderFiles(), std::vector<std::string>{"First"});
      EXPECT_EQ(fake::Find("Big Trip")->flagResets, 0);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text,
                "The expense report \"Big Trip\" on the Palm Organizer has more than 2500 expenses, more "
                "than the Tallystrand Receiver can import.  It was not transferred; divide it into "
                "smaller expense reports on the Palm Organizer.");
      // back() on an empty log would be undefined, so the test ends here if nothing was logged.
      ASSERT_FALSE(fake::Current().log.empty());
      EXPECT_EQ(fake::Current().log.back().activity, 21);
    } else {
      EXPECT_EQ(out.code, 0);
      EXPECT_EQ(DropFolderFiles(), (std::vector<std::string>{"BigTrip", "First", "Last"}));
      // Read back in full, so a report of the largest size also gets through ReadTransferFile.
      EXPECT_EQ(Read("BigTrip").expenses.size(), static_cast<std::size_t>(c.expenses));
      EXPECT_EQ(fake::Find("Big Trip")->flagResets, 1);
      EXPECT_TRUE(boxes.empty());
    }
  }
}

// A drop folder on a small file system of its own, filled up: the transfer
// file of a small report cannot be closed (its last bytes fail), so it is
// deleted and its database keeps its flags.
TEST_F(Transfer, FlagsStayWhenTheTransferFileCannotBeClosed) {
  const std::string drop = plat::HostPath(ts::GetDropFolder());
  // Mounting needs root and can be refused even then; either way the test is skipped, not failed.
  if (::geteuid() != 0 || ::mount("tallystrand-test", drop.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "mounting a small tmpfs is not permitted here: the full disk is not tested";
  // Unmounts however the test ends, including an assertion that returns early, and before prefix_
  // is destroyed. MNT_DETACH takes the mount away even if something in it is still in use.
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{drop};
  AddPreferences();
  // Kept small so that the whole file fits in the stream's buffer and the full disk is first
  // noticed at the close.
  AddReport("Small", 2);
  const std::string fill = drop + "/zz-filler";
  FILE* f = std::fopen(fill.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::vector<char> block(4096, 'x');
  // Flushing each block makes the full disk show at once; fwrite alone could succeed by filling
  // the buffer. With 4096-byte blocks, 64k is used up after at most 16 rounds.
  while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {}
  std::fclose(f);
  // Kept in a folder, out of the way of the transfer's own files.
  ASSERT_EQ(::mkdir((drop + "/keep").c_str(), 0755), 0);
  // Renaming within the file system frees no space, so the disk is still full when the transfer
  // runs.
  ASSERT_EQ(std::rename(fill.c_str(), (drop + "/keep/filler").c_str()), 0);

  const tallycond::TransferOutcome out = tallycond::RunTransfer();
  EXPECT_EQ(out.code, ts::ErrClose) << "the whole file waits for the close";
  EXPECT_EQ(fake::Find("Small")->flagResets, 0);
  // The file could be created on the full disk, so its absence shows that it was deleted after the
  // failed close.
  EXPECT_FALSE(plat::FileExists(ts::GetDropFolder() + "\\Small"));
  // The report did not arrive: a failed HotSync, not a successful one.
  EXPECT_EQ(tallycond::HotSyncResult(out), tallycond::kTransferFileFailedResult);
  tallycond::FinishTransfer(out.code, out.lastSyncResult);
  ASSERT_FALSE(fake::Current().log.empty());
  EXPECT_EQ(fake::Current().log.back().activity, 21);
}

}  // namespace

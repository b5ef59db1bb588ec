/*
 * Checks the palm database code from bytes up to files: the serialised layout at fixed offsets,
 * parsing back, refusal of damaged images, and file replacement under injected write faults. The
 * tests share one sample database, which Serialize turns into an image that is then inspected,
 * parsed or damaged. The literal offsets and the numbers in the expected messages follow from that
 * sample, so a change to its blocks or records moves them. The file tests work in a temporary
 * folder and compare the file with its old content after a failure.
 */
#include "palm/pdb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../src/big_endian.h"
#include "palm/atomic_file.h"
#include "platform/testing/fault_plan.h"
#include "temp_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The records are 3, 0 and 300 bytes long, with the empty one in the middle so that two
// neighbouring entries share an offset. The id 0xABCDEF has three different bytes, which would
// expose a wrong byte order in a 24-bit field. Sort info is left out, so its offset must be
// written as 0.
palm::PdbDatabase SampleDatabase() {
  palm::PdbDatabase db;
  db.name = "Trip to Boston";
  db.attributes = 0x0008;
  db.version = 3;
  db.creationTime = 0xB5000000;
  db.modificationTime = 0xB5000100;
  db.backupTime = 0;
  db.modificationNumber = 17;
  db.type = palm::FourCC("Tlyd");
  db.creator = palm::FourCC("Tlys");
  db.uniqueIdSeed = 0x123456;
  db.appInfo = Bytes{1, 2, 3, 4, 5};
  db.records = {{0x40, 0x000001, {9, 8, 7}}, {0x00, 0xABCDEF, {}}, {0xC3, 0x000003, Bytes(300, 0x55)}};
  return db;
}

// A failure is reported but does not stop the calling test, which then goes on with whatever the
// image holds.
Bytes Serialize(const palm::PdbDatabase& db) {
  Bytes image;
  std::string error;
  EXPECT_TRUE(palm::SerializePdb(db, image, error)) << error;
  return image;
}

TEST(PdbFormat, WritesTheHeaderAndEntriesBigEndianAtTheirOffsets) {
  const Bytes img = Serialize(SampleDatabase());
  // The parts are the header, three 8-byte entries, 2 padding bytes, 5 bytes of app info and the
  // record data. App info therefore starts at 78 + 24 + 2 = 104, record 0 at 109, records 1 and 2
  // both at 112, and the image ends at 412.
  ASSERT_EQ(img.size(), 78u + 3 * 8 + 2 + 5 + 3 + 0 + 300);
  // Building the string from a bare pointer stops at the first NUL, so this also depends on the
  // name being terminated inside its field.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(img.data())), "Trip to Boston");
  EXPECT_EQ(img[14], 0);  // name NUL-padded
  EXPECT_EQ(palm::Get16(&img[32]), 0x0008);
  EXPECT_EQ(palm::Get16(&img[34]), 3);
  EXPECT_EQ(palm::Get32(&img[36]), 0xB5000000u);
  EXPECT_EQ(palm::Get32(&img[48]), 17u);
  EXPECT_EQ(palm::Get32(&img[52]), 104u);  // app info right after the padding
  EXPECT_EQ(palm::Get32(&img[56]), 0u);    // no sort info
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&img[60]), 8), "TlydTlys");
  EXPECT_EQ(palm::Get32(&img[68]), 0x123456u);
  EXPECT_EQ(palm::Get16(&img[76]), 3);
  // Entries: offset, attributes, 24-bit unique id.
  EXPECT_EQ(palm::Get32(&img[78]), 109u);
  EXPECT_EQ(img[82], 0x40);
  EXPECT_EQ(palm::Get24(&img[83]), 1u);
  EXPECT_EQ(palm::Get32(&img[86]), 112u);  // empty record: same offset as next
  EXPECT_EQ(palm::Get24(&img[91]), 0xABCDEFu);
  EXPECT_EQ(palm::Get32(&img[94]), 112u);
  EXPECT_EQ(img[98], 0xC3);
}

TEST(PdbFormat, RoundTripsEveryField) {
  palm::PdbDatabase db = SampleDatabase();
  // The sample has no sort info, so it is added here to cover both optional blocks in one round
  // trip.
  db.sortInfo = Bytes{0xAA, 0xBB};
  palm::PdbDatabase back;
  std::string error;
  ASSERT_TRUE(palm::ParsePdb(Serialize(db), back, error)) << error;
  EXPECT_EQ(back, db);

  // The result object still holds the full sample from the parse above. Comparing it with an empty
  // database therefore also shows that a successful parse clears old blocks and records instead of
  // merging into them.
  palm::PdbDatabase empty;
  empty.name = "Empty";
  ASSERT_TRUE(palm::ParsePdb(Serialize(empty), back, error)) << error;
  EXPECT_EQ(back, empty);
  EXPECT_FALSE(back.appInfo.has_value());
}

TEST(PdbFormat, AcceptsAFileWithoutThePaddingBytes) {
  palm::PdbDatabase db;
  db.name = "x";
  db.records = {{0, 1, {1, 2}}};
  Bytes img = Serialize(db);
  // With one record the entries end at 78 + 8 = 86, the padding takes bytes 86 and 87, and the
  // data starts at 88.
  img.erase(img.begin() + 86, img.begin() + 88);  // drop the 2 padding bytes
  // The entry has to follow its data down to 86. Left at 88, it would point at the very end of the
  // shortened image, which is now 88 bytes long.
  palm::Put32(&img[78], 86);
  palm::PdbDatabase back;
  std::string error;
  ASSERT_TRUE(palm::ParsePdb(img, back, error)) << error;
  EXPECT_EQ(back.records[0].data, (Bytes{1, 2}));
}

// Each row damages a fresh copy of a valid image in one way, so the refusal can be traced to that
// change. The rows rely on the sample's layout: the entry of record 2 is at 78 + 2 * 8 = 94, and
// its offset 110 counts as backwards because record 1 starts at 112. App info moved to 200 passes
// record 0 at 109.
TEST(PdbFormat, RefusesInconsistentFilesWithAReason) {
  const Bytes good = Serialize(SampleDatabase());
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*damage)(Bytes&);
    // A fragment that the message must contain, so the wording around it may change freely.
    const char* reason;
  } cases[] = {
      {"shorter than a header", [](Bytes& b) { b.resize(77); }, "shorter than the 78-byte header"},
      {"empty", [](Bytes& b) { b.clear(); }, "0 bytes long"},
      {"name without NUL", [](Bytes& b) { std::fill(b.begin(), b.begin() + 32, 'A'); }, "not NUL-terminated"},
      {"entries cut off", [](Bytes& b) { b.resize(90); }, "too short for its 3 record entries"},
      {"huge record count", [](Bytes& b) { palm::Put16(&b[76], 0xFFFF); }, "too short for its 65535"},
      {"record beyond the end", [](Bytes& b) { palm::Put32(&b[94], 100000); },
       "record 2 starts at offset 100000, beyond the end"},
      {"record inside the header", [](Bytes& b) { palm::Put32(&b[78], 20); },
       "record 0 starts at offset 20, inside the header"},
      {"offsets backwards", [](Bytes& b) { palm::Put32(&b[94], 110); }, "record 2 starts at offset 110, before"},
      {"app info beyond the end", [](Bytes& b) { palm::Put32(&b[52], 0xFFFFFFF0); },
       "application information block starts at offset"},
      {"app info after the records", [](Bytes& b) { palm::Put32(&b[52], 200); },
       "record 0 starts at offset 109, before"},
      {"chained record list", [](Bytes& b) { palm::Put32(&b[72], 1); }, "chained record list"},
      {"empty name", [](Bytes& b) { b[0] = 0; }, "the header names no database"},
      {"all-zero header", [](Bytes& b) { std::fill(b.begin(), b.begin() + 78, 0); }, "the header names no database"},
  };
  for (const Case& c : cases) {
    Bytes img = good;
    c.damage(img);
    palm::PdbDatabase out;
    // A refused parse must leave the caller's database as it was, and this marker would be lost if
    // the header were stored before the checks had finished.
    out.name = "untouched";
    std::string error;
    EXPECT_FALSE(palm::ParsePdb(img, out, error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(out.name, "untouched") << c.what;
  }
}

TEST(PdbFormat, RefusesWhatTheFormatCannotHold) {
  std::string error;
  Bytes img;
  palm::PdbDatabase db;
  // The name field has 32 bytes including the NUL, so 32 characters are one too many and 31 just
  // fit.
  db.name = std::string(32, 'n');
  EXPECT_FALSE(palm::SerializePdb(db, img, error));
  EXPECT_NE(error.find("longer than 31"), std::string::npos);
  db.name = std::string(31, 'n');
  EXPECT_TRUE(palm::SerializePdb(db, img, error));
  // 0x1000000 is the first id that needs a 25th bit. The name was made valid beforehand, so this
  // refusal can come from the id alone.
  db.records = {{0, 0x1000000, {}}};
  EXPECT_FALSE(palm::SerializePdb(db, img, error));
  EXPECT_NE(error.find("24 bits"), std::string::npos);
}

TEST(PdbFile, WritesAndReadsBackAndReportsMissingFiles) {
  TempFolder dir;
  const std::string path = dir / "a.pdb";
  std::string error;
  ASSERT_TRUE(palm::WritePdbFile(path, SampleDatabase(), error)) << error;
  palm::PdbDatabase back;
  ASSERT_TRUE(palm::ReadPdbFile(path, back, error)) << error;
  EXPECT_EQ(back, SampleDatabase());
  EXPECT_FALSE(palm::ReadPdbFile(dir / "missing.pdb", back, error));
  EXPECT_NE(error.find("missing.pdb"), std::string::npos);
}

TEST(AtomicReplace, AnInterruptedWriteLeavesTheOldFileAndNoTemporary) {
  TempFolder dir;
  const std::string path = dir / "db.pdb";
  std::string error;
  // Old and new content differ in both length and letter, so a truncated or mixed file cannot pass
  // for either one.
  const Bytes oldContent(1000, 'o'), newContent(5000, 'n');
  ASSERT_TRUE(palm::ReplaceFileAtomically(path, oldContent, error)) << error;

  // The limits stop the write before its first byte, after one byte, and one byte short of the
  // 5000 needed.
  for (const char* limit : {"0", "1", "4999"}) {
    plat::test::FaultPlan plan(std::string("space ") + limit);
    int err = 0;
    EXPECT_FALSE(palm::ReplaceFileAtomically(path, newContent, error, &err)) << limit;
    EXPECT_EQ(err, ENOSPC);
    EXPECT_NE(error.find("db.pdb"), std::string::npos) << error;
    Bytes now;
    ASSERT_TRUE(palm::ReadWholeFile(path, now, error));
    EXPECT_EQ(now, oldContent) << limit;
    // The single entry left in the folder is db.pdb itself, so a leftover temporary file would
    // raise the count to 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
  }
  {
    // Exactly enough space must succeed, which shows that the failures above came from the limit
    // and not from the plan being active.
    plat::test::FaultPlan plan("space 5000");
    EXPECT_TRUE(palm::ReplaceFileAtomically(path, newContent, error)) << error;
  }
  Bytes now;
  ASSERT_TRUE(palm::ReadWholeFile(path, now, error));
  EXPECT_EQ(now, newContent);
}

TEST(PdbFile, AWriteFailingAtAnyPointLeavesTheOldDatabase) {
  TempFolder dir;
  const std::string path = dir / "a.pdb";
  std::string error;
  palm::PdbDatabase older = SampleDatabase();
  // Dropping the last record makes the stored database differ from the one written below, so the
  // comparison can tell old from new.
  older.records.pop_back();
  ASSERT_TRUE(palm::WritePdbFile(path, older, error)) << error;
  Bytes image;
  // The image is needed for its size alone, from which the list of fault plans is made.
  ASSERT_TRUE(palm::SerializePdb(SampleDatabase(), image, error)) << error;
  for (const std::string& rule : plat::test::WriteFaultPlans(image.size())) {
    plat::test::FaultPlan plan(rule);
    EXPECT_FALSE(palm::WritePdbFile(path, SampleDatabase(), error)) << rule;
    palm::PdbDatabase back;
    // The read runs while the plan is still in force, so these plans have to leave reading alone.
    ASSERT_TRUE(palm::ReadPdbFile(path, back, error)) << rule << ": " << error;
    EXPECT_EQ(back, older) << rule;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST(AtomicReplace, FailsCleanlyInAMissingFolder) {
  TempFolder dir;
  std::string error;
  int err = 0;
  // The missing parent folders are not created on the way; the system's error comes back through
  // the optional last argument.
  EXPECT_FALSE(palm::ReplaceFileAtomically(dir / "no/such/file", Bytes{1}, error, &err));
  EXPECT_EQ(err, ENOENT);
}

}  // namespace

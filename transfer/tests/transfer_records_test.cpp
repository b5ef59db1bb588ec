// Transfer file layout: the writer's record order and the receiver's reader.
#include "transfer/transfer_records.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <filesystem>

#include "platform/testing/fault_plan.h"
#include "temp_folder.h"
#include "transfer/dump_format.h"

namespace ts {
namespace {

using test::TempFolder;

// Builds sample records, writes them with the conduit's functions into a temporary folder, and
// checks the file by reading it back, by scanning its raw bytes and by comparing it with bodies
// assembled by hand. A normal file is made by BeginTransferFile, then the records, then
// FinishTransferFile, which adds the closing marker. ReadTransferFile fills a TransferData whose
// expenses and texts stay allocated until ReleaseTransferData or the next read. Other tests write
// damaged or unusual files through the low-level calls, or run under a FaultPlan that makes writes
// or allocations fail.
template <std::size_t N>
void Fill(char (&field)[N], std::string_view text) {
  // Zeroing the whole array and copying at most N - 1 characters leaves a NUL at the end. The
  // arrays are therefore one larger than the file field: 30 characters on disk need an array of
  // 31.
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// Every text at full width (no NUL inside the field) and numbers at the
// edges of their ranges, so a field read at the wrong width or sign shows.
UserRecord SampleUser() {
  UserRecord u;
  u.field1 = -1;
  u.field2 = 127;
  u.field3 = -32768;
  u.field4 = 5;
  u.mileageRate = 0xFFFFFFFFu;
  // The reader keeps bit 0 of this field alone, so a larger value would not survive the round
  // trip.
  u.flag = 1;
  u.field7 = INT32_MIN;
  Fill(u.field8, std::string(22, 'h'));
  Fill(u.field9, std::string(10, 'i'));
  Fill(u.userName, "Alexandra Montgomery-Whitfield");  // exactly 30
  Fill(u.company, std::string(30, 'C'));
  Fill(u.department, std::string(14, 'D'));
  Fill(u.field13, std::string(14, 'm'));
  Fill(u.address, std::string(20, 'A'));
  Fill(u.mailStop, "MS-12345");
  Fill(u.city, std::string(20, 'c'));
  Fill(u.region, std::string(10, 'r'));
  Fill(u.postalCode, std::string(15, '9'));
  Fill(u.companyPhone, std::string(14, '5'));
  Fill(u.directPhone, std::string(14, '6'));
  Fill(u.employeeId, std::string(15, 'E'));
  Fill(u.field22, std::string(39, 'v'));
  Fill(u.homeCurrencyName, "US Dollar \xA3\xE9");  // Windows-1252 bytes pass through
  Fill(u.homeCurrencyPrefix, "US$ ");
  u.field25 = -128;
  u.field26 = 1;
  u.field27 = 32767;
  Fill(u.field28, std::string(32, 'w'));
  u.field29 = 2;
  u.field30 = INT32_MAX;
  u.field31 = -2;
  u.field32 = 3;
  u.field33 = -4;
  u.field34 = 5;
  u.field35 = -6;
  Fill(u.field36, std::string(20, 'x'));
  Fill(u.field37, std::string(54, 'y'));
  return u;
}

ReportHeaderRecord SampleReport() {
  ReportHeaderRecord h;
  Fill(h.title, "Trip to Boston");
  Fill(h.location, std::string(41, 'L'));
  Fill(h.purpose, "Client visit");
  // Sets the top and the bottom bit, so a signed conversion or a lost byte at either end shows.
  h.cashAdvance = 0x80000001u;
  h.field5 = -1;
  h.field6 = 6;
  h.submitted = 1;
  h.reimbursed = -1;
  return h;
}

ExpenseRecord SampleExpense(int i) {
  ExpenseRecord e;
  e.second = static_cast<std::int16_t>(10 + i);
  e.minute = 59;
  e.hour = 23;
  e.day = 31;
  e.month = 12;
  e.year = 2026;
  e.dayOfWeek = 4;
  e.categoryIndex = static_cast<std::int16_t>(i);
  e.field10 = -10;
  e.expenseType = 2;
  e.field12 = 12;
  e.field13 = -13;
  e.hasReceipt = 1;
  e.selected = static_cast<std::int8_t>(i);
  e.field16 = -16;
  e.companyPaid = 1;
  // Callers pass 0 to 2 for i; index 2 carries the most negative amount, the others an ordinary
  // negative one.
  e.amount = i == 2 ? INT32_MIN : -12345;
  e.odometerStart = 980;
  e.odometerEnd = 995;
  e.field21 = 21;
  e.mileageRate = 345;
  e.field23 = -23;
  e.field24 = 24;
  e.field25 = -25;
  e.exchangeRate = 15000;
  e.exchangeRateDecimals = 4;
  e.field28 = 28;
  e.field29 = -29;
  e.field30 = 30;
  e.field31 = -31;
  e.amountDecimals = 2;
  e.field33 = -33;
  return e;
}

std::array<std::string, ExpenseTextCount> SampleTexts(int i) {
  // The writer must still send ten text records for this expense, each with a body of 5 bytes:
  // index, code and a NUL.
  if (i == 1) return {};  // every text empty
  std::array<std::string, ExpenseTextCount> texts;
  for (std::size_t k = 0; k < texts.size(); ++k)
    texts[k] = "text " + std::to_string(1000 + k) + " of " + std::to_string(i);
  return texts;
}

std::uint16_t Le16(const std::string& b, std::size_t at) {
  // Without the unsigned casts a byte of 0x80 or more would sign-extend over the high byte. Type
  // 2003 is stored as D3 07; a signed D3 would turn it into 0xFFD3.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// Index and code stay 0 for record types that carry neither, which is how the expected lists spell
// them too.
struct RawRecord {
  std::uint16_t type, length, index, code;
  bool operator==(const RawRecord&) const = default;
};

// Walks the bytes independently of the engine: header, then TERM-framed
// records, then the final TERM.
std::vector<RawRecord> ScanRecords(const std::string& b) {
  std::vector<RawRecord> records;
  std::size_t at = FileHeaderSize;
  // A record starts with 8 bytes: marker, type and length. The final marker has 4, so the loop
  // ends in front of it.
  while (at + 8 <= b.size()) {
    EXPECT_EQ(b.substr(at, 4), "TERM") << "at " << at;
    RawRecord r{Le16(b, at + 4), Le16(b, at + 6), 0, 0};
    at += 8;
    // Peeks at the start of the body without moving on; the length added below already includes
    // these bytes.
    if (r.type == ExpenseRecordType || r.type == ExpenseTextRecordType) r.index = Le16(b, at);
    if (r.type == ExpenseTextRecordType) r.code = Le16(b, at + 2);
    at += r.length;
    records.push_back(r);
  }
  // What is left must be exactly the closing marker: trailing bytes, or a record running past the
  // end, fail here or above.
  EXPECT_EQ(b.substr(at), "TERM");
  return records;
}

std::unique_ptr<TransferData> NewData() { return std::make_unique<TransferData>(); }

// The conduit's whole writing of one file: the first failure, else the close's.
ResultCode WriteTransferFile(const std::string& path, int expenses) {
  RecordFile writer;
  ResultCode code = BeginTransferFile(writer, path);
  if (code == ErrNone) code = WriteUserRecord(writer, SampleUser());
  if (code == ErrNone) code = WriteReportHeaderRecord(writer, SampleReport());
  // The code is tested before each expense, so the first failure stops further records.
  for (int i = 0; code == ErrNone && i < expenses; ++i)
    code = WriteExpense(writer, static_cast<std::int16_t>(i), SampleExpense(i % 3), SampleTexts(i % 3));
  // Runs after a failure as well, since the writer has to be closed either way.
  const ResultCode finish = FinishTransferFile(writer);
  return code != ErrNone ? code : finish;
}

TEST(TransferFile, AWriteFailingAtAnyPointLeavesTheOlderFile) {
  TempFolder dir;
  const std::string path = dir.File("Trip");
  // A trial run finds the size of the full file, from which the list of fault points is made.
  ASSERT_EQ(WriteTransferFile(dir.File("probe"), 40), ErrNone);
  const std::size_t newSize = test::ReadWholeFile(dir.File("probe")).size();
  // The directory count below expects a single entry, so the trial file has to go.
  std::filesystem::remove(dir.File("probe"));
  // The older file has 1 expense and the new one 40, so the two cannot be mistaken for each other.
  ASSERT_EQ(WriteTransferFile(path, 1), ErrNone);
  const std::string older = test::ReadWholeFile(path);
  for (const std::string& rule : plat::test::WriteFaultPlans(newSize)) {
    // The plan lasts for one turn of the loop, so the rules do not add up.
    plat::test::FaultPlan plan(rule);
    EXPECT_NE(WriteTransferFile(path, 40), ErrNone) << rule;
    EXPECT_EQ(test::ReadWholeFile(path), older) << rule;
    // One entry means that the older file is there and that the failed write left no partial file
    // under another name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("")), std::filesystem::directory_iterator()),
              1)
        << rule;
  }
  // The same write succeeds once no plan is active, which shows that the failures above came from
  // the plans.
  ASSERT_EQ(WriteTransferFile(path, 40), ErrNone);
  EXPECT_EQ(test::ReadWholeFile(path).size(), newSize);
}

TEST(TransferFile, ThreeExpensesRoundTrip) {
  TempFolder dir;
  const std::string path = dir.File("TripToBoston");
  RecordFile writer;
  ASSERT_EQ(BeginTransferFile(writer, path), ErrNone);
  ASSERT_EQ(WriteUserRecord(writer, SampleUser()), ErrNone);
  ASSERT_EQ(WriteReportHeaderRecord(writer, SampleReport()), ErrNone);
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(WriteExpense(writer, static_cast<std::int16_t>(i), SampleExpense(i), SampleTexts(i)), ErrNone);
  ASSERT_EQ(FinishTransferFile(writer), ErrNone);
  EXPECT_EQ(writer.file.stream, nullptr);

  // 35 records in the writer's order.
  std::vector<RawRecord> expected = {{2000, 452, 0, 0}, {2001, 128, 0, 0}};
  // The count comes from 2 leading records plus 3 expenses of 1 + 10 records each, 35 in all.
  for (std::uint16_t i = 0; i < 3; ++i) {
    expected.push_back({2002, 72, i, 0});
    const auto texts = SampleTexts(i);
    // A text body is 2 bytes of index, 2 of code, the text and its NUL. "text 1000 of 0" has 14
    // characters, so its record length is 19.
    for (std::uint16_t k = 0; k < 10; ++k)
      expected.push_back(
          {2003, static_cast<std::uint16_t>(5 + texts[k].size()), i, static_cast<std::uint16_t>(1000 + k)});
  }
  const std::string bytes = test::ReadWholeFile(path);
  // The explicit length of 10 is needed to keep the trailing NUL; built from the literal alone,
  // the string would stop after 9 characters.
  EXPECT_EQ(bytes.substr(0, 10), std::string("TALLYSCND\0", 10));
  const auto records = ScanRecords(bytes);
  EXPECT_EQ(records.size(), 35u);
  EXPECT_EQ(records, expected);

  // Read back field for field.
  auto data = NewData();
  RecordFile reader;
  EXPECT_EQ(ReadTransferFile(reader, path, *data), ErrNone);
  EXPECT_EQ(reader.signature, "TALLYSCND");
  EXPECT_EQ(reader.swapFlag, 0);
  EXPECT_EQ(DumpUser(data->user), DumpUser(SampleUser()));
  EXPECT_STREQ(data->user.userName, "Alexandra Montgomery-Whitfield");
  EXPECT_EQ(data->user.mileageRate, 0xFFFFFFFFu);
  EXPECT_EQ(data->user.field7, INT32_MIN);
  EXPECT_EQ(DumpReport(data->report), DumpReport(SampleReport()));
  EXPECT_EQ(data->report.cashAdvance, 0x80000001u);
  ASSERT_EQ(data->expenseCount, 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const StoredExpense& stored = *data->expenses[static_cast<std::size_t>(i)];
    StoredExpense want;
    want.record = SampleExpense(i);
    // The dump continues with the texts from " category=" on. The wanted record has none, so the
    // comparison stops there and the texts are checked one by one below.
    EXPECT_EQ(DumpExpense(i, stored).substr(0, DumpExpense(i, stored).find(" category=")),
              DumpExpense(i, want).substr(0, DumpExpense(i, want).find(" category=")));
    const auto texts = SampleTexts(i);
    for (std::size_t k = 0; k < 10; ++k) {
      const char* text = StoredExpenseText(stored, static_cast<std::int16_t>(1000 + k));
      ASSERT_NE(text, nullptr);  // empty texts are stored too
      EXPECT_EQ(std::string(text), texts[k]);
    }
  }
  EXPECT_EQ(data->expenses[2]->record.amount, INT32_MIN);
  // Besides freeing the storage, the release must reset the count and clear the slots, because the
  // same object may be handed to another read.
  ReleaseTransferData(*data);
  EXPECT_EQ(data->expenseCount, 0);
  EXPECT_EQ(data->expenses[0], nullptr);
}

// Every field of the three fixed records holds a value made from its number
// in the layout (bytes k, 16-bit 0x0100 + k, 32-bit 0x03020100 + k, texts
// the letter '@' + k at full width), and the expected bodies are built byte
// by byte in layout order, independently of the writer and the reader.  A
// field moved, or written at another width or order, shows here even when
// writer and reader agree with each other.
constexpr std::int16_t Short16(int k) { return static_cast<std::int16_t>(0x0100 + k); }
// For the numbers used here the four bytes of a value all differ, so a swapped order cannot go
// unnoticed: field 5 is 0x03020105.
constexpr std::int32_t Long32(int k) { return 0x03020100 + k; }
// Field 1 gives 'A' and field 37 gives 'e', so neighbouring texts differ and a shift by one byte
// shows at the border.
std::string Letters(int k, std::size_t width) { return std::string(width, static_cast<char>('@' + k)); }

template <std::size_t N>
void FillLetters(char (&field)[N], int k) {
  Fill(field, Letters(k, N - 1));
}

// Appends a one-byte field, which looks the same in either byte order.
test::Bytes& Byte(test::Bytes& b, int k) { return b.Raw(std::string(1, static_cast<char>(k))); }

TEST(TransferFile, BodiesFollowTheLayoutByteForByte) {
  UserRecord u;
  u.field1 = 1;
  u.field2 = 2;
  u.field3 = Short16(3);
  u.field4 = 4;
  u.mileageRate = static_cast<std::uint32_t>(Long32(5));
  // More than bit 0 is set on purpose: the writer must store the value whole, and the masking
  // belongs to the reader.
  u.flag = Long32(6);
  u.field7 = Long32(7);
  FillLetters(u.field8, 8);
  FillLetters(u.field9, 9);
  FillLetters(u.userName, 10);
  FillLetters(u.company, 11);
  FillLetters(u.department, 12);
  FillLetters(u.field13, 13);
  FillLetters(u.address, 14);
  FillLetters(u.mailStop, 15);
  FillLetters(u.city, 16);
  FillLetters(u.region, 17);
  FillLetters(u.postalCode, 18);
  FillLetters(u.companyPhone, 19);
  FillLetters(u.directPhone, 20);
  FillLetters(u.employeeId, 21);
  FillLetters(u.field22, 22);
  FillLetters(u.homeCurrencyName, 23);
  FillLetters(u.homeCurrencyPrefix, 24);
  u.field25 = 25;
  u.field26 = 26;
  u.field27 = Short16(27);
  FillLetters(u.field28, 28);
  u.field29 = 29;
  u.field30 = Long32(30);
  u.field31 = Long32(31);
  u.field32 = Short16(32);
  u.field33 = Short16(33);
  u.field34 = Short16(34);
  u.field35 = 35;
  FillLetters(u.field36, 36);
  FillLetters(u.field37, 37);

  test::Bytes user;
  Byte(user, 1);
  Byte(user, 2);
  user.Short(0x0103);
  Byte(user, 4);
  user.Long(0x03020105).Long(0x03020106).Long(0x03020107);
  // Pairs of field number and width on disk, in file order. The widths are written out here and
  // not taken from the struct, or a wrong array size would confirm itself.
  const std::size_t userTexts[][2] = {{8, 22},  {9, 10},  {10, 30}, {11, 30}, {12, 14}, {13, 14},
                                      {14, 20}, {15, 8},  {16, 20}, {17, 10}, {18, 15}, {19, 14},
                                      {20, 14}, {21, 15}, {22, 39}, {23, 30}, {24, 4}};
  for (const auto& [k, width] : userTexts) user.Raw(Letters(static_cast<int>(k), width));
  Byte(user, 25);
  Byte(user, 26);
  // 0x011B is field 27: 0x0100 + 27.
  user.Short(0x011B).Raw(Letters(28, 32));
  Byte(user, 29);
  user.Long(0x0302011E).Long(0x0302011F);
  user.Short(0x0120).Short(0x0121).Short(0x0122);
  Byte(user, 35);
  user.Raw(Letters(36, 20)).Raw(Letters(37, 54));
  // Checks the handmade body first, so a slip in it is not taken for a fault in the writer. The
  // parts sum to 452 bytes.
  ASSERT_EQ(user.Str().size(), UserRecordLength);

  ReportHeaderRecord h;
  FillLetters(h.title, 1);
  FillLetters(h.location, 2);
  FillLetters(h.purpose, 3);
  h.cashAdvance = static_cast<std::uint32_t>(Long32(4));
  h.field5 = Long32(5);
  h.field6 = Long32(6);
  h.submitted = 7;
  h.reimbursed = 8;
  test::Bytes report;
  report.Raw(Letters(1, 32)).Raw(Letters(2, 41)).Raw(Letters(3, 41));
  report.Long(0x03020104).Long(0x03020105).Long(0x03020106);
  Byte(report, 7);
  Byte(report, 8);
  // 32 + 41 + 41 bytes of text, three 32-bit numbers and two single bytes make 128.
  ASSERT_EQ(report.Str().size(), ReportHeaderRecordLength);

  ExpenseRecord e;
  // Entry k - 2 points at field k. Numbering starts at 2 because field 1 is the expense index,
  // which is passed to the writer separately and is not part of the struct.
  std::int16_t* shorts2to13[] = {&e.second,    &e.minute,        &e.hour,    &e.day,         &e.month,   &e.year,
                                 &e.dayOfWeek, &e.categoryIndex, &e.field10, &e.expenseType, &e.field12, &e.field13};
  for (int k = 2; k <= 13; ++k) *shorts2to13[k - 2] = Short16(k);
  e.hasReceipt = 14;
  e.selected = 15;
  e.field16 = 16;
  e.companyPaid = 17;
  std::int32_t* longs18to24[] = {&e.amount,      &e.odometerStart, &e.odometerEnd, &e.field21,
                                 &e.mileageRate, &e.field23,       &e.field24};
  for (int k = 18; k <= 24; ++k) *longs18to24[k - 18] = Long32(k);
  e.field25 = 25;
  // A 32-bit field between single bytes at an odd offset; padding or alignment added by the writer
  // would move what follows.
  e.exchangeRate = Long32(26);
  e.exchangeRateDecimals = 27;
  e.field28 = 28;
  e.field29 = 29;
  e.field30 = 30;
  e.field31 = 31;
  e.amountDecimals = Short16(32);
  e.field33 = Short16(33);
  test::Bytes expense;
  expense.Short(0);  // the expense index, field 1: the first expense
  for (std::uint16_t k = 2; k <= 13; ++k) expense.Short(static_cast<std::uint16_t>(0x0100 + k));
  for (int k = 14; k <= 17; ++k) Byte(expense, k);
  for (std::uint32_t k = 18; k <= 24; ++k) expense.Long(0x03020100u + k);
  Byte(expense, 25);
  expense.Long(0x0302011A);
  for (int k = 27; k <= 31; ++k) Byte(expense, k);
  expense.Short(0x0120).Short(0x0121);
  // 2 for the index, 24 for fields 2 to 13, 4 single bytes, 28 for fields 18 to 24, then 1 + 4 + 5
  // + 4, together 72.
  ASSERT_EQ(expense.Str().size(), ExpenseRecordLength);

  TempFolder dir;
  RecordFile writer;
  ASSERT_EQ(BeginTransferFile(writer, dir.File("f")), ErrNone);
  ASSERT_EQ(WriteUserRecord(writer, u), ErrNone);
  ASSERT_EQ(WriteReportHeaderRecord(writer, h), ErrNone);
  ASSERT_EQ(WriteExpenseRecord(writer, 0, e), ErrNone);
  ASSERT_EQ(WriteExpenseTextRecord(writer, 0, TextCurrencyPrefix, "US$"), ErrNone);
  ASSERT_EQ(FinishTransferFile(writer), ErrNone);

  test::Bytes whole;
  whole.Header("TALLYSCND", "2", "1");
  whole.Record(UserRecordType, UserRecordLength).Raw(user.Str());
  whole.Record(ReportHeaderRecordType, ReportHeaderRecordLength).Raw(report.Str());
  whole.Record(ExpenseRecordType, ExpenseRecordLength).Raw(expense.Str());
  // The length 8 covers index, code and the four bytes of "US$" with its NUL.
  whole.Record(ExpenseTextRecordType, 8).Short(0).Short(1009).Raw(std::string("US$\0", 4));
  whole.Marker();
  EXPECT_EQ(test::ReadWholeFile(dir.File("f")), whole.Str());

  // The reader puts every byte back into its field.
  auto data = NewData();
  RecordFile reader;
  ASSERT_EQ(ReadTransferFile(reader, dir.File("f"), *data), ErrNone);
  // The file holds 0x03020106, but the reader keeps bit 0, which is 0 here, so the expected value
  // is reduced the same way.
  u.flag &= 1;
  EXPECT_EQ(DumpUser(data->user), DumpUser(u));
  EXPECT_EQ(DumpReport(data->report), DumpReport(h));
  ASSERT_EQ(data->expenseCount, 1);
  StoredExpense want;
  want.record = e;
  char prefix[] = "US$";
  // Borrows the local array instead of allocated storage, which is why the slot is cleared again
  // after the comparison.
  want.texts[TextCurrencyPrefix - FirstTextCode] = prefix;
  EXPECT_EQ(DumpExpense(0, *data->expenses[0]), DumpExpense(0, want));
  want.texts[TextCurrencyPrefix - FirstTextCode] = nullptr;
  ReleaseTransferData(*data);
}

TEST(TransferFile, UserFlagKeepsBitZeroOnly) {
  TempFolder dir;
  RecordFile writer;
  ASSERT_EQ(BeginTransferFile(writer, dir.File("f")), ErrNone);
  UserRecord u = SampleUser();
  // Has bits 1 to 30 set and bit 0 clear, so it must read back as 0; the all-ones value after it
  // must read back as 1.
  u.flag = 0x7FFFFFFE;
  ASSERT_EQ(WriteUserRecord(writer, u), ErrNone);
  u.flag = static_cast<std::int32_t>(0xFFFFFFFF);
  ASSERT_EQ(WriteUserRecord(writer, u), ErrNone);
  ASSERT_EQ(FinishTransferFile(writer), ErrNone);
  // Read only the first record: cut the second.
  auto data = NewData();
  RecordFile reader;
  EXPECT_EQ(ReadTransferFile(reader, dir.File("f"), *data), ErrNone);
  EXPECT_EQ(data->user.flag, 1);  // the second record wins
  const std::string bytes = test::ReadWholeFile(dir.File("f"));
  // Keeps 128 + 8 + 452 bytes: the header and the first user record, without a closing marker. The
  // reader accepts a file that ends between two records.
  test::WriteWholeFile(dir.File("g"), bytes.substr(0, FileHeaderSize + 8 + 452));
  EXPECT_EQ(ReadTransferFile(reader, dir.File("g"), *data), ErrNone);
  EXPECT_EQ(data->user.flag, 0);
}

// Low-level writes for files the conduit never produces.
ResultCode RawText(RecordFile& f, std::int16_t index, std::int16_t code, const std::string& bytes,
                   std::uint16_t length) {
  // The length is given apart from the bytes, so the header can promise more or fewer than follow.
  // It must count 4 for index and code: "abc" without a NUL is 7.
  ResultCode r = WriteRecordHeader(f, ExpenseTextRecordType, length);
  if (r == ErrNone) r = WriteShorts(f, 1, &index);
  if (r == ErrNone) r = WriteShorts(f, 1, &code);
  if (r == ErrNone) r = WriteChars(f, static_cast<std::int32_t>(bytes.size()), bytes.data());
  return r;
}

// The index must be below expenseCount, as the slot is dereferenced unchecked.
const char* Text(const TransferData& d, int index, std::int16_t code) {
  return StoredExpenseText(*d.expenses[static_cast<std::size_t>(index)], code);
}

TEST(TransferReader, Cases) {
  // The writing lambdas capture this by reference, so it has to live as long as the table.
  const ExpenseRecord e = SampleExpense(0);
  const struct {
    const char* name;
    std::function<void(RecordFile&)> write;
    ResultCode result;
    // Looks at what the reader kept, also after an error; null where the result code is enough.
    std::function<void(const TransferData&)> check;
  } cases[] = {
      {"text record of length 4 stores nothing",
       [&](RecordFile& f) {
         WriteExpenseRecord(f, 0, e);
         // Length 4 holds index and code and no text at all, not even a NUL. The slot stays null,
         // unlike an empty text, which is stored.
         RawText(f, 0, TextCategory, "", 4);
         WriteExpenseTextRecord(f, 0, TextFolder, "after");
       },
       ErrNone,
       [](const TransferData& d) {
         ASSERT_EQ(d.expenseCount, 1);
         EXPECT_EQ(Text(d, 0, TextCategory), nullptr);
         EXPECT_STREQ(Text(d, 0, TextFolder), "after");
       }},
      {"code 1010 read and dropped",
       [&](RecordFile& f) {
         WriteExpenseRecord(f, 0, e);
         // 1010 and 999 lie just outside the codes 1000 to 1009. Their bodies must still be
         // consumed, or the kept text after them would be read from the wrong place.
         WriteExpenseTextRecord(f, 0, 1010, "dropped");
         WriteExpenseTextRecord(f, 0, 999, "dropped too");
         WriteExpenseTextRecord(f, 0, TextExtra, "kept");
       },
       ErrNone,
       [](const TransferData& d) {
         ASSERT_EQ(d.expenseCount, 1);
         for (std::int16_t code = 1000; code < 1010; ++code) {
           if (code != TextExtra) {
             EXPECT_EQ(Text(d, 0, code), nullptr) << code;
           }
         }
         EXPECT_STREQ(Text(d, 0, TextExtra), "kept");
       }},
      {"same index and code twice: the second replaces",
       [&](RecordFile& f) {
         WriteExpenseRecord(f, 0, e);
         WriteExpenseRecord(f, 1, e);
         WriteExpenseTextRecord(f, 0, TextDescription, "first");
         WriteExpenseTextRecord(f, 1, TextDescription, "other");
         // Comes after a text for expense 1, so replacing must go by index and code and not by the
         // latest expense.
         WriteExpenseTextRecord(f, 0, TextDescription, "second");
       },
       ErrNone,
       [](const TransferData& d) {
         EXPECT_STREQ(Text(d, 0, TextDescription), "second");
         EXPECT_STREQ(Text(d, 1, TextDescription), "other");
       }},
      {"text without NUL and text with bytes after its NUL",
       [&](RecordFile& f) {
         WriteExpenseRecord(f, 0, e);
         // 4 + 3 bytes leave no room for a NUL, so the reader has to terminate the text itself.
         RawText(f, 0, TextCategory, "abc", 7);
         // 4 + 5 bytes: the text ends at its first NUL, yet "cd" must be consumed with the record.
         RawText(f, 0, TextFolder, std::string("ab\0cd", 5), 9);
       },
       ErrNone,
       [](const TransferData& d) {
         EXPECT_STREQ(Text(d, 0, TextCategory), "abc");
         EXPECT_STREQ(Text(d, 0, TextFolder), "ab");
       }},
      {"expense index out of order",
       [&](RecordFile& f) {
         WriteExpenseRecord(f, 0, e);
         // The reader expects index 1 here and stops, so the later record with index 1 does not
         // count and one expense remains.
         WriteExpenseRecord(f, 2, e);
         WriteExpenseRecord(f, 1, e);
       },
       ErrCorrupt, [](const TransferData& d) { EXPECT_EQ(d.expenseCount, 1); }},
      {"first expense index not 0", [&](RecordFile& f) { WriteExpenseRecord(f, 1, e); }, ErrCorrupt,
       [](const TransferData& d) { EXPECT_EQ(d.expenseCount, 0); }},
      {"text for an expense not stored",
       [&](RecordFile& f) {
         WriteExpenseRecord(f, 0, e);
         WriteExpenseTextRecord(f, 1, TextCategory, "nobody's");
       },
       ErrCorrupt, [](const TransferData& d) { EXPECT_EQ(Text(d, 0, TextCategory), nullptr); }},
      {"text with a negative index",
       [&](RecordFile& f) {
         WriteExpenseRecord(f, 0, e);
         WriteExpenseTextRecord(f, -1, TextCategory, "x");
       },
       ErrCorrupt, nullptr},
      {"text before any expense", [&](RecordFile& f) { WriteExpenseTextRecord(f, 0, TextCategory, "x"); }, ErrCorrupt,
       [](const TransferData& d) { EXPECT_EQ(d.expenseCount, 0); }},
      {"expense body cut short keeps what was read",
       [&](RecordFile& f) {
         // Promises 72 bytes, of which 6 follow. The expense is already counted when its body is
         // read, so the fields that arrived are kept and the hour stays 0.
         WriteRecordHeader(f, ExpenseRecordType, ExpenseRecordLength);
         const std::int16_t head[] = {0, 42, 7};  // index, second, minute
         WriteShorts(f, 3, head);
       },
       ErrEndOfFile,
       [](const TransferData& d) {
         ASSERT_EQ(d.expenseCount, 1);
         EXPECT_EQ(d.expenses[0]->record.second, 42);
         EXPECT_EQ(d.expenses[0]->record.minute, 7);
         EXPECT_EQ(d.expenses[0]->record.hour, 0);
       }},
      {"text body cut short",
       [&](RecordFile& f) {
         WriteExpenseRecord(f, 0, e);
         // Length 10 promises 6 bytes of text after index and code, and 3 are there.
         RawText(f, 0, TextCategory, "Lun", 10);
       },
       ErrEndOfFile, [](const TransferData& d) { EXPECT_EQ(d.expenseCount, 1); }},
      {"unknown record type between known ones",
       [&](RecordFile& f) {
         WriteExpenseRecord(f, 0, e);
         // A type the reader does not know is skipped by its length, so 10 must match the bytes
         // written.
         WriteRecordHeader(f, 2100, 10);
         WriteChars(f, 10, "0123456789");
         WriteExpenseTextRecord(f, 0, TextCategory, "Lunch");
       },
       ErrNone, [](const TransferData& d) { EXPECT_STREQ(Text(d, 0, TextCategory), "Lunch"); }},
  };
  TempFolder dir;
  // One object serves every case, so each turn has to end with the release.
  auto data = NewData();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordFile writer;
    ASSERT_EQ(BeginTransferFile(writer, dir.File("case")), ErrNone);
    c.write(writer);
    // A closing marker would supply missing bytes: the cut text "Lun" needs 3 more and would be
    // completed as "LunTER", hiding the end of file.
    if (c.result != ErrEndOfFile)
      ASSERT_EQ(FinishTransferFile(writer), ErrNone);
    else
      ASSERT_EQ(CloseDataFile(writer.file), ErrNone);  // no final marker: cut short
    RecordFile reader;
    EXPECT_EQ(ReadTransferFile(reader, dir.File("case"), *data), c.result);
    if (c.check) c.check(*data);
    ReleaseTransferData(*data);
  }
}

TEST(TransferReader, A2501stExpenseIsRejected) {
  TempFolder dir;
  RecordFile writer;
  ASSERT_EQ(BeginTransferFile(writer, dir.File("big")), ErrNone);
  const ExpenseRecord e = SampleExpense(1);
  // The bound is inclusive, so one expense more than the limit is written; the writer does not
  // enforce the limit itself.
  for (int i = 0; i <= MaxTransferExpenses; ++i)
    ASSERT_EQ(WriteExpenseRecord(writer, static_cast<std::int16_t>(i), e), ErrNone);
  ASSERT_EQ(FinishTransferFile(writer), ErrNone);
  auto data = NewData();
  RecordFile reader;
  EXPECT_EQ(ReadTransferFile(reader, dir.File("big"), *data), ErrCorrupt);
  // The surplus expense is refused without losing those already stored.
  EXPECT_EQ(data->expenseCount, MaxTransferExpenses);
  EXPECT_EQ(data->expenses[MaxTransferExpenses - 1]->record.second, e.second);
  ReleaseTransferData(*data);
}

TEST(TransferReader, MemoryFailureGives258AndKeepsWhatWasStored) {
  TempFolder dir;
  RecordFile writer;
  ASSERT_EQ(BeginTransferFile(writer, dir.File("f")), ErrNone);
  ASSERT_EQ(WriteUserRecord(writer, SampleUser()), ErrNone);
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(WriteExpense(writer, static_cast<std::int16_t>(i), SampleExpense(i), SampleTexts(0)), ErrNone);
  ASSERT_EQ(FinishTransferFile(writer), ErrNone);

  // Allocations: expense 0, its ten texts, expense 1, ...
  const struct {
    // Allocation 1 is expense 0, 2 to 11 are its texts and 12 is expense 1. Failing from 5 leaves
    // three texts stored; failing from 13 leaves expense 1 stored without a text.
    int failFrom;
    std::int32_t count;
    int textsOfLast;
  } cases[] = {{1, 0, 0}, {2, 1, 0}, {5, 1, 3}, {12, 1, 10}, {13, 2, 0}};
  auto data = NewData();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failFrom);
    RecordFile reader;
    ResultCode result;
    {
      // Every allocation from the n-th on (counted from 1) fails.
      plat::test::FaultPlan plan("alloc " + std::to_string(c.failFrom) + "+");
      result = ReadTransferFile(reader, dir.File("f"), *data);
    }
    EXPECT_EQ(result, ErrNoMemory);
    // The user record precedes the first expense in the file, so it is complete even when the
    // first allocation fails.
    EXPECT_STREQ(data->user.userName, SampleUser().userName);
    ASSERT_EQ(data->expenseCount, c.count);
    if (c.count > 0) {
      const StoredExpense& last = *data->expenses[static_cast<std::size_t>(c.count - 1)];
      int texts = 0;
      for (const char* t : last.texts) texts += t != nullptr;
      EXPECT_EQ(texts, c.textsOfLast);
    }
    ReleaseTransferData(*data);  // the sanitizer build sees any leak
  }
}

TEST(TransferReader, StorageIsReusedAcrossFiles) {
  TempFolder dir;
  RecordFile writer;
  ASSERT_EQ(BeginTransferFile(writer, dir.File("a")), ErrNone);
  ASSERT_EQ(WriteUserRecord(writer, SampleUser()), ErrNone);
  ASSERT_EQ(WriteReportHeaderRecord(writer, SampleReport()), ErrNone);
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(WriteExpense(writer, static_cast<std::int16_t>(i), SampleExpense(i), SampleTexts(i)), ErrNone);
  ASSERT_EQ(FinishTransferFile(writer), ErrNone);
  ASSERT_EQ(BeginTransferFile(writer, dir.File("b")), ErrNone);
  // File b has neither a user nor a report record, which lets the checks below tell what a read
  // resets.
  ASSERT_EQ(WriteExpense(writer, 0, SampleExpense(2), SampleTexts(2)), ErrNone);
  ASSERT_EQ(FinishTransferFile(writer), ErrNone);

  auto data = NewData();
  RecordFile reader;
  ASSERT_EQ(ReadTransferFile(reader, dir.File("a"), *data), ErrNone);
  ASSERT_EQ(data->expenseCount, 3);
  // Not released before the next read: the reset frees what was left.
  ASSERT_EQ(ReadTransferFile(reader, dir.File("b"), *data), ErrNone);
  EXPECT_EQ(data->expenseCount, 1);
  // The reset empties the slots of the earlier file's expenses; the user and report records are
  // left as they were.
  EXPECT_EQ(data->expenses[1], nullptr);
  EXPECT_STREQ(data->user.userName, SampleUser().userName);  // kept from file a
  EXPECT_STREQ(data->report.title, "Trip to Boston");
  ReleaseTransferData(*data);
}

TEST(TransferWriter, TextsAreCutAtNulAndAtTheLongestRecord) {
  TempFolder dir;
  RecordFile writer;
  ASSERT_EQ(BeginTransferFile(writer, dir.File("f")), ErrNone);
  ASSERT_EQ(WriteExpenseRecord(writer, 0, SampleExpense(0)), ErrNone);
  // Just "ab" is written: 4 bytes of index and code, 2 characters and a NUL give length 7.
  ASSERT_EQ(WriteExpenseTextRecord(writer, 0, TextCategory, std::string("ab\0cd", 5)), ErrNone);
  // The record length has 16 bits. At 0xFFFF, less 5 for index, code and NUL, 65530 of the 70000
  // characters remain.
  ASSERT_EQ(WriteExpenseTextRecord(writer, 0, TextFolder, std::string(70000, 'z')), ErrNone);
  ASSERT_EQ(FinishTransferFile(writer), ErrNone);
  const auto records = ScanRecords(test::ReadWholeFile(dir.File("f")));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].length, 7);
  EXPECT_EQ(records[2].length, 0xFFFF);

  auto data = NewData();
  RecordFile reader;
  ASSERT_EQ(ReadTransferFile(reader, dir.File("f"), *data), ErrNone);
  EXPECT_STREQ(Text(*data, 0, TextCategory), "ab");
  EXPECT_EQ(std::strlen(Text(*data, 0, TextFolder)), 0xFFFFu - 5);
  ReleaseTransferData(*data);
}

TEST(TransferWriter, FailuresAreReported) {
  TempFolder dir;
  RecordFile writer;
  EXPECT_EQ(BeginTransferFile(writer, dir.File("no-such-folder/f")), ErrOpen);
  EXPECT_EQ(writer.file.stream, nullptr);

  // A stream open for reading only: every write fails.
  test::WriteWholeFile(dir.File("ro"), "x");
  RecordFile readOnly;
  // Set by hand because BeginTransferFile is not used for this stream.
  readOnly.markerFlag = 1;
  readOnly.file.path = dir.File("ro");
  readOnly.file.mode = ModeReadBinary;
  ASSERT_EQ(OpenDataFile(readOnly.file), ErrNone);
  EXPECT_EQ(WriteUserRecord(readOnly, SampleUser()), ErrWrite);
  EXPECT_EQ(WriteReportHeaderRecord(readOnly, SampleReport()), ErrWrite);
  EXPECT_EQ(WriteExpense(readOnly, 0, SampleExpense(0), SampleTexts(0)), ErrWrite);
  // Fails on the closing marker but must still close the stream, as the next check shows.
  EXPECT_EQ(FinishTransferFile(readOnly), ErrWrite);
  EXPECT_EQ(readOnly.file.stream, nullptr);
}

// The reader carves its texts from blocks: a text longer than a block, a
// dropped text between stored ones, and a text sent twice for one slot must
// each come back as they were sent.
TEST(TransferReader, TextsOfAnyLengthSurviveTheBlocks) {
  TempFolder dir;
  RecordFile writer;
  // The longest text one record can carry: 65535 less 2 for the index, 2 for the code and 1 for
  // the NUL.
  const std::string longest(65530, 'L');
  const std::string dropped(300, 'D');
  ASSERT_EQ(BeginTransferFile(writer, dir.File("f")), ErrNone);
  ASSERT_EQ(WriteExpense(writer, 0, SampleExpense(0), SampleTexts(0)), ErrNone);
  ASSERT_EQ(WriteExpenseTextRecord(writer, 0, 999, dropped), ErrNone);  // no such code
  ASSERT_EQ(WriteExpenseTextRecord(writer, 0, TextDescription, longest), ErrNone);
  // This slot already holds the text sent by WriteExpense, so it is replaced after the long one
  // has been stored.
  ASSERT_EQ(WriteExpenseTextRecord(writer, 0, TextFolder, "again"), ErrNone);
  // Set 2 is used because set 1 is empty; a second expense shows that storing goes on correctly
  // after the long text.
  ASSERT_EQ(WriteExpense(writer, 1, SampleExpense(2), SampleTexts(2)), ErrNone);
  ASSERT_EQ(FinishTransferFile(writer), ErrNone);

  auto data = NewData();
  RecordFile reader;
  ASSERT_EQ(ReadTransferFile(reader, dir.File("f"), *data), ErrNone);
  ASSERT_EQ(data->expenseCount, 2);
  const StoredExpense& first = *data->expenses[0];
  EXPECT_EQ(std::string(StoredExpenseText(first, TextDescription)), longest);
  EXPECT_STREQ(StoredExpenseText(first, TextFolder), "again");
  // A text stored before the long, dropped and repeated ones must not have been overwritten by
  // them.
  EXPECT_STREQ(StoredExpenseText(first, TextCategory), SampleTexts(0)[0].c_str());
  for (std::size_t k = 0; k < ExpenseTextCount; ++k)
    EXPECT_STREQ(StoredExpenseText(*data->expenses[1], static_cast<std::int16_t>(1000 + k)), SampleTexts(2)[k].c_str());
  ReleaseTransferData(*data);
}

}  // namespace
}  // namespace ts

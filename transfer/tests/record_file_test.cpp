// Record file engine: stream operations, header, framing and the record loop.
#include "transfer/record_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <vector>

#include "platform/testing/fault_plan.h"
#include "temp_folder.h"

namespace ts {
namespace {

using test::Bytes;
using test::TempFolder;

// Exercises the record file engine from single stream calls up to ReadAllRecords, mostly on images
// built byte by byte with Bytes, so the expected data does not depend on the writer. Tests of the
// stream calls set path and mode, open, work and close; written bytes are gathered in memory, so a
// file is read back only after its close. The loop tests share RecordingHandler, which keeps what
// it decoded from each record for comparison. ParseHexFixture turns a text of hex numbers into raw
// bytes, passing over empty lines and those starting with #.
std::string ParseHexFixture(const std::string& path) {
  std::istringstream in(test::ReadWholeFile(path));
  std::string line, bytes;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // Drops everything up to the colon. In a line without one, find gives npos, npos + 1 wraps to
    // 0, and the whole line is parsed.
    std::istringstream fields(line.substr(line.find(':') + 1));
    std::string hex;
    while (fields >> hex) bytes += static_cast<char>(std::stoi(hex, nullptr, 16));
  }
  return bytes;
}

TEST(FileHeader, WriterHeaderMatchesGoldenBytes) {
  TempFolder dir;
  RecordFile file;
  file.file.path = dir.File("header");
  ASSERT_EQ(CreateEmptyDataFile(file.file), ErrNone);
  file.file.mode = ModeWriteUpdateBinary;
  ASSERT_EQ(OpenDataFile(file.file), ErrNone);
  SetWriterHeaderFields(file);
  ASSERT_EQ(WriteFileHeader(file), ErrNone);
  // The close must come before the comparison, since it is what brings the gathered bytes to disk.
  ASSERT_EQ(CloseDataFile(file.file), ErrNone);

  const std::string golden = ParseHexFixture(std::string(TRANSFER_TEST_DATA) + "/file_header.hex");
  // Checked first so that a damaged fixture is told apart from a wrong header.
  ASSERT_EQ(golden.size(), FileHeaderSize);
  EXPECT_EQ(test::ReadWholeFile(file.file.path), golden);
}

// What ReadFileHeader makes of the text in one number field.
TEST(FileHeader, NumberFieldsParseLikeDecimalConversion) {
  const struct {
    // Fields with NULs are built with an explicit count of 4; a plain literal would stop at the
    // first NUL and shift all the fields after it.
    std::string field;
    std::int16_t value;
  } cases[] = {
      {std::string("1\0\0\0", 4), 1},
      {std::string("0\0\0\0", 4), 0},
      {"  -3", -3},
      {std::string("+7\0\0", 4), 7},
      {"12ab", 12},
      {"9999", 9999},  // four digits, no NUL: read within the field only
      {"abcd", 0},     // no digits at all
      {std::string("\0\0\0\0", 4), 0},
  };
  TempFolder dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    std::string image = Bytes().Field("X", 10).Str();
    // The same text fills all five number fields, with no gap between them. A parser that ran past
    // its four bytes would read "9999" together with the digits of the next field.
    image += c.field + c.field + c.field + c.field + c.field;
    // Ten signature bytes, five fields of four and these 98 make a header of 128 bytes.
    image += std::string(98, '\0');
    test::WriteWholeFile(dir.File("h"), image);
    RecordFile file;
    file.file.path = dir.File("h");
    file.file.mode = ModeReadBinary;
    ASSERT_EQ(OpenDataFile(file.file), ErrNone);
    EXPECT_EQ(ReadFileHeader(file), ErrNone);
    CloseDataFile(file.file);
    EXPECT_EQ(file.firstNumber, c.value);
    EXPECT_EQ(file.secondNumber, c.value);
    EXPECT_EQ(file.byteOrder, c.value);
    EXPECT_EQ(file.fourthNumber, c.value);
    EXPECT_EQ(file.markerFlag, c.value);
    EXPECT_EQ(file.signature, "X");
  }
}

// Ten chars fill the field and leave no NUL, so only the field's width can end the signature. The
// byte order checked at the end shows that the next field was still found in its place.
TEST(FileHeader, SignatureOfFullWidthIsKeptWhole) {
  TempFolder dir;
  test::WriteWholeFile(dir.File("h"), Bytes().Header("ABCDEFGHIJ", "2", "1").Str());
  RecordFile file;
  file.file.path = dir.File("h");
  file.file.mode = ModeReadBinary;
  ASSERT_EQ(OpenDataFile(file.file), ErrNone);
  EXPECT_EQ(ReadFileHeader(file), ErrNone);
  CloseDataFile(file.file);
  EXPECT_EQ(file.signature, "ABCDEFGHIJ");
  EXPECT_EQ(file.byteOrder, 2);
}

TEST(DataFileStream, ModeTexts) {
  const char* expected[] = {"",   "r",  "w",   "a",   "rb",  "wb",     "ab", "r+",
                            "w+", "a+", "rb+", "wb+", "ab+", "custom", "",   ""};
  // The mode is the index into the list, so the list needs an entry for each value up to 15. The
  // custom text is set for every mode, yet only 13 may give it back.
  for (std::int16_t mode = 0; mode <= 15; ++mode) {
    DataFile file;
    file.mode = mode;
    file.customMode = "custom";
    EXPECT_EQ(DataFileModeText(file), expected[mode]) << "mode " << mode;
  }
  DataFile negative;
  negative.mode = -1;
  EXPECT_EQ(DataFileModeText(negative), "");
}

TEST(DataFileStream, CustomModeOpensAndUnknownModeFails) {
  TempFolder dir;
  test::WriteWholeFile(dir.File("f"), "abc");

  DataFile custom;
  custom.path = dir.File("f");
  custom.mode = ModeCustom;
  custom.customMode = "rb";
  ASSERT_EQ(OpenDataFile(custom), ErrNone);
  char buffer[3] = {};
  EXPECT_EQ(ReadBytes(custom, buffer, 3), ErrNone);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  EXPECT_EQ(CloseDataFile(custom), ErrNone);

  // Both modes have an empty mode text, so the open fails although the file exists.
  for (std::int16_t mode : {std::int16_t{14}, std::int16_t{0}}) {
    DataFile unknown;
    unknown.path = dir.File("f");
    unknown.mode = mode;
    EXPECT_EQ(OpenDataFile(unknown), ErrOpen);
    // The stream must stay null after a failed open, because closing and seeking take null to mean
    // not open.
    EXPECT_EQ(unknown.stream, nullptr);
  }
  DataFile missing;
  missing.path = dir.File("no-such-file");
  missing.mode = ModeReadBinary;
  EXPECT_EQ(OpenDataFile(missing), ErrOpen);
}

// FinishTransferFile calls CloseDataFile without looking at the stream first, so a null stream has
// to count as success.
TEST(DataFileStream, CloseWithoutOpenIsHarmless) {
  DataFile file;
  EXPECT_EQ(CloseDataFile(file), ErrNone);
  EXPECT_EQ(CloseDataFile(file), ErrNone);
}

TEST(DataFileStream, ReadBytesCountsAndEndOfFile) {
  TempFolder dir;
  test::WriteWholeFile(dir.File("f"), "abcde");
  DataFile file;
  file.path = dir.File("f");
  file.mode = ModeReadBinary;
  ASSERT_EQ(OpenDataFile(file), ErrNone);

  char buffer[8] = {};
  // Starts at a value no read gives, so a count left unset would show.
  std::int32_t got = -1;
  EXPECT_EQ(ReadBytes(file, buffer, 0, &got), ErrNone);
  EXPECT_EQ(got, 0);
  // A negative size acts like zero: success, with the position unchanged.
  EXPECT_EQ(ReadBytes(file, buffer, -5, &got), ErrNone);
  EXPECT_EQ(ReadBytes(file, buffer, 2, &got), ErrNone);  // nothing was consumed before
  EXPECT_EQ(std::string(buffer, 2), "ab");
  // Asking past the end keeps what was there.
  EXPECT_EQ(ReadBytes(file, buffer, 8, &got), ErrEndOfFile);
  // Two of the five bytes were taken before, so three remain. The caller gets them along with
  // ErrEndOfFile and must go by the count, not the size asked for.
  EXPECT_EQ(got, 3);
  EXPECT_EQ(std::string(buffer, 3), "cde");
  EXPECT_EQ(CloseDataFile(file), ErrNone);
}

TEST(DataFileStream, SeekOrigins) {
  TempFolder dir;
  test::WriteWholeFile(dir.File("f"), "0123456789");
  DataFile file;
  file.path = dir.File("f");
  file.mode = ModeReadBinary;
  ASSERT_EQ(OpenDataFile(file), ErrNone);
  char c = 0;
  const struct {
    std::int16_t origin;
    std::int32_t offset;
    char expected;
  } cases[] = {
      {SeekFromStart, 4, '4'},    // then at 5
      {SeekFromCurrent, 2, '7'},  // then at 8
      {SeekFromEnd, -1, '9'},
      {SeekFromCurrent, -3, '7'},
  };
  // The order of the cases matters, because each starts where the last one-byte read ended.
  // Reading '9' leaves the position at 10, so the final -3 lands on '7'.
  for (const auto& k : cases) {
    ASSERT_EQ(SeekDataFile(file, k.origin, k.offset), ErrNone);
    ASSERT_EQ(ReadBytes(file, &c, 1), ErrNone);
    EXPECT_EQ(c, k.expected);
  }
  EXPECT_EQ(SeekDataFile(file, SeekFromStart, -1), ErrSeek);
  EXPECT_EQ(SeekDataFile(file, 99, 0), ErrSeek);  // passed on; the stream rejects it
  EXPECT_EQ(CloseDataFile(file), ErrNone);
  // Never opened: the null stream must give an error code, not be handed to the seek.
  DataFile closed;
  EXPECT_EQ(SeekDataFile(closed, SeekFromStart, 0), ErrSeek);
}

TEST(DataFileStream, CreateEmptyReplacesAndDeleteRemoves) {
  TempFolder dir;
  DataFile file;
  file.path = dir.File("f");
  test::WriteWholeFile(file.path, "left from an earlier run");
  EXPECT_EQ(CreateEmptyDataFile(file), ErrNone);
  // Creating also sets the mode, replacing what the caller had there, and leaves the file closed;
  // writing to it takes an open of its own.
  EXPECT_EQ(file.mode, ModeWriteUpdateBinary);
  EXPECT_EQ(file.stream, nullptr);
  EXPECT_TRUE(std::filesystem::exists(file.path));
  EXPECT_EQ(std::filesystem::file_size(file.path), 0u);

  EXPECT_EQ(DeleteDataFile(file), ErrNone);
  EXPECT_FALSE(std::filesystem::exists(file.path));
  // Deleting a file that is already gone is an error, so a caller that does not mind has to ignore
  // this code.
  EXPECT_EQ(DeleteDataFile(file), ErrDelete);

  DataFile unwritable;
  unwritable.path = dir.File("no-such-folder/f");
  EXPECT_EQ(CreateEmptyDataFile(unwritable), ErrOpen);
}

TEST(DataFileStream, WriteAndCloseFailures) {
  TempFolder dir;
  test::WriteWholeFile(dir.File("f"), "x");
  DataFile readOnly;
  readOnly.path = dir.File("f");
  readOnly.mode = ModeReadBinary;
  ASSERT_EQ(OpenDataFile(readOnly), ErrNone);
  std::int32_t put = -1;
  // Three bytes are far from filling a chunk, yet a stream opened for reading refuses them at once
  // and does not leave the failure to the close.
  EXPECT_EQ(WriteBytes(readOnly, "abc", 3, &put), ErrWrite);
  EXPECT_EQ(put, 0);
  CloseDataFile(readOnly);

  {
    // Buffered bytes that cannot be flushed make the close fail.
    plat::test::FaultPlan plan("write 1");
    DataFile full;
    full.path = dir.File("full");
    full.mode = ModeWriteBinary;
    ASSERT_EQ(OpenDataFile(full), ErrNone);
    // The bytes are only gathered, so success here does not mean they are on disk. A writer must
    // look at the result of the close as well.
    EXPECT_EQ(WriteBytes(full, "abc", 3), ErrNone);
    EXPECT_EQ(CloseDataFile(full), ErrClose);
    // The stream is given up even when the close fails, so a second close has nothing left to do.
    EXPECT_EQ(full.stream, nullptr);
  }
  {
    // A write that fills the chunk being gathered fails at once, as a
    // write that filled the stream's own buffer did.
    plat::test::FaultPlan plan("write 1");
    DataFile full;
    full.path = dir.File("full");
    full.mode = ModeWriteBinary;
    ASSERT_EQ(OpenDataFile(full), ErrNone);
    // One byte short of a chunk, so this write is only gathered and succeeds. The two bytes after
    // it cross the limit and force the first real write, which fails.
    const std::string chunk(WriteChunk - 1, 'x');
    EXPECT_EQ(WriteBytes(full, chunk.data(), static_cast<std::int32_t>(chunk.size())), ErrNone);
    EXPECT_EQ(WriteBytes(full, "ab", 2, &put), ErrWrite);
    // The failed call counts none of its bytes, although one of them would still have fitted in
    // the chunk.
    EXPECT_EQ(put, 0);
    CloseDataFile(full);
  }
}

TEST(Framing, RecordHeadersWithAndWithoutMarkers) {
  TempFolder dir;
  for (std::int16_t flag : {std::int16_t{1}, std::int16_t{0}}) {
    RecordFile file;
    file.file.path = dir.File("r");
    file.file.mode = ModeWriteBinary;
    file.markerFlag = flag;
    ASSERT_EQ(OpenDataFile(file.file), ErrNone);
    EXPECT_EQ(WriteRecordHeader(file, 2001, 0x0102), ErrNone);
    // The end marker is written whatever the flag says, as the expected bytes for flag 0 show.
    // Leaving it out is up to the caller, and FinishTransferFile checks the flag for that reason.
    EXPECT_EQ(WriteEndMarker(file), ErrNone);
    ASSERT_EQ(CloseDataFile(file.file), ErrNone);
    // Numbers go out low byte first: 2001 is 0x07D1, so D1 07, and the length 0x0102 becomes 02
    // 01. The count of 8 covers those four bytes and the closing TERM.
    const std::string expected =
        (flag == 1 ? std::string("TERM") : std::string()) + std::string("\xD1\x07\x02\x01TERM", 8);
    EXPECT_EQ(test::ReadWholeFile(file.file.path), expected) << "flag " << flag;
  }
}

TEST(Framing, SwapFlagReordersNumbersNotChars) {
  TempFolder dir;
  // The literal is split because a hex escape takes as many hex digits as follow: \x04AB in one
  // piece would be a single escape, not three chars.
  test::WriteWholeFile(dir.File("v"), std::string("\x01\x02\x01\x02\x03\x04"
                                                  "AB",
                                                  8));
  for (std::int16_t swap : {std::int16_t{0}, std::int16_t{1}}) {
    RecordFile file;
    file.file.path = dir.File("v");
    file.file.mode = ModeReadBinary;
    file.swapFlag = swap;
    ASSERT_EQ(OpenDataFile(file.file), ErrNone);
    std::uint16_t s = 0;
    std::uint32_t l = 0;
    char chars[2] = {};
    EXPECT_EQ(ReadShorts(file, 1, &s), ErrNone);
    EXPECT_EQ(ReadLongs(file, 1, &l), ErrNone);
    EXPECT_EQ(ReadChars(file, 2, chars), ErrNone);
    CloseDataFile(file.file);
    // The bytes 01 02 read natively, low byte first, give 0x0201; swapped they give 0x0102. The
    // chars are the same both times, since text has no byte order.
    EXPECT_EQ(s, swap ? 0x0102 : 0x0201);
    EXPECT_EQ(l, swap ? 0x01020304u : 0x04030201u);
    EXPECT_EQ(std::string(chars, 2), "AB");
  }
}

// Handler of the loop tests: type 1 carries a short, a long and four chars;
// every other type is skipped.
struct SeenRecord {
  std::uint16_t type;
  std::uint16_t length;
  std::uint16_t shortValue;
  std::uint32_t longValue;
  std::string chars;
  // Lets a whole list of records be compared at once, so an extra, missing or misplaced record
  // fails too.
  bool operator==(const SeenRecord&) const = default;
};

// The handler has to take exactly length bytes, read or skipped, because the loop looks for the
// next marker or header wherever the handler leaves the stream.
class RecordingHandler : public RecordHandler {
 public:
  void Reset() override {
    // Not cleared with the records, so a test can tell how often the loop called Reset.
    ++resets;
    seen.clear();
  }
  ResultCode Handle(RecordFile& file, std::uint16_t type, std::uint16_t length) override {
    SeenRecord r{type, length, 0, 0, ""};
    if (type != 1) {
      seen.push_back(r);
      return SkipRecord(file, length);
    }
    ResultCode code = ReadShorts(file, 1, &r.shortValue);
    if (code == ErrNone) code = ReadLongs(file, 1, &r.longValue);
    // Zeroed and then copied as four chars even if the read failed, so a cut body is recorded with
    // four NULs and not with stray memory.
    char chars[4] = {};
    if (code == ErrNone) code = ReadChars(file, 4, chars);
    r.chars.assign(chars, 4);
    // Recorded before the code is returned, so a record that failed part way still appears in the
    // list with the values it had got.
    seen.push_back(r);
    return code;
  }
  int resets = 0;
  std::vector<SeenRecord> seen;
};

// The length 10 is a short, a long and four chars: 2 + 4 + 4. The text passed must therefore be
// exactly four chars long.
Bytes& TypeOne(Bytes& b, std::uint16_t s, std::uint32_t l, const char* chars, bool marker = true) {
  return b.Record(1, 10, marker).Short(s).Long(l).Raw(chars);
}

// Byte order "2" is the native one in these tests and "1" turns markers on, so a body built here
// needs a marker before each record.
std::string Standard(const std::function<void(Bytes&)>& body, const std::string& signature = "TALLYSCND") {
  Bytes b;
  b.Header(signature, "2", "1");
  body(b);
  return b.Str();
}

TEST(RecordLoop, Cases) {
  const SeenRecord first{1, 10, 0x1234, 0x89ABCDEF, "WXYZ"};
  const SeenRecord second{1, 10, 7, 8, "abcd"};
  // Running out of bytes between records is a normal end, even inside a marker or after a lone
  // type byte, while four wrong bytes in a marker's place mean corruption. Only flag 1 turns
  // markers on; 7 acts like 0. In the cut body the long gets two of its four bytes, 01 02, and
  // shows as 0x0201 because it started at zero.
  const struct {
    const char* name;
    std::string image;
    ResultCode result;
    std::vector<SeenRecord> seen;
  } cases[] = {
      {"header only", Bytes().Header("TALLYSCND", "2", "1").Str(), ErrNone, {}},
      {"short header", Bytes().Header("TALLYSCND", "2", "1").Str().substr(0, 100), ErrEndOfFile, {}},
      {"empty file", "", ErrEndOfFile, {}},
      {"two records and final marker",
       Standard([](Bytes& b) {
         TypeOne(b, 0x1234, 0x89ABCDEF, "WXYZ");
         TypeOne(b, 7, 8, "abcd").Marker();
       }),
       ErrNone,
       {first, second}},
      {"foreign signature accepted",
       Standard([](Bytes& b) { TypeOne(b, 0x1234, 0x89ABCDEF, "WXYZ").Marker(); }, "SOMEONE"),
       ErrNone,
       {first}},
      {"no final marker", Standard([](Bytes& b) { TypeOne(b, 0x1234, 0x89ABCDEF, "WXYZ"); }), ErrNone, {first}},
      {"final marker cut short",
       Standard([](Bytes& b) { TypeOne(b, 0x1234, 0x89ABCDEF, "WXYZ").Raw("TE"); }),
       ErrNone,
       {first}},
      {"marker then a lone type byte",
       Standard([](Bytes& b) { TypeOne(b, 0x1234, 0x89ABCDEF, "WXYZ").Marker().Raw("\x01"); }),
       ErrNone,
       {first}},
      {"bad marker after a record",
       Standard([](Bytes& b) { TypeOne(b, 0x1234, 0x89ABCDEF, "WXYZ").Raw("TERB").Short(1).Short(10); }),
       ErrCorrupt,
       {first}},
      {"bad marker at the very end",
       Standard([](Bytes& b) { TypeOne(b, 0x1234, 0x89ABCDEF, "WXYZ").Raw("TERB"); }),
       ErrCorrupt,
       {first}},
      {"unknown type skipped by length",
       Standard([](Bytes& b) {
         TypeOne(b, 0x1234, 0x89ABCDEF, "WXYZ");
         // The ten digits match the stated length, so the record after them is found only if
         // exactly that many bytes are skipped.
         b.Record(2100, 10).Raw("0123456789");
         TypeOne(b, 7, 8, "abcd").Marker();
       }),
       ErrNone,
       {first, {2100, 10, 0, 0, ""}, second}},
      {"body cut short",
       Standard([](Bytes& b) { b.Record(1, 10).Short(0x1234).Raw("\x01\x02"); }),
       ErrEndOfFile,
       {{1, 10, 0x1234, 0x0201, std::string(4, '\0')}}},
      {"marker flag 7: no markers either",
       Bytes().Header("TALLYSCND", "2", "7").Short(1).Short(10).Short(0x1234).Long(0x89ABCDEF).Raw("WXYZ").Str(),
       ErrNone,
       {first}},
      {"marker flag 0: no markers",
       Bytes()
           .Header("TALLYSCND", "2", "0")
           .Short(1)
           .Short(10)
           .Short(0x1234)
           .Long(0x89ABCDEF)
           .Raw("WXYZ")
           .Short(1)
           .Short(10)
           .Short(7)
           .Long(8)
           .Raw("abcd")
           .Str(),
       ErrNone,
       {first, second}},
  };
  TempFolder dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteWholeFile(dir.File("loop"), c.image);
    RecordFile file;
    file.file.path = dir.File("loop");
    file.file.mode = ModeReadBinary;
    RecordingHandler handler;
    EXPECT_EQ(ReadAllRecords(file, handler), c.result);
    // Holds for the cases that fail in the header too: Reset does not wait for a readable file.
    EXPECT_EQ(handler.resets, 1);
    EXPECT_EQ(handler.seen, c.seen);
    EXPECT_EQ(file.file.stream, nullptr);  // closed on every path
  }
}

TEST(RecordLoop, ForeignByteOrderSwapsNumbersOnly) {
  // This builder puts numbers high byte first, and the header's "1" says so. The reader learns of
  // the swap from the header alone, as the test sets no flag.
  Bytes big(true);
  big.Header("TALLYSCND", "1", "1");
  big.Record(1, 10).Short(0x1234).Long(0x89ABCDEF).Raw("WXYZ").Marker();
  TempFolder dir;
  test::WriteWholeFile(dir.File("big"), big.Str());
  RecordFile file;
  file.file.path = dir.File("big");
  file.file.mode = ModeReadBinary;
  RecordingHandler handler;
  EXPECT_EQ(ReadAllRecords(file, handler), ErrNone);
  EXPECT_EQ(file.byteOrder, 1);
  EXPECT_EQ(file.swapFlag, 1);
  ASSERT_EQ(handler.seen.size(), 1u);
  // The same values as in a native file, with the chars in their original order.
  EXPECT_EQ(handler.seen[0], (SeenRecord{1, 10, 0x1234, 0x89ABCDEF, "WXYZ"}));

  // The next file read with the same RecordFile is native again.
  test::WriteWholeFile(dir.File("little"), Bytes().Header("TALLYSCND", "2", "1").Str());
  // The swap flag is still 1 from the file before. It has to be worked out again from each header,
  // or the numbers of this native file would be turned round.
  file.file.path = dir.File("little");
  EXPECT_EQ(ReadAllRecords(file, handler), ErrNone);
  EXPECT_EQ(file.swapFlag, 0);
}

TEST(RecordLoop, OpenFailureGives251) {
  TempFolder dir;
  RecordFile file;
  file.file.path = dir.File("missing");
  file.file.mode = ModeReadBinary;
  RecordingHandler handler;
  EXPECT_EQ(ReadAllRecords(file, handler), ErrOpen);
  // Reset comes even when the open fails, so a handler used a second time does not pass off the
  // earlier file's records as this one's.
  EXPECT_EQ(handler.resets, 1);
  EXPECT_TRUE(handler.seen.empty());
}

TEST(RecordLoop, HandlerFailureStopsTheLoop) {
  class Failing : public RecordHandler {
   public:
    void Reset() override {}
    ResultCode Handle(RecordFile& file, std::uint16_t, std::uint16_t length) override {
      ++calls;
      // Skipping the body leaves the stream at a valid second record, so nothing but the returned
      // code can stop the loop. One call in all, and the handler's own code as the result, show
      // that it did.
      SkipRecord(file, length);
      return ErrNoMemory;
    }
    int calls = 0;
  } handler;
  TempFolder dir;
  test::WriteWholeFile(dir.File("f"), Standard([](Bytes& b) {
                         TypeOne(b, 1, 2, "abcd");
                         TypeOne(b, 1, 2, "abcd").Marker();
                       }));
  RecordFile file;
  file.file.path = dir.File("f");
  file.file.mode = ModeReadBinary;
  EXPECT_EQ(ReadAllRecords(file, handler), ErrNoMemory);
  EXPECT_EQ(handler.calls, 1);
}

}  // namespace
}  // namespace ts

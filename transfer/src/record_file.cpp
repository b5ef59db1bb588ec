// Record file engine over the platform's unbuffered files, with buffers of
// its own (record_file.h says how they keep the result codes).
#include "transfer/record_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ts {

namespace {

// Indexed by DataFile::mode, so the order must match the mode constants; mode 4, for example,
// opens with "rb".
const char* const kModeTexts[] = {
    "", "r", "w", "a", "rb", "wb", "ab", "r+", "w+", "a+", "rb+", "wb+", "ab+",
};

void SwapBytes(unsigned char* value, std::size_t size) { std::reverse(value, value + size); }

// Reads count values of the given size and reorders each when the file's
// byte order is foreign.
ResultCode ReadValues(RecordFile& file, std::int32_t count, void* data, std::size_t size) {
  if (count <= 0) return ErrNone;
  // Multiplied in 64 bits: 600,000,000 values of 4 bytes are 2,400,000,000 bytes, which a 32-bit
  // count cannot hold.
  const std::int64_t bytes = static_cast<std::int64_t>(count) * static_cast<std::int64_t>(size);
  if (bytes > INT32_MAX) return ErrEndOfFile;
  const ResultCode code = ReadBytes(file.file, data, static_cast<std::int32_t>(bytes));
  // Values are reordered only after a complete read; after a short one the buffer keeps the file's
  // byte order.
  if (code == ErrNone && file.swapFlag == 1) {
    auto* p = static_cast<unsigned char*>(data);
    for (std::int32_t i = 0; i < count; ++i) SwapBytes(p + static_cast<std::size_t>(i) * size, size);
  }
  return code;
}

// Values go out in memory order without swapping; the byte order written in the header tells the
// reader whether to swap.
ResultCode WriteValues(RecordFile& file, std::int32_t count, const void* data, std::size_t size) {
  if (count <= 0) return ErrNone;
  const std::int64_t bytes = static_cast<std::int64_t>(count) * static_cast<std::int64_t>(size);
  if (bytes > INT32_MAX) return ErrWrite;
  return WriteBytes(file.file, data, static_cast<std::int32_t>(bytes));
}

// A header number: decimal text in a NUL-padded 4-byte field.
ResultCode WriteHeaderNumber(RecordFile& file, std::int16_t value) {
  char text[16] = {};
  std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  char field[HeaderNumberSize] = {};
  // A four-character number fills the field and leaves no NUL, and a longer one is cut: -1234 is
  // stored as "-123".
  std::memcpy(field, text, std::min(std::strlen(text), sizeof field));
  return WriteBytes(file.file, field, sizeof field);
}

// Parses the field as "%d" would (leading white space, optional sign,
// digits), never looking past its four bytes.  No digits at all gives 0.
std::int16_t ParseHeaderNumber(const char (&field)[HeaderNumberSize]) {
  std::size_t i = 0;
  while (i < sizeof field && (field[i] == ' ' || (field[i] >= '\t' && field[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < sizeof field && (field[i] == '+' || field[i] == '-')) {
    negative = field[i] == '-';
    ++i;
  }
  int value = 0;
  while (i < sizeof field && field[i] >= '0' && field[i] <= '9') {
    value = value * 10 + (field[i] - '0');
    ++i;
  }
  // Four bytes hold at most 9999 or -999, so the result fits 16 bits.
  return static_cast<std::int16_t>(negative ? -value : value);
}

// Passes the pending bytes to the stream; false when some did not go out.
// `put`: how many did.
bool FlushPending(DataFile& file, std::size_t* put = nullptr) {
  // The buffer is emptied even when the write falls short: the lost bytes are not tried again, and
  // the caller learns of it from the result alone.
  std::size_t out = 0;
  if (!file.pending.empty()) out = file.stream->Write(file.pending.data(), file.pending.size());
  const bool all = out == file.pending.size();
  file.pending.clear();
  if (put != nullptr) *put = out;
  return all;
}

// Gives back what was read ahead and not taken, so that the stream stands at
// the file's position again.
bool DropReadAhead(DataFile& file) {
  const std::size_t unread = file.readAhead.size() - file.readPos;
  file.readAhead.clear();
  file.readPos = 0;
  // The cast comes before the minus sign so that the negation is signed. With 1000 bytes read
  // ahead and 300 taken, the stream moves back 700.
  return unread == 0 || file.stream->Seek(-static_cast<off_t>(unread), SEEK_CUR);
}

// Only forgets the buffers; nothing is written and the stream does not move, so bytes that matter
// must be flushed first.
void ClearBuffers(DataFile& file) {
  file.pending.clear();
  file.readAhead.clear();
  file.readPos = 0;
}

}  // namespace

// An empty result stands for a mode outside the table, or an empty custom mode, and makes
// OpenDataFile refuse.
std::string DataFileModeText(const DataFile& file) {
  if (file.mode == ModeCustom) return file.customMode;
  if (file.mode >= ModeRead && file.mode <= ModeAppendUpdateBinary) return kModeTexts[file.mode];
  return "";
}

// Sets the fields in memory only; WriteFileHeader puts them in the file. The marker flag of 1 also
// makes WriteRecordHeader frame each record, so this has to come before the first write.
void SetWriterHeaderFields(RecordFile& file) {
  file.signature = WriterSignature;
  file.firstNumber = 1;
  file.secondNumber = 0;
  file.byteOrder = NativeByteOrder();
  file.swapFlag = 0;
  file.fourthNumber = 1;
  file.markerFlag = 1;
}

ResultCode OpenDataFile(DataFile& file) {
  const std::string mode = DataFileModeText(file);
  if (mode.empty()) return ErrOpen;
  plat::HostFile* stream = plat::HostFile::Open(file.path, mode);
  if (stream == nullptr) return ErrOpen;
  file.stream = stream;
  // "rb" gives false, "rb+" and "ab" give true; WriteBytes relies on this to refuse without asking
  // the stream.
  file.writable = mode.find_first_of("wa+") != std::string::npos;
  file.pending.reserve(WriteChunk);
  ClearBuffers(file);
  return ErrNone;
}

// Writes go to a temporary file, and file.path stays as it is until CloseDataFile commits. The
// non-empty temporaryPath is what tells CloseDataFile and AbandonDataFile which kind of file they
// have.
ResultCode OpenDataFileReplacing(DataFile& file) {
  plat::HostFile* stream = plat::HostFile::CreateTemporary(file.path, file.temporaryPath);
  if (stream == nullptr) return ErrOpen;
  file.stream = stream;
  file.writable = true;
  file.pending.reserve(WriteChunk);
  ClearBuffers(file);
  return ErrNone;
}

// Flushes, notes the stream's error state while the stream still exists, closes, and only then
// lets a temporary file replace the old one. If any of these steps failed, the temporary file is
// removed and the old file stays. Without an open stream it does nothing and succeeds, so a second
// call is harmless.
ResultCode CloseDataFile(DataFile& file) {
  if (file.stream == nullptr) return ErrNone;
  const bool flushed = FlushPending(file);
  // Any failed write leaves a gap: such a file never takes the old one's place.
  const bool whole = file.stream->Error() == 0;
  bool closed = plat::HostFile::Close(file.stream);
  file.stream = nullptr;
  ClearBuffers(file);
  if (!file.temporaryPath.empty()) {
    closed = flushed && whole && closed && plat::CommitTemporaryFile(file.temporaryPath, file.path);
    if (!closed) std::remove(file.temporaryPath.c_str());
    file.temporaryPath.clear();
  }
  return flushed && closed ? ErrNone : ErrClose;
}

// Pending bytes are dropped without being written. With a temporary file the older file at path is
// kept; a file opened in place keeps whatever was already passed to the stream.
void AbandonDataFile(DataFile& file) {
  if (!file.temporaryPath.empty()) {
    std::remove(file.temporaryPath.c_str());
    file.temporaryPath.clear();
  }
  if (file.stream != nullptr) plat::HostFile::Close(file.stream);
  file.stream = nullptr;
  ClearBuffers(file);
}

ResultCode DeleteDataFile(const DataFile& file) { return std::remove(file.path.c_str()) == 0 ? ErrNone : ErrDelete; }

ResultCode CreateEmptyDataFile(DataFile& file) {
  (void)DeleteDataFile(file);
  // The caller's mode is overwritten and stays so after the call. The deletion before it may fail,
  // for instance when there is no such file.
  file.mode = ModeWriteUpdateBinary;
  const ResultCode open = OpenDataFile(file);
  if (open != ErrNone) return open;
  return CloseDataFile(file);
}

ResultCode SeekDataFile(DataFile& file, std::int16_t origin, std::int32_t offset) {
  if (file.stream == nullptr) return ErrSeek;
  // A skip forward within what was read ahead (the unknown records of the
  // record loop) needs no call; the stream could not fail it either.
  const std::size_t unread = file.readAhead.size() - file.readPos;
  if (origin == SeekFromCurrent && offset >= 0 && static_cast<std::size_t>(offset) <= unread) {
    file.readPos += static_cast<std::size_t>(offset);
    return ErrNone;
  }
  // Both buffers must be settled first, because a relative seek counts from the stream's own
  // position. With 300 of 1000 bytes taken, a skip of 800 has to land at 1100; without giving back
  // the 700 unread bytes it would land at 1800.
  if (!FlushPending(file) || !DropReadAhead(file)) return ErrSeek;
  // An origin not listed below is passed to the stream unchanged.
  int whence = origin;
  switch (origin) {
    case SeekFromStart:
      whence = SEEK_SET;
      break;
    case SeekFromEnd:
      whence = SEEK_END;
      break;
    case SeekFromCurrent:
      whence = SEEK_CUR;
      break;
    default:
      break;
  }
  return file.stream->Seek(offset, whence) ? ErrNone : ErrSeek;
}

// Any shortfall, whether from the end of the file or a failed read, gives ErrEndOfFile; the bytes
// that did arrive are in the buffer and counted in bytesRead.
ResultCode ReadBytes(DataFile& file, void* buffer, std::int32_t count, std::int32_t* bytesRead) {
  if (bytesRead != nullptr) *bytesRead = 0;
  if (count <= 0) return ErrNone;
  if (file.stream == nullptr) return ErrEndOfFile;
  const auto wanted = static_cast<std::size_t>(count);
  // The common case: the bytes are all read ahead already.
  if (file.readAhead.size() - file.readPos >= wanted) {
    std::memcpy(buffer, file.readAhead.data() + file.readPos, wanted);
    file.readPos += wanted;
    if (bytesRead != nullptr) *bytesRead = count;
    return ErrNone;
  }
  // Written bytes must reach the stream before it is read, or the read would start too early.
  // Together with WriteBytes this keeps pending and readAhead from both holding bytes.
  if (!FlushPending(file)) return ErrEndOfFile;
  auto* out = static_cast<char*>(buffer);
  std::size_t got = 0;
  while (got < wanted) {
    if (file.readPos == file.readAhead.size()) {
      file.readAhead.resize(ReadChunk);
      // Grown to a full chunk to read into, then shrunk to what arrived; empty afterwards means
      // nothing more can be had.
      file.readAhead.resize(file.stream->Read(file.readAhead.data(), ReadChunk));
      file.readPos = 0;
      if (file.readAhead.empty()) break;
    }
    // A field may straddle two chunks: for 10 bytes with 4 left, the first pass takes 4, the next
    // refills and takes 6.
    const std::size_t take = std::min(wanted - got, file.readAhead.size() - file.readPos);
    std::memcpy(out + got, file.readAhead.data() + file.readPos, take);
    file.readPos += take;
    got += take;
  }
  if (bytesRead != nullptr) *bytesRead = static_cast<std::int32_t>(got);
  return got == wanted ? ErrNone : ErrEndOfFile;
}

// Success may mean only that the bytes were gathered; a failure to write them can then show up in
// a later write, seek, read or CloseDataFile.
ResultCode WriteBytes(DataFile& file, const void* data, std::int32_t count, std::int32_t* bytesWritten) {
  if (bytesWritten != nullptr) *bytesWritten = 0;
  if (count <= 0) return ErrNone;
  if (file.stream == nullptr) return ErrWrite;
  // The common case: a field that fits the chunk being gathered.
  const auto size = static_cast<std::size_t>(count);
  // The strict comparison keeps pending below a full chunk between calls; a write that reaches the
  // chunk size goes on to the flush below.
  if (file.writable && file.readAhead.empty() && file.pending.size() + size < WriteChunk) {
    file.pending.append(static_cast<const char*>(data), size);
    if (bytesWritten != nullptr) *bytesWritten = count;
    return ErrNone;
  }
  // A stream that cannot write refuses at once, as it would unbuffered.
  if (!file.writable || !DropReadAhead(file)) return ErrWrite;
  const std::size_t before = file.pending.size();
  file.pending.append(static_cast<const char*>(data), static_cast<std::size_t>(count));
  std::size_t put = static_cast<std::size_t>(count);
  bool all = true;
  if (file.pending.size() >= WriteChunk) {
    std::size_t out = 0;
    all = FlushPending(file, &out);
    // Bytes from earlier calls go out first and do not count for this one. With 900 pending and
    // 200 new, 1000 put out gives 100 for this call, and 850 gives 0.
    if (!all) put = out > before ? std::min(out - before, put) : 0;
  }
  if (bytesWritten != nullptr) *bytesWritten = static_cast<std::int32_t>(put);
  return all ? ErrNone : ErrWrite;
}

ResultCode WriteFileHeader(RecordFile& file) {
  char signature[SignatureSize] = {};
  std::memcpy(signature, file.signature.data(), std::min(file.signature.size(), sizeof signature));
  ResultCode code = WriteBytes(file.file, signature, sizeof signature);
  // The order of these five numbers is the file format and must match the list in ReadFileHeader.
  for (std::int16_t value : {file.firstNumber, file.secondNumber, file.byteOrder, file.fourthNumber, file.markerFlag}) {
    if (code != ErrNone) return code;
    code = WriteHeaderNumber(file, value);
  }
  if (code != ErrNone) return code;
  char reserved[ReservedSize] = {};
  std::memcpy(reserved, ReservedText, std::strlen(ReservedText));
  return WriteBytes(file.file, reserved, sizeof reserved);
}

ResultCode ReadFileHeader(RecordFile& file) {
  // Every part is read even after a short read, so the fields always hold
  // what the file had; the first failure is the result (once the end is
  // met, every later read fails as well).
  ResultCode result = ErrNone;
  auto note = [&result](ResultCode code) {
    if (result == ErrNone) result = code;
  };

  char signature[SignatureSize] = {};
  note(ReadBytes(file.file, signature, sizeof signature));
  // A signature that fills its field has no NUL, so the search is bounded and the whole field is
  // then taken.
  const void* nul = std::memchr(signature, '\0', sizeof signature);
  file.signature.assign(signature, nul ? static_cast<const char*>(nul) - signature : sizeof signature);

  std::int16_t* numbers[] = {&file.firstNumber, &file.secondNumber, &file.byteOrder, &file.fourthNumber,
                             &file.markerFlag};
  for (std::int16_t* number : numbers) {
    // Zeroed for each number, so that a field the file does not reach parses as 0.
    char field[HeaderNumberSize] = {};
    note(ReadBytes(file.file, field, sizeof field));
    *number = ParseHeaderNumber(field);
  }

  // Read only to bring the position to the first record; the content is not checked.
  char reserved[ReservedSize];
  note(ReadBytes(file.file, reserved, sizeof reserved));
  return result;
}

// Takes all the pieces or none. False is not an error: the caller then writes them one by one
// through WriteBytes, which flushes and reports failures.
bool GatherIfRoom(DataFile& file, std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  if (file.stream == nullptr || !file.writable || !file.readAhead.empty() || file.pending.size() + size >= WriteChunk)
    return false;
  const std::size_t at = file.pending.size();
  file.pending.resize(at + size);
  char* out = file.pending.data() + at;
  for (std::string_view piece : pieces) {
    std::memcpy(out, piece.data(), piece.size());
    out += piece.size();
  }
  return true;
}

ResultCode WriteRecordHeader(RecordFile& file, std::uint16_t type, std::uint16_t length) {
  // With the marker flag off the piece is empty, and the header is just type and length.
  const std::string_view marker(file.markerFlag == 1 ? RecordMarker : "", file.markerFlag == 1 ? MarkerSize : 0);
  if (GatherIfRoom(file.file, {marker, AsBytes(type), AsBytes(length)})) return ErrNone;
  if (file.markerFlag == 1) {
    const ResultCode code = WriteEndMarker(file);
    if (code != ErrNone) return code;
  }
  const ResultCode code = WriteShorts(file, 1, &type);
  if (code != ErrNone) return code;
  return WriteShorts(file, 1, &length);
}

// The end marker is the same bytes as the marker before a record. A reader finds it with no type
// and length behind it, which ReadRecordHeader reports as the end of the file.
ResultCode WriteEndMarker(RecordFile& file) { return WriteBytes(file.file, RecordMarker, MarkerSize); }

// A wrong marker outranks a short read: ErrCorrupt is returned even when type or length is missing
// too. Both paths move past the header in either case.
ResultCode ReadRecordHeader(RecordFile& file, std::uint16_t& type, std::uint16_t& length, bool& markerFound) {
  type = 0;
  length = 0;
  markerFound = false;
  bool endOfFile = false;
  bool badMarker = false;
  // The usual case, the whole header read ahead already: taken at once.
  constexpr std::size_t framed = MarkerSize + 2 * sizeof(std::uint16_t);
  if (file.markerFlag == 1 && file.file.stream != nullptr && file.file.readAhead.size() - file.file.readPos >= framed) {
    const char* at = file.file.readAhead.data() + file.file.readPos;
    file.file.readPos += framed;
    markerFound = true;
    // Copied rather than read through a pointer, since the position in the buffer need not be
    // aligned.
    std::memcpy(&type, at + MarkerSize, sizeof type);
    std::memcpy(&length, at + MarkerSize + sizeof type, sizeof length);
    if (file.swapFlag == 1) {
      SwapBytes(reinterpret_cast<unsigned char*>(&type), sizeof type);
      SwapBytes(reinterpret_cast<unsigned char*>(&length), sizeof length);
    }
    return std::memcmp(at, RecordMarker, MarkerSize) != 0 ? ErrCorrupt : ErrNone;
  }
  if (file.markerFlag == 1) {
    char marker[MarkerSize] = {};
    if (ReadBytes(file.file, marker, sizeof marker) != ErrNone) {
      endOfFile = true;
    } else {
      markerFound = true;
      badMarker = std::memcmp(marker, RecordMarker, MarkerSize) != 0;
    }
  }
  if (ReadShorts(file, 1, &type) != ErrNone || ReadShorts(file, 1, &length) != ErrNone) endOfFile = true;
  if (badMarker) return ErrCorrupt;
  return endOfFile ? ErrEndOfFile : ErrNone;
}

// Here count is in bytes and nothing is ever swapped, unlike the shorts and longs below, whose
// count is in values.
ResultCode WriteChars(RecordFile& file, std::int32_t count, const void* data) {
  return WriteBytes(file.file, data, count);
}

ResultCode ReadChars(RecordFile& file, std::int32_t count, void* data) { return ReadBytes(file.file, data, count); }

ResultCode WriteShorts(RecordFile& file, std::int32_t count, const std::int16_t* data) {
  return WriteValues(file, count, data, sizeof *data);
}
ResultCode WriteShorts(RecordFile& file, std::int32_t count, const std::uint16_t* data) {
  return WriteValues(file, count, data, sizeof *data);
}
ResultCode ReadShorts(RecordFile& file, std::int32_t count, std::int16_t* data) {
  return ReadValues(file, count, data, sizeof *data);
}
ResultCode ReadShorts(RecordFile& file, std::int32_t count, std::uint16_t* data) {
  return ReadValues(file, count, data, sizeof *data);
}
ResultCode WriteLongs(RecordFile& file, std::int32_t count, const std::int32_t* data) {
  return WriteValues(file, count, data, sizeof *data);
}
ResultCode WriteLongs(RecordFile& file, std::int32_t count, const std::uint32_t* data) {
  return WriteValues(file, count, data, sizeof *data);
}
ResultCode ReadLongs(RecordFile& file, std::int32_t count, std::int32_t* data) {
  return ReadValues(file, count, data, sizeof *data);
}
ResultCode ReadLongs(RecordFile& file, std::int32_t count, std::uint32_t* data) {
  return ReadValues(file, count, data, sizeof *data);
}

// A length that runs past the end of the file is not noticed here; the next header read meets the
// end instead.
ResultCode SkipRecord(RecordFile& file, std::uint16_t length) {
  (void)SeekDataFile(file.file, SeekFromCurrent, length);
  return ErrNone;
}

ResultCode ReadAllRecords(RecordFile& file, RecordHandler& handler) {
  // Comes before the open, so the handler starts afresh even when the file cannot be opened.
  handler.Reset();
  ResultCode result = OpenDataFile(file.file);
  if (result == ErrNone) {
    result = ReadFileHeader(file);
    // The header's numbers are text and need no swapping, so the flag can wait until here, but it
    // must be set before the first record header. Any byte order other than the native one, even
    // an unreadable one parsed as 0, turns swapping on.
    file.swapFlag = file.byteOrder != NativeByteOrder() ? 1 : 0;
  }
  while (result == ErrNone) {
    std::uint16_t type = 0;
    std::uint16_t length = 0;
    bool markerFound = false;
    const ResultCode header = ReadRecordHeader(file, type, length, markerFound);
    if (header == ErrCorrupt) {
      result = ErrCorrupt;
      break;
    }
    if (header != ErrNone) break;  // end of file at a record boundary: the normal end
    // The handler has to consume exactly length bytes; otherwise the next header is read from the
    // wrong place, which the marker check, when markers are on, usually turns into ErrCorrupt. A
    // failure it returns ends the loop and becomes the result.
    result = handler.Handle(file, type, length);
  }
  (void)CloseDataFile(file.file);
  return result;
}

}  // namespace ts

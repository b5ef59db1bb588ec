// Record file engine: a 128-byte text header followed by typed records, each
// optionally preceded by the marker "TERM".  Shared by the conduit (writing)
// and the receiver (reading).
//
// File layout (framing stated once here):
//   header   128 bytes  signature (10, NUL padded), five numbers as decimal
//                       text in 4 NUL-padded bytes each (first, second,
//                       byte order, fourth, marker flag), then 98 reserved
//                       bytes starting with "Future Use Guys"
//   records  [ "TERM" ] type:16 length:16 body[length]   (marker when flag 1)
//   end      "TERM"                                      (when flag 1)
// Binary numbers are in the header's byte order; texts are raw bytes.
//
// Every operation returns a 16-bit result code: 0 or one of 251..260.  The
// engine raises no exceptions and shows nothing; callers close what they open.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_file.h"

namespace ts {

using ResultCode = std::uint16_t;

constexpr ResultCode ErrNone = 0;
constexpr ResultCode ErrOpen = 251;       // the stream could not be opened
constexpr ResultCode ErrSeek = 252;       // positioning failed
constexpr ResultCode ErrTell = 253;       // reserved: obtaining the position
constexpr ResultCode ErrRead = 254;       // reserved: read failure other than end of file
constexpr ResultCode ErrWrite = 255;      // fewer bytes written than asked
constexpr ResultCode ErrClose = 256;      // the stream reported an error when closing
constexpr ResultCode ErrEndOfFile = 257;  // end of file before the asked number of bytes
constexpr ResultCode ErrNoMemory = 258;   // memory for a record could not be obtained
constexpr ResultCode ErrCorrupt = 259;    // a marker was expected and something else found
constexpr ResultCode ErrDelete = 260;     // the file could not be removed

// Open modes by code; the texts are those of fopen.  Any other code maps to
// the empty text and the open fails.
enum DataFileMode : std::int16_t {
  ModeRead = 1,                 // "r"
  ModeWrite = 2,                // "w"
  ModeAppend = 3,               // "a"
  ModeReadBinary = 4,           // "rb"   (the receiver reads transfer files so)
  ModeWriteBinary = 5,          // "wb"
  ModeAppendBinary = 6,         // "ab"
  ModeReadUpdate = 7,           // "r+"
  ModeWriteUpdate = 8,          // "w+"
  ModeAppendUpdate = 9,         // "a+"
  ModeReadUpdateBinary = 10,    // "rb+"
  ModeWriteUpdateBinary = 11,   // "wb+"  (the conduit writes transfer files so)
  ModeAppendUpdateBinary = 12,  // "ab+"
  ModeCustom = 13,              // DataFile::customMode
};

constexpr std::size_t MaxDataFilePath = 2047;
constexpr std::size_t MaxCustomMode = 15;

// One file on disk.  path is a host path (callers map platform paths).
//
// The engine buffers for itself (the stream is the platform's unbuffered
// file, so every write reaches the fault plan): writes gather
// until WriteChunk bytes are pending and go to the stream in one call, so a
// failing disk shows at the same calls as with the stream's own buffer of
// that size (a write that fills the chunk gives ErrWrite, bytes still
// pending at the close give ErrClose); reads are served from ReadChunk
// bytes read ahead.  Seeks, reads after writes and writes after reads keep
// the file's position as if nothing were buffered.
struct DataFile {
  std::int16_t mode = 0;             // the DataFileMode of the next open
  std::string path;                  // full path, up to MaxDataFilePath characters
  plat::HostFile* stream = nullptr;  // set by a successful open
  std::string customMode;            // mode text for ModeCustom, up to MaxCustomMode
  bool writable = false;             // the open mode allows writing
  std::string pending;               // written, not yet passed to the stream
  std::vector<char> readAhead;       // read from the stream, not yet taken
  std::size_t readPos = 0;           // the next byte of readAhead to take
  std::string temporaryPath;         // set while a replacing open writes it
};

constexpr std::size_t WriteChunk = 4096;
constexpr std::size_t ReadChunk = 65536;

// The fopen mode text for file.mode ("" for an unknown code).
std::string DataFileModeText(const DataFile& file);

// Byte-order codes of the header.  Any code other than the reader's native
// one is treated as the opposite order.
constexpr std::int16_t BigEndianByteOrder = 1;
constexpr std::int16_t LittleEndianByteOrder = 2;

constexpr std::int16_t NativeByteOrder() {
  return std::endian::native == std::endian::little ? LittleEndianByteOrder : BigEndianByteOrder;
}

constexpr std::size_t FileHeaderSize = 128;
constexpr std::size_t SignatureSize = 10;
constexpr std::size_t HeaderNumberSize = 4;
constexpr std::size_t ReservedSize = 98;
constexpr std::size_t MarkerSize = 4;
constexpr const char* WriterSignature = "TALLYSCND";
constexpr const char* ReservedText = "Future Use Guys";
constexpr const char* RecordMarker = "TERM";

// The record-level view of one open file.
struct RecordFile {
  std::string signature;  // up to SignatureSize characters
  std::int16_t firstNumber = 0;
  std::int16_t secondNumber = 0;
  std::int16_t byteOrder = 0;  // byte order of the record numbers
  std::int16_t swapFlag = 0;   // set by the reader: 1 when byteOrder is foreign
  std::int16_t fourthNumber = 0;
  std::int16_t markerFlag = 0;  // 1: records are framed by "TERM" markers
  DataFile file;
};

// Sets the header fields to the writer's values: "TALLYSCND", 1, 0,
// NativeByteOrder(), 1, 1 (swap flag 0).
void SetWriterHeaderFields(RecordFile& file);

// Stream operations.
ResultCode OpenDataFile(DataFile& file);  // 0 or ErrOpen
// Opens a new temporary beside file.path for reading and writing (the
// platform's durable replacement): the close puts it in place as file.path
// when everything reached the disk, else removes it, and the old file
// stays. 0 or ErrOpen.
ResultCode OpenDataFileReplacing(DataFile& file);
ResultCode CloseDataFile(DataFile& file);  // 0 or ErrClose; no stream: 0
// Closes without keeping what was written: a replacing open's temporary
// is removed (the old file stays); another file is closed as it is.
void AbandonDataFile(DataFile& file);
ResultCode DeleteDataFile(const DataFile& file);  // 0 or ErrDelete
// Deletes (result ignored), sets mode 11, opens and closes: an empty file.
ResultCode CreateEmptyDataFile(DataFile& file);

enum SeekOrigin : std::int16_t {
  SeekFromStart = 1,
  SeekFromEnd = 2,
  SeekFromCurrent = 3,
  // any other value is passed to the stream as its own origin
};
ResultCode SeekDataFile(DataFile& file, std::int16_t origin, std::int32_t offset);  // 0 or ErrSeek

// Reads count bytes; at the end of the file keeps what was read and gives
// ErrEndOfFile.  count <= 0 reads nothing and gives 0.  bytesRead may be null.
ResultCode ReadBytes(DataFile& file, void* buffer, std::int32_t count, std::int32_t* bytesRead = nullptr);
// Writes count bytes; ErrWrite when fewer were written.
ResultCode WriteBytes(DataFile& file, const void* data, std::int32_t count, std::int32_t* bytesWritten = nullptr);

// Header.  Neither writes nor reads change the swap flag; the reader's
// ReadAllRecords sets it.
ResultCode WriteFileHeader(RecordFile& file);  // code of the last write
ResultCode ReadFileHeader(RecordFile& file);   // code of the last read; nothing validated

// Record framing.  The length is the number of body bytes that follow.
// Gathers all the pieces at once when together they fit the chunk being
// gathered, as each written alone would; false (nothing written) otherwise,
// for the caller to write them one by one.
bool GatherIfRoom(DataFile& file, std::initializer_list<std::string_view> pieces);

// A number's bytes in memory order, as WriteShorts and WriteLongs write it.
template <typename T>
std::string_view AsBytes(const T& value) {
  return std::string_view(reinterpret_cast<const char*>(&value), sizeof value);
}

ResultCode WriteRecordHeader(RecordFile& file, std::uint16_t type, std::uint16_t length);
ResultCode WriteEndMarker(RecordFile& file);
// Reads [marker] type length.  Result: 0 when a record header was read;
// ErrCorrupt when a complete marker other than "TERM" was read;
// ErrEndOfFile when the file ended before or inside the header (the normal
// end at a record boundary).  markerFound: a complete 4-byte marker was read.
ResultCode ReadRecordHeader(RecordFile& file, std::uint16_t& type, std::uint16_t& length, bool& markerFound);

// Typed body values.  Writes are in native order; reads exchange the bytes
// of every value when the swap flag is 1.  Chars are never reordered.
ResultCode WriteChars(RecordFile& file, std::int32_t count, const void* data);
ResultCode ReadChars(RecordFile& file, std::int32_t count, void* data);
ResultCode WriteShorts(RecordFile& file, std::int32_t count, const std::int16_t* data);
ResultCode WriteShorts(RecordFile& file, std::int32_t count, const std::uint16_t* data);
ResultCode ReadShorts(RecordFile& file, std::int32_t count, std::int16_t* data);
ResultCode ReadShorts(RecordFile& file, std::int32_t count, std::uint16_t* data);
ResultCode WriteLongs(RecordFile& file, std::int32_t count, const std::int32_t* data);
ResultCode WriteLongs(RecordFile& file, std::int32_t count, const std::uint32_t* data);
ResultCode ReadLongs(RecordFile& file, std::int32_t count, std::int32_t* data);
ResultCode ReadLongs(RecordFile& file, std::int32_t count, std::uint32_t* data);

// Supplied by the engine's user.  Handle is called once per record with the
// file positioned at the first body byte; it reads the body and returns a
// code (0 goes on).  A handler that does not know the type calls SkipRecord.
class RecordHandler {
 public:
  virtual ~RecordHandler() = default;
  virtual void Reset() = 0;
  virtual ResultCode Handle(RecordFile& file, std::uint16_t type, std::uint16_t length) = 0;
};

// Moves forward over a body of length bytes; the result of the move is
// ignored, so this always gives 0.
ResultCode SkipRecord(RecordFile& file, std::uint16_t length);

// The record loop: resets the handler, opens file.file (path and mode set by
// the caller), reads the header, sets the swap flag, hands every record to
// the handler and closes.  End of file at a record boundary is the normal end.
ResultCode ReadAllRecords(RecordFile& file, RecordHandler& handler);

}  // namespace ts

// Palm database files (.pdb): one handheld database per file, as a handheld
// backup keeps them. Big-endian throughout:
//
//   header       78 bytes: name 32 (NUL-padded), attributes 2, version 2,
//                creation / modification / backup time 4 each (seconds since
//                1904-01-01), modification number 4, application information
//                block offset 4 (0: none), sort information block offset 4
//                (0: none), type 4, creator 4, unique-id seed 4, next record
//                list 4 (always 0 here), record count 2
//   entries      8 bytes per record: data offset 4, attributes 1, unique id 3
//   padding      2 bytes
//   blocks       application information, sort information, then the records
//
// A block's size is the distance from its offset to the next block's offset
// (or the end of the file), so offsets must never go backwards.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace palm {

constexpr std::size_t kHeaderSize = 78;
constexpr std::size_t kEntrySize = 8;
constexpr std::size_t kNameSize = 32;  // with its NUL: at most 31 characters
// A record, and each information block, is one chunk of the handheld's
// memory, which holds at most 64 KB: no block of a database is longer.
constexpr std::uint64_t kMaxBlockSize = 65535;
// The largest file a database of `records` records can be: the header, the
// record entries, the padding, and at most kMaxBlockSize bytes for each
// record and for the two information blocks. At the 65535 records a
// database can count, about 4 GiB.
constexpr std::uint64_t LargestPdbFile(std::uint16_t records) {
  return kHeaderSize + std::uint64_t{records} * kEntrySize + 2 + (std::uint64_t{records} + 2) * kMaxBlockSize;
}

// Offsets of the header fields, for code that patches a file in place.
constexpr std::size_t kHeaderAppInfoOffset = 52;
constexpr std::size_t kHeaderRecordCountOffset = 76;

// A 4-character code as a 32-bit number, first character most significant.
// Missing characters count as spaces.
constexpr std::uint32_t FourCC(std::string_view text) {
  const char code[4] = {text.size() > 0 ? text[0] : ' ', text.size() > 1 ? text[1] : ' ',
                        text.size() > 2 ? text[2] : ' ', text.size() > 3 ? text[3] : ' '};
  return (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16) |
         (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint8_t(code[3]);
}
std::string FourCCText(std::uint32_t code);

struct PdbRecord {
  std::uint8_t attributes = 0;  // 0x80 deleted, 0x40 dirty, 0x20 busy,
                                // 0x10 secret, low 4 bits category
  std::uint32_t uniqueId = 0;   // 24 bits
  std::vector<std::uint8_t> data;
  bool operator==(const PdbRecord&) const = default;
};

struct PdbDatabase {
  std::string name;  // Windows-1252, at most 31 bytes
  std::uint16_t attributes = 0;
  std::uint16_t version = 0;
  std::uint32_t creationTime = 0;
  std::uint32_t modificationTime = 0;
  std::uint32_t backupTime = 0;
  std::uint32_t modificationNumber = 0;
  std::uint32_t type = 0;
  std::uint32_t creator = 0;
  std::uint32_t uniqueIdSeed = 0;
  std::optional<std::vector<std::uint8_t>> appInfo;
  std::optional<std::vector<std::uint8_t>> sortInfo;
  std::vector<PdbRecord> records;
  bool operator==(const PdbDatabase&) const = default;
};

// Parses a whole file image. A truncated or inconsistent image is refused:
// false, with a sentence saying what is wrong in `error`; nothing is read
// outside `image`.
bool ParsePdb(std::span<const std::uint8_t> image, PdbDatabase& out, std::string& error);

// The file image of a database. Refuses (false, `error`) what the format
// cannot hold: a name of 32 bytes or more, more than 65535 records, a unique
// id wider than 24 bits, a file larger than 4 GiB.
bool SerializePdb(const PdbDatabase& db, std::vector<std::uint8_t>& image, std::string& error);

// File forms; paths are host paths. Writing replaces the file atomically.
bool ReadPdbFile(const std::string& hostPath, PdbDatabase& out, std::string& error);
bool WritePdbFile(const std::string& hostPath, const PdbDatabase& db, std::string& error);
// The database's header and record entries only (records without data, no
// information blocks), checked as ReadPdbFile checks the whole file: the
// blocks' offsets against the file's size. Reads the header and entries,
// not the blocks. Both refuse a file larger than its record count allows.
bool ReadPdbHeader(const std::string& hostPath, PdbDatabase& out, std::string& error);

// Reads a whole file into memory; false with the system's reason.
bool ReadWholeFile(const std::string& hostPath, std::vector<std::uint8_t>& out, std::string& error);

// Offsets, within a valid file image, of every record entry's attribute
// byte (for patching the file in place).
std::vector<std::size_t> RecordAttributeOffsets(std::uint16_t recordCount);

// Seconds since 1904-01-01, the handheld's epoch, from seconds since 1970.
std::uint32_t PalmTimeFromUnix(std::int64_t unixSeconds);

}  // namespace palm

// Where the transfer file's fields sit in the handheld's records.
//
// The handheld keeps its preferences record, the expense database's
// application information block and each expense record as packed big-endian
// structures. Each table below lists, in the order the transfer file carries
// them, the fields taken from one of those structures: their byte offset in
// the handheld record, their width and what kind of value they are. The same
// tables drive the byte-order conversion and the writing of the records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tallycond {

enum class FieldKind : std::uint8_t {
  Byte,     // one byte, copied as it is
  Short,    // 16-bit, big-endian on the handheld
  Long,     // 32-bit, big-endian on the handheld
  Text,     // fixed-width text, copied byte for byte
  FlagBit,  // bit 0 of one byte, carried as a 32-bit 0 or 1
};

struct SourceField {
  std::uint16_t offset;  // in the handheld record
  std::uint16_t width;   // bytes in the transfer file (FlagBit: 4)
  FieldKind kind;
};

// Record 0 of the preferences database: the 37 fields of the user record.
std::span<const SourceField> UserRecordFields();
// The expense database's application information block: the 8 fields of the
// report header record.
std::span<const SourceField> ReportHeaderFields();
// The 78-byte fixed part of an expense record: fields 2 to 33 of the expense
// record (field 1, the expense index, is not in the handheld record).
std::span<const SourceField> ExpenseFields();

// Size of the fixed part of a handheld expense record; its twelve texts follow.
inline constexpr std::size_t kExpenseFixedPartSize = 78;
inline constexpr int kExpenseTextCount = 12;
// Texts 3 to 12 become the transfer texts with codes 1000 to 1009.
inline constexpr int kFirstTransferredText = 2;  // counted from 0
inline constexpr std::uint16_t kFirstTextCode = 1000;

// Number of body bytes the fields of a table take in the transfer file.
std::size_t BodySize(std::span<const SourceField> fields);

// Reverses, in place, the bytes of every 16-bit and 32-bit field of the table
// that lies wholly inside the first `size` bytes of `record`: big-endian as
// the handheld stores it, to little-endian as the transfer file carries it.
// Texts and single bytes are left alone.
void ConvertToLittleEndian(std::uint8_t* record, std::size_t size,
                           std::span<const SourceField> fields);

}  // namespace tallycond

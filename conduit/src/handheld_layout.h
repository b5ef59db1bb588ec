// Where the transfer file's fields sit in the handheld's records.
//
// The handheld keeps its preferences record, the expense database's
// application information block and each expense record as packed big-endian
// structures, laid out in palm/tally_records.h. Each table lists, in the
// order the transfer file carries them, the fields taken from one of those
// structures: their byte offset in the handheld record, their width and what
// kind of value they are. The same tables drive the byte-order conversion and
// the reading of the records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "palm/tally_records.h"

namespace tallycond {

using FieldKind = palm::tally::FieldKind;
using SourceField = palm::tally::Field;

// Record 0 of the preferences database: the 37 fields of the user record.
inline std::span<const SourceField> UserRecordFields() { return palm::tally::prefs::kFields; }
// The expense database's application information block: the 8 fields of the
// report header record.
inline std::span<const SourceField> ReportHeaderFields() { return palm::tally::header::kFields; }
// The fixed part of an expense record: fields 2 to 33 of the expense record.
inline std::span<const SourceField> ExpenseFields() { return palm::tally::expense::kFields; }

// Size of the fixed part of a handheld expense record; its twelve texts follow.
inline constexpr std::size_t kExpenseFixedPartSize = palm::tally::expense::kFixedSize;
inline constexpr int kExpenseTextCount = palm::tally::expense::kTextCount;
// Texts 3 to 12 become the transfer texts with codes 1000 to 1009.
inline constexpr int kFirstTransferredText = palm::tally::expense::kFirstTransferredText;

// Number of body bytes the fields of a table take in the transfer file.
std::size_t BodySize(std::span<const SourceField> fields);

// Reverses, in place, the bytes of every 16-bit and 32-bit field of the table
// that lies wholly inside the first `size` bytes of `record`: big-endian as
// the handheld stores it, to little-endian as the transfer file carries it.
// Texts and single bytes are left alone.
void ConvertToLittleEndian(std::uint8_t* record, std::size_t size, std::span<const SourceField> fields);

}  // namespace tallycond

// Turns the handheld's records, once converted to little-endian
// (handheld_layout.h), into the transfer file's record structures.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "transfer/transfer_records.h"

namespace tallycond {

// `record` holds `size` valid bytes; fields reaching past them read as 0.
ts::UserRecord UserRecordFrom(const std::uint8_t* record, std::size_t size);
ts::ReportHeaderRecord ReportHeaderFrom(const std::uint8_t* block, std::size_t size);
ts::ExpenseRecord ExpenseRecordFrom(const std::uint8_t* record, std::size_t size);

// Texts 3 to 12 of the twelve NUL-terminated texts that follow the fixed part
// of an expense record, for the text codes 1000 to 1009. A text cut short by
// the end of the record ends there; texts missing altogether are empty. The
// texts point into `record`.
std::array<std::string_view, ts::ExpenseTextCount> ExpenseTextsFrom(const std::uint8_t* record, std::size_t size);

}  // namespace tallycond

// Error report of both programs: a 16-bit code of the program (also the id
// of its message) and optionally the 32-bit result of a failed Sync Manager
// call become one message box ("Error", information icon, OK).
//
// Box text: main text + two spaces + sync text, where
//   main text  string <code> for codes 101-149, 151-199, 201-249, 251-299 and
//              301-350 ("Could not load Main Error Message String from
//              resource" when the table lacks it); empty for other codes;
//   sync text  empty for result 0; else "<string> (SyncError = <result>)"
//              with the string of SyncResultStringId, or "Could not load
//              Sync Error Message String from resource".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "transfer/string_table.h"

namespace ts {

// The receiver's own code: the file held no expense record.
constexpr std::int16_t ErrNoExpenseData = 301;

inline constexpr const char* MainTextNotLoaded = "Could not load Main Error Message String from resource";
inline constexpr const char* SyncTextNotLoaded = "Could not load Sync Error Message String from resource";
inline constexpr const char* SyncTextFormat = "%s (SyncError = %d)";

// The string tables of the two programs.
const StringTable& ConduitStringTable();
const StringTable& ReceiverStringTable();

// The string id of a Sync Manager result's text: 0x4001-0x4007 and
// 0x4009-0x4019 give 600 + (result - 0x4000); 0x10004403 651, 0x10004405
// 652, 0x10006410 653, 0x10004411 654; anything else none.
std::optional<int> SyncResultStringId(std::int32_t syncResult);

// The main text alone, or nothing when the code has none.
std::optional<std::string> MainErrorText(std::int16_t code, const StringTable& table);

// The box text, or nothing when both code and result are 0 (no report).
std::optional<std::string> ComposeErrorText(std::int16_t code, std::int32_t syncResult, const StringTable& table);

// Shows the box (modal; logged when unattended) unless both are 0.
void ReportError(std::int16_t code, std::int32_t syncResult, const StringTable& table);

}  // namespace ts

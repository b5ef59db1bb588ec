// A report file as a plain table, for a bookkeeper's program or a
// spreadsheet: UTF-8, a header row, then one row per expense in the file's
// order (all of them, whatever the options files select), every field by
// its name. RFC 4180: fields separated by commas, rows ended by CR LF, a
// field holding a comma, a double quote, CR or LF put in double quotes with
// its quotes doubled. Dates are ISO 8601 ("1999-03-02"); numbers have a full
// stop and no grouping. A text that begins with "=", "+", "-" or "@" gets a
// leading apostrophe, so that a spreadsheet opening the file shows it as
// text instead of running it as a formula.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "scripts/common/script_state.h"

namespace script {

// Both ends included; an unset end is open. An expense without a date is
// inside only when both ends are unset.
struct DateRange {
  std::optional<ScriptDate> from, to;
  bool Contains(const ScriptDate& date) const;
};

struct CsvTable {
  std::string text;   // UTF-8
  long rows = 0;      // expense rows written
  long expenses = 0;  // expense lines read
};

// The header row's field names, in column order.
std::string_view CsvHeader();

// Reads a report file's content (the report script runtime's reader, with
// the regional settings' date order) into the table. Throws ScriptError
// with the reason when the file cannot be read: a failure before the first
// expense, an expense line that does not read, or fewer expense lines than
// the file's "TotalExpenses" count.
CsvTable ReportToCsv(std::string reportContent, const DateRange& range);

// One RFC 4180 field of a UTF-8 text, quoted when it needs to be.
std::string CsvField(std::string_view text);

// "1999-03-02"; the empty text for the absent (zero) date.
std::string IsoDate(const ScriptDate& date);
// "1999-03-02" to a date; nullopt for anything else, an impossible day
// included.
std::optional<ScriptDate> ParseIsoDate(std::string_view text);

}  // namespace script

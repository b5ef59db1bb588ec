// Start-up before any spreadsheet work: the folders, the command line and
// the script's options file with its four report options and the cell map
// of the report header.
//
// Options file lines: empty lines and lines starting with "'" are ignored.
// A line belongs to an option or key when it starts with that name (letters
// compared without regard to case, nothing in front); its value is the rest
// of the line after the first "=" following the name, spaces trimmed. Each
// line sets at most one entry, tried in the order UseExpenses,
// UseExpenseType, FirstDayOfWeek, UseWhichCurrency, then the header slots
// 0 to 38, and only entries that are still unset take it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "scripts/common/script_state.h"

namespace script {

// BaseFolder: the working folder followed by "\..\".
void SetBaseFolder();

// All HeaderKeys and HeaderCells unset, HeaderKeys filled from the slot
// table, ReadFailed cleared.
void InitHeaderKeys();

// The report title is all arguments joined by single spaces (host texts,
// UTF-8), untrimmed; ReportFileName := title + ".txt". An empty title shows
// "ReportTitle param not passed" and ends the script (throws ScriptEnd).
void ReadCommandLine(const std::vector<std::string>& args);

// The value of `line` for `name`, or unset (no match, no "=", or an empty
// value). A matching line without "=" shows the syntax message.
std::optional<std::string> ParseOptionLine(const std::string& line, const std::string& name);

// ParseOptionLine; when allowed1 is given, a value equal to neither allowed
// value shows the invalid-value message and gives unset.
std::optional<std::string> GetOptionValue(const std::string& line, const std::string& name,
                                          const std::optional<std::string>& allowed1, const std::string& allowed2);

// Applies the line rules to every line of BaseFolder + "Scripts\" + file.
// A file that cannot be opened throws ScriptError with the system's reason.
void ReadOptionsFile(const std::string& optionsFileName);
// The line rules over the text of an options file.
void ReadOptionsText(const std::string& text);

// Options unset, ReadOptionsFile, then the defaults "ALL",
// "BUSINESS-REIMBURSABLE", 2 and "HOME" for what is still unset.
void ReadOptions(const std::string& optionsFileName);

// "SUNDAY" 1 ... "SATURDAY" 7, case as written; anything else 2 (Monday).
void SetFirstDayOfWeek(const std::string& text);

}  // namespace script

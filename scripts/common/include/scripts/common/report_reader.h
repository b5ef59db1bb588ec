// The expense report file reader, the expense selection and the currency
// arithmetic. OpenReportFile takes in everything before the first expense;
// ReadNextSelectedExpense then yields the expenses that pass UseExpenses and
// UseExpenseType, one at a time, into gState.expense.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "scripts/common/script_state.h"

namespace script {

// Opens BaseFolder + "Expense Reports\" + ReportFileName and reads the
// version, the header values, the category and currency blocks and the
// skipped lines. A newer version is reported and read as version 3. A file
// that cannot be opened or read up to the first expense shows the failure
// and the path with the caption "Error opening Expense Report file: " and
// ends the script (throws ScriptEnd).
void OpenReportFile();
void CloseReportFile();
// What OpenReportFile does after opening, on a file's content: throws
// ScriptError with the failure's description, shows nothing itself.
void ReadReportText(std::string content);
// BaseFolder + "Expense Reports\" + ReportFileName.
std::string ReportFilePath();

// Reads the next expense (25 items). False, with ReadFailed set, when the
// file has ended or an item does not fit its field.
bool ReadExpense();

// Reads expenses until one passes the selection (true) or none is left
// (false).
bool ReadNextSelectedExpense();

// The loop of every script: `first` (when given) once the first selected
// expense is read, then `each` for it and every further selected expense
// (gState.expense) until none is left or a read fails. False when the
// report selects no expense (nothing is called).
bool ForEachSelectedExpense(const std::function<void()>& each, const std::function<void()>& first = {});

// The amount of the current expense: "HOME" divides by the exchange rate and
// rounds to 4 places (ties to even), then to cents (halves up); "FOREIGN"
// gives Amount. An expense whose amount cannot be converted (an exchange
// rate of 0) is reported once, naming the expense, and counts as 0.
double ExpenseAmount();

// A meal with a detail text, or an entertainment expense.
bool IsEntertainmentDetail();

// Whether the system's short date starts with the month (or the year).
bool IsMonthFirstDateOrder();

// Joins two trimmed texts with ", " (either may be unset or empty). The
// overload for a text variable trims that variable in place as well.
std::string AppendWithComma(const std::optional<std::string>& a, const std::optional<std::string>& b);
std::string AppendWithComma(const std::optional<std::string>& a, std::string& b);

// Prefix + " " + suffix of the first currency of that exact name, trimmed;
// "" when there is none.
std::string CurrencyLabel(const std::string& name);

// Cuts s at its first "."; returns s.
std::string& StripExtension(std::string& s);

// A date as a std::tm (midnight, weekday filled, tm_isdst -1).
std::tm DateAsTm(const ScriptDate& d);
// A date in a picture of the regional settings' letters ("MMM yyyy").
std::string DateText(const ScriptDate& d, std::string_view picture);
// A date in the system's short and long date formats.
std::string ShortDateText(const ScriptDate& d);
std::string LongDateText(const ScriptDate& d);

}  // namespace script

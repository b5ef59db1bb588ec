// The state every routine of a report script shares: one instance per
// process, filled by the start-up steps, the options file and the report
// file reader. Texts are Windows-1252.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/regional.h"
#include "transfer/report_header.h"

namespace script {

// A calendar date (the reader ignores times). The default is the zero date,
// 30 December 1899, which is what an absent date reads as.
struct ScriptDate {
  int year = 1899, month = 12, day = 30;
  bool operator==(const ScriptDate&) const = default;
};

// Days since 30 December 1899 (the spreadsheet's date serial), and back.
long DateToSerial(const ScriptDate& d);
ScriptDate SerialToDate(long serial);
// 1 Sunday ... 7 Saturday.
int Weekday(const ScriptDate& d);

// A value as the report file holds it: empty, text, number or date.
struct EmptyValue {
  bool operator==(const EmptyValue&) const = default;
};
using Value = std::variant<EmptyValue, std::string, double, ScriptDate>;

inline bool IsText(const Value& v) { return std::holds_alternative<std::string>(v); }
inline bool IsNumber(const Value& v) { return std::holds_alternative<double>(v); }
inline bool IsDate(const Value& v) { return std::holds_alternative<ScriptDate>(v); }
inline bool IsEmptyValue(const Value& v) { return std::holds_alternative<EmptyValue>(v); }

// The report file's header slots (transfer/report_header.h).
constexpr int kHeaderSlots = ts::report::kHeaderSlotCount;
constexpr int kSlotCashAdvance = ts::report::kCashAdvance;
constexpr int kSlotEarliestDate = ts::report::kEarliestDate;
constexpr int kSlotLatestDate = ts::report::kLatestDate;
constexpr int kSlotMileageRate = ts::report::kMileageRate;
constexpr int kMaxCategories = 200;
constexpr int kMaxCurrencies = 195;

struct CurrencyEntry {
  std::int16_t index = 0;
  std::string name, prefix, suffix;
  double defaultRate = 0;
};

// The expense read last; every read overwrites it.
struct Expense {
  ScriptDate ExpenseDate;
  bool Dated = false;  // false: the date field was empty (the zero date above)
  std::string Category;
  std::string Currency;
  double ExchangeRate = 0;
  std::int64_t Amount = 0;  // fixed point: value x 10000
  std::string Description;
  bool HasReceipt = false;
  std::string Folder;  // "None" reads as ""
  std::string PaymentType;
  bool CompanyPaid = false;
  std::string ExpenseType;
  bool Selected = false;
  std::string DetailLocation;
  std::string DetailName;
  std::string DetailDescription;
  double Miles = 0;
  double RatePerMile = 0;
  double OdometerStart = 0;
  double OdometerEnd = 0;
  std::string TrailingText;

  double AmountValue() const { return static_cast<double>(Amount) / 10000.0; }
};

// Where a date goes when a cell gets one: form A looks at the cell's number
// format and writes the long date into wide formats; form B always writes
// the short date.
enum class DateCellForm { ByNumberFormat, ShortDateOnly };

class ItemReader;

struct ScriptState {
  // Which script runs; set by RunReportScript (or a test).
  std::string scriptName;  // "Monthly"
  std::string appTitle;    // caption of message boxes without their own
  DateCellForm dateForm = DateCellForm::ByNumberFormat;

  std::string BaseFolder;      // working folder + "\..\"
  std::string ReportFileName;  // title + ".txt"

  std::optional<std::string> UseExpenses;
  std::optional<std::string> UseExpenseType;
  std::optional<int> FirstDayOfWeek;
  std::optional<std::string> UseWhichCurrency;

  std::array<std::optional<std::string>, kHeaderSlots> HeaderKeys;
  std::array<std::optional<std::string>, kHeaderSlots> HeaderCells;
  std::array<Value, kHeaderSlots> HeaderValues;

  std::int16_t FormatVersion = 0;
  std::vector<CurrencyEntry> Currencies;
  Expense expense;
  long expenseNumber = 0;      // 1 for the first expense read
  long rateErrorReported = 0;  // expense number whose bad rate was reported
  bool ReadFailed = false;

  bool RateFromReport = false;
  bool CashAdvanceWritten = false;
  bool PageStarted = false;  // a copy of the template sheet has been made for the report

  std::shared_ptr<ItemReader> reportFile;  // open between OpenReportFile and CloseReportFile
  std::optional<plat::RegionalSettings> regional;
};

extern ScriptState gState;

// Back to a fresh process's state (for tests that run several scripts).
void ResetScriptState();

// The system's regional settings, read once per run.
const plat::RegionalSettings& Regional();

// A failure with a description, handled at the script's start-up level.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Thrown after the message that ends the script has been shown; the
// start-up level ends the run quietly.
struct ScriptEnd {};

// A message box with the script's application title as caption.
void ShowScriptMessage(const std::string& text);

// Texts: spaces removed as the scripts' Trim, LTrim, RTrim do (spaces only).
std::string Trim(const std::string& s);
std::string RTrim(const std::string& s);

}  // namespace script

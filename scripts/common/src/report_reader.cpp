/*
 * Reads an expense report item by item into gState and hands a script the expenses its options
 * select. ReadReportText sets up the reader, takes the header values and currencies, and checks
 * that the promised expenses are there; after that each ReadExpense overwrites the one shared
 * gState.expense. The order of the Read calls has to follow the order of the items in the file.
 * The item readers report bad input by throwing ScriptError, which OpenReportFile turns into a
 * message and ReadExpense into ReadFailed.
 */
#include "scripts/common/report_reader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/files.h"
#include "platform/text.h"
#include "platform/message_box.h"
#include "scripts/common/item_reader.h"
#include "scripts/common/load_file.h"

namespace script {

namespace {

// Failure descriptions, as the scripts' runtime words them.
constexpr const char* kPastEnd = "Input past end of file";
constexpr const char* kTypeMismatch = "Type mismatch";
constexpr const char* kOverflow = "Overflow";

ItemReader& File() {
  if (!gState.reportFile) throw ScriptError("Bad file name or number");
  return *gState.reportFile;
}

Item NextItem() {
  auto item = File().Next();
  if (!item) throw ScriptError(kPastEnd);
  return *item;
}

std::string ReadText() { return NextItem().text; }

// An empty item counts as 0; quoted text and dates are refused even when their text looks like a
// number.
double ReadDouble() {
  const Item item = NextItem();
  if (item.kind == ItemKind::Empty) return 0;
  double value = 0;
  if (item.kind != ItemKind::Bare || !plat::ParseNumber(item.text, value)) throw ScriptError(kTypeMismatch);
  return value;
}

std::int64_t ReadFixed4() {
  const Item item = NextItem();
  if (item.kind == ItemKind::Empty) return 0;
  if (item.kind != ItemKind::Bare) throw ScriptError(kTypeMismatch);
  const auto value = ParseFixed4(item.text);
  if (!value) {
    // A text that is a number but does not fit the fixed type is an overflow; any other is a type
    // mismatch.
    double probe = 0;
    throw ScriptError(plat::ParseNumber(item.text, probe) ? kOverflow : kTypeMismatch);
  }
  return *value;
}

// A 16-bit integer: the number rounded to nearest, ties to even.
std::int16_t ReadInt16() {
  const double value = std::nearbyint(ReadDouble());
  if (value < -32768 || value > 32767) throw ScriptError(kOverflow);
  return static_cast<std::int16_t>(value);
}

bool ReadFlag() { return ReadDouble() != 0; }

bool ParseDateText(const std::string& text, ScriptDate& out) {
  std::tm tm{};
  if (!plat::ParseDate(text, Regional(), tm)) return false;
  out = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
  return true;
}

ScriptDate ReadDate(bool* dated = nullptr) {
  const Item item = NextItem();
  ScriptDate date;
  // Tells the caller a missing date from a given one, as an empty item is not an error.
  if (dated) *dated = item.kind != ItemKind::Empty;
  if (item.kind == ItemKind::Empty) return date;
  if (item.kind != ItemKind::Date || !ParseDateText(item.text, date)) throw ScriptError(kTypeMismatch);
  return date;
}

// A header value keeps its kind: quoted text, date, number, or the word as
// written when it is no number ("Null").
Value ReadValue() {
  const Item item = NextItem();
  switch (item.kind) {
    case ItemKind::Empty:
      return EmptyValue{};
    case ItemKind::Quoted:
      return item.text;
    case ItemKind::Date: {
      ScriptDate date;
      if (!ParseDateText(item.text, date)) throw ScriptError(kTypeMismatch);
      return date;
    }
    case ItemKind::Bare:
      break;
  }
  double number = 0;
  if (plat::ParseNumber(item.text, number)) return number;
  return item.text;
}

void ReadBeforeFirstExpense() {
  gState.HeaderValues.fill(EmptyValue{});
  // Expenses are numbered from 1, so 0 in rateErrorReported means that none has been reported.
  gState.expenseNumber = 0;
  gState.rateErrorReported = 0;
  ReadText();
  gState.FormatVersion = ReadInt16();
  if (gState.FormatVersion > ts::report::kFormatVersion) {
    ShowScriptMessage(
        "The Tallystrand Receiver is a newer version than this VB script and may not work "
        "correctly.  Please update this VB script to version " +
        std::to_string(gState.FormatVersion));
  }
  // Each value follows a label, which is read and dropped; the slots are filled in file order.
  for (int slot = 0; slot < kHeaderSlots && !File().AtEnd(); ++slot) {
    ReadText();
    gState.HeaderValues[slot] = ReadValue();
  }

  ReadText();
  // The categories are read only to move past them: a number and two texts each.
  const int categories = ReadInt16();
  for (int i = 0; i < categories && i < kMaxCategories && !File().AtEnd(); ++i) {
    ReadInt16();
    ReadText();
    ReadText();
  }

  ReadText();
  const int currencies = ReadInt16();
  gState.Currencies.clear();
  for (int i = 0; i < currencies && i < kMaxCurrencies && !File().AtEnd(); ++i) {
    CurrencyEntry entry;
    entry.index = ReadInt16();
    entry.name = ReadText();
    entry.prefix = ReadText();
    entry.suffix = ReadText();
    entry.defaultRate = ReadDouble();
    gState.Currencies.push_back(std::move(entry));
  }

  ReadText();
  const int skipped = ReadInt16();
  for (int i = 0; i < skipped; ++i)
    if (!File().SkipLine()) break;
}

// Every expense line holds its 24 fields and the empty item after the last
// separator.
constexpr long kItemsPerExpense = 25;

// A file shorter than its header says (a disk that filled, a copy that broke
// off) would be read as a report of fewer expenses and saved as if whole: it
// is refused like a file that cannot be read.
void CheckExpenseCount() {
  const double* total = std::get_if<double>(&gState.HeaderValues[ts::report::kTotalExpenses]);
  // Without a numeric total of at least 1 there is nothing to check; written as a negation, the
  // test also turns away a NaN.
  if (total == nullptr || !(*total >= 1)) return;
  // More than the file could hold in any case: it is short.
  const double items = std::min(*total, 1e12) * kItemsPerExpense;
  // Three expenses ask for 75 items. The cap of 1e12 keeps the product at 2.5e13 at most, which a
  // 64-bit size_t holds.
  if (!File().HasItems(static_cast<std::size_t>(items))) throw ScriptError(kPastEnd);
}

std::string UpperAscii(const std::string& s) { return plat::AsciiUpper(s); }

bool PassesExpenseType(const Expense& e) {
  const std::string option = UpperAscii(Trim(gState.UseExpenseType.value_or("BUSINESS-REIMBURSABLE")));
  const bool business = e.ExpenseType == "Business";
  if (option == "BUSINESS-ALL") return business;
  if (option == "BUSINESS-NONREIMBURSABLE") return business && e.CompanyPaid;
  // Everything that is not "Business" counts as personal here, not just "Personal" and
  // "Deductible".
  if (option == "PERSONAL-ALL") return !business;
  if (option == "PERSONAL-DEDUCTIBLE") return e.ExpenseType == "Deductible";
  if (option == "PERSONAL-NONDEDUCTIBLE") return e.ExpenseType == "Personal";
  if (option == "ALL") return true;
  return business && !e.CompanyPaid;  // "BUSINESS-REIMBURSABLE" and anything else
}

void ReportUnconvertibleAmount(const char* reason) {
  // ExpenseAmount may be called several times for one expense; the user is told once.
  if (gState.rateErrorReported == gState.expenseNumber) return;
  gState.rateErrorReported = gState.expenseNumber;
  const Expense& e = gState.expense;
  ShowScriptMessage("Expense " + std::to_string(gState.expenseNumber) + " (" + ShortDateText(e.ExpenseDate) + ", " +
                    RTrim(e.Category) + ", \"" + Trim(e.Description) + "\") " + reason +
                    "; its amount cannot be converted to the home currency and is counted as 0.");
}

// An expense without a date belongs to no day, week or month: it is left out
// of the workbook, and the user told which it was.
void ReportUndatedExpense() {
  const Expense& e = gState.expense;
  ShowScriptMessage("Expense " + std::to_string(gState.expenseNumber) + " (" + RTrim(e.Category) + ", \"" +
                    Trim(e.Description) + "\") has no date and is left out of the workbook.");
}

}  // namespace

std::string ReportFilePath() { return gState.BaseFolder + "Expense Reports\\" + gState.ReportFileName; }

void OpenReportFile() {
  const std::string path = ReportFilePath();
  try {
    // The handler covers a failed load as well as a header that cannot be read or a file that is
    // too short. ScriptEnd then stops the run without a second message box.
    ReadReportText(LoadFile(path));
  } catch (const ScriptError& e) {
    gState.reportFile.reset();
    plat::ShowMessageBox(nullptr, std::string(e.what()) + "\r\n" + path,
                         "Error opening Expense Report file: ", plat::MbIcon::Error);
    throw ScriptEnd{};
  }
}

void ReadReportText(std::string content) {
  gState.reportFile = std::make_shared<ItemReader>(std::move(content));
  ReadBeforeFirstExpense();
  CheckExpenseCount();
}

void CloseReportFile() { gState.reportFile.reset(); }

bool ReadExpense() {
  Expense& e = gState.expense;
  ++gState.expenseNumber;
  try {
    // 20 items are stored and 5 dropped, which makes the 25 of kItemsPerExpense; a field added or
    // removed here must keep the two in step.
    e.ExpenseDate = ReadDate(&e.Dated);
    e.Category = ReadText();
    e.Currency = ReadText();
    e.ExchangeRate = ReadDouble();
    e.Amount = ReadFixed4();
    e.Description = ReadText();
    e.HasReceipt = ReadFlag();
    e.Folder = ReadText();
    if (e.Folder == "None") e.Folder.clear();
    e.PaymentType = ReadText();
    e.CompanyPaid = ReadFlag();
    e.ExpenseType = ReadText();
    e.Selected = ReadFlag();
    e.DetailLocation = ReadText();
    e.DetailName = ReadText();
    e.DetailDescription = ReadText();
    e.Miles = ReadDouble();
    e.RatePerMile = ReadDouble();
    e.OdometerStart = ReadDouble();
    e.OdometerEnd = ReadDouble();
    e.TrailingText = ReadText();
    for (int i = 0; i < 5; ++i) NextItem();
  } catch (const ScriptError&) {
    gState.ReadFailed = true;
    return false;
  }
  if (e.Category == "Mileage") {
    if (gState.FormatVersion == 1) {
      // A version 1 mileage amount is scaled up by ten: 12345, or 1.2345, becomes 123450, or
      // 12.345. A product outside 64 bits counts as a failed read.
      if (__builtin_mul_overflow(e.Amount, 10, &e.Amount)) {
        gState.ReadFailed = true;
        return false;
      }
    } else if (gState.FormatVersion == 2) {
      // Version 2 holds distances in tenths: 125 stands for 12.5 miles.
      e.Miles /= 10;
      e.OdometerStart /= 10;
      e.OdometerEnd /= 10;
    }
  }
  return true;
}

// The callback first runs once, when the first selected expense is already in gState.expense and
// before each sees it. With nothing selected neither runs and the result is false.
bool ForEachSelectedExpense(const std::function<void()>& each, const std::function<void()>& first) {
  if (!ReadNextSelectedExpense()) return false;
  if (first) first();
  do {
    each();
  } while (ReadNextSelectedExpense() && !gState.ReadFailed);
  return true;
}

bool ReadNextSelectedExpense() {
  for (;;) {
    if (!ReadExpense()) return false;
    const Expense& e = gState.expense;
    bool passes = gState.UseExpenses != "SELECTED" || e.Selected;
    if (passes) passes = PassesExpenseType(e);
    if (passes && !e.Dated) {
      ReportUndatedExpense();
      passes = false;
    }
    if (passes) return true;
    // Asked only after an expense is passed over. The search then ends without setting ReadFailed,
    // which is how RunReportScript tells a report with nothing selected from a failed read.
    if (File().AtEnd()) return false;
  }
}

double ExpenseAmount() {
  const Expense& e = gState.expense;
  // Foreign amounts are returned as read, without conversion or rounding.
  if (gState.UseWhichCurrency.value_or("HOME") != "HOME") return e.AmountValue();
  if (e.ExchangeRate == 0) {
    ReportUnconvertibleAmount("has an exchange rate of 0");
    return 0;
  }
  // The rate is foreign units per home unit: 100 at a rate of 1.25 gives 80. A quotient too large
  // for the fixed type gives no result, and the expense counts as 0.
  const auto q = RoundToFixed4(e.AmountValue() / e.ExchangeRate);
  if (!q) {
    ReportUnconvertibleAmount("has an exchange rate too small for its amount");
    return 0;
  }
  return RoundCentsHalfUp(*q);
}

bool IsEntertainmentDetail() {
  const Expense& e = gState.expense;
  const std::string category = RTrim(e.Category);
  // A meal counts only when at least one of its detail texts is not blank; "Entertainment" counts
  // without them.
  if (category == "Breakfast" || category == "Lunch" || category == "Dinner")
    return !(Trim(e.DetailLocation).empty() && Trim(e.DetailName).empty() && Trim(e.DetailDescription).empty());
  return category == "Entertainment";
}

// 31 December 1999 starts with 12 when the month comes first and with 31 when the day does.
bool IsMonthFirstDateOrder() { return ShortDateText({1999, 12, 31}).starts_with('1'); }

std::string AppendWithComma(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  std::string r = a ? Trim(*a) : std::string{};
  if (b) {
    const std::string trimmed = Trim(*b);
    if (!r.empty() && !trimmed.empty())
      r += ", " + trimmed;
    else if (!trimmed.empty())
      r = trimmed;
  }
  return r;
}

// Also trims b for the caller. The explicit optional picks the overload above; passing b itself
// would call this one again.
std::string AppendWithComma(const std::optional<std::string>& a, std::string& b) {
  b = Trim(b);
  return AppendWithComma(a, std::optional<std::string>(b));
}

std::string CurrencyLabel(const std::string& name) {
  // With prefix "$" and no suffix the joining space is trimmed off, leaving "$"; an unknown name
  // gives an empty text.
  for (const auto& c : gState.Currencies)
    if (c.name == name) return Trim(c.prefix + " " + c.suffix);
  return {};
}

std::string& StripExtension(std::string& s) {
  const auto dot = s.find('.');
  if (dot != std::string::npos) s.erase(dot);
  return s;
}

namespace {
std::tm AsTm(const ScriptDate& d) {
  std::tm tm{};
  // The tm structure counts years from 1900, months from 0 and weekdays from Sunday as 0: 5 March
  // 2024 becomes 124, 2, 5 and weekday 2.
  tm.tm_year = d.year - 1900;
  tm.tm_mon = d.month - 1;
  tm.tm_mday = d.day;
  tm.tm_wday = Weekday(d) - 1;
  tm.tm_isdst = -1;
  return tm;
}
}  // namespace

std::tm DateAsTm(const ScriptDate& d) { return AsTm(d); }

std::string DateText(const ScriptDate& d, std::string_view picture) {
  return plat::FormatDatePicture(AsTm(d), picture, Regional());
}

std::string ShortDateText(const ScriptDate& d) { return plat::FormatShortDate(AsTm(d), Regional()); }
std::string LongDateText(const ScriptDate& d) { return plat::FormatLongDate(AsTm(d), Regional()); }

}  // namespace script

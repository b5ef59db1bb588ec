/*
 * Splits the selected expenses into weeks and names a sheet for each, with helpers for week
 * arithmetic, listing exchange rates and adding up amounts. Weekdays run from 1 for Sunday to 7,
 * and firstDay is such a number. PlaceExpensesByWeek drives the callbacks as the week number
 * changes from one expense to the next, so expenses out of date order can start the same week
 * twice; WeekSheetNamer then gives the later sheet a sequence number.
 */
#include "platform/text.h"
#include "scripts/common/weekly.h"

#include <algorithm>
#include <stdexcept>

#include "scripts/common/item_reader.h"
#include "scripts/common/report_reader.h"
#include "scripts/common/workbook.h"

namespace script {

namespace {

// The % operator keeps the sign, so -1 would stay -1; adding 7 makes it 6.
int Mod7(long n) { return static_cast<int>(((n % 7) + 7) % 7); }

}  // namespace

// ---- week arithmetic

ScriptDate AddDays(const ScriptDate& d, long days) { return SerialToDate(DateToSerial(d) + days); }

// With Monday, 2, as the first day, Sunday is position 7: Mod7(1 - 2) + 1.
int DayPosition(const ScriptDate& d, int firstDay) { return Mod7(Weekday(d) - firstDay) + 1; }

int WeekNumber(const ScriptDate& d, int firstDay) {
  const ScriptDate newYear{d.year, 1, 1};
  const int lead = Mod7(Weekday(newYear) - firstDay);  // days of the first week before 1 January
  // 1 January 2023 was a Sunday. With weeks from Monday lead is 6, so that day alone makes up week
  // 1, and 2 January gives (1 + 6) / 7 + 1 = 2.
  return static_cast<int>((DateToSerial(d) - DateToSerial(newYear) + lead) / 7) + 1;
}

ScriptDate WeekEndingDate(const ScriptDate& d, int firstDay) { return AddDays(d, 7 - DayPosition(d, firstDay)); }

// Undoes DayPosition: with firstDay 2, position 7 gives 1, Sunday.
int DayOfPosition(int position, int firstDay) { return Mod7(firstDay + position - 2) + 1; }

const char* DayCaption(int day) {
  static const char* const kCaptions[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
  if (day < 1 || day > 7) throw std::out_of_range("day number");
  return kCaptions[day - 1];
}

int FirstDayOfWeek() { return gState.FirstDayOfWeek.value_or(2); }

// ---- week sheets

std::string WeekSheetName(int week, int seq, int year) {
  std::string name = "Week " + std::to_string(week);
  if (seq > 1) name += " -  " + std::to_string(seq);
  return name + ", " + std::to_string(year);
}

std::string WeekSheetNamer::Next(int week, int year, const std::function<bool(const std::string&)>& taken) {
  sheetSeq_ = week == sheetWeekNo_ ? sheetSeq_ + 1 : 1;
  sheetWeekNo_ = week;
  std::string name = WeekSheetName(week, sheetSeq_, year);
  while (taken(name)) name = WeekSheetName(week, ++sheetSeq_, year);
  return name;
}

excel::Worksheet StartWeekSheet(WeekSheetNamer& namer, const ScriptDate& d, int firstDay) {
  // Named before the copy is made: a copy waiting without a name would have
  // to be made at once for the workbook to say which names are taken, one
  // sheet at a time, each costing the office more than the one before.
  const excel::Workbook book = ReportWorkbook();
  const auto taken = [&](const std::string& name) {
    try {
      // Only the lookup matters: an error means the name is free.
      book.Worksheets(name);
      return true;
    } catch (const excel::ExcelError&) {
      return false;
    }
  };
  const std::string name = namer.Next(WeekNumber(d, firstDay), d.year, taken);
  excel::Worksheet sheet = CopyTemplateSheet();
  sheet.SetName(name);
  return sheet;
}

// ---- exchange rates

std::string FirstCurrencyName() { return gState.Currencies.empty() ? "" : Trim(gState.Currencies.front().name); }

bool IsOtherCategory(const std::string& category) {
  static const char* const kOwnPlace[] = {"Mileage",       "Taxi",      "Parking", "Rental",   "Fares",
                                          "Lodging",       "Breakfast", "Lunch",   "Dinner",   "Phone",
                                          "Entertainment", "Fuel",      "Snack",   "Supplies", "Tips"};
  const std::string name = RTrim(category);
  if (name == "Miscellaneous") return true;
  for (const char* own : kOwnPlace)
    if (name == own) return false;
  return true;
}

bool SameCurrency(const std::string& a, const std::string& b) { return plat::EqualAsciiNoCase(a, b); }

// A currency is listed again when its rate differs, but the first currency never is.
bool ForeignRateList::TakeNewPair(const std::string& currency, double rate) {
  if (SameCurrency(currency, firstCurrency_)) return false;
  for (const auto& [name, listed] : pairs_)
    if (SameCurrency(name, currency) && listed == rate) return false;
  pairs_.emplace_back(currency, rate);
  return true;
}

// ---- detail lists

// ---- day sums

void WeekSum::Add(double amount) {
  if (kind_ == Kind::Double) {
    double_ += amount;
    return;
  }
  // Added as whole ten-thousandths: 0.1 is 1000, and ten of them give exactly 1. On overflow the
  // sum so far is kept.
  const auto fixed = RoundToFixed4(amount);
  std::int64_t sum = 0;
  if (!fixed || __builtin_add_overflow(fixed4_, *fixed, &sum)) throw ScriptError("Overflow");
  fixed4_ = sum;
}

double WeekSum::Value() const { return kind_ == Kind::Double ? double_ : static_cast<double>(fixed4_) / 10000.0; }

// ---- the week loop

void PlaceExpensesByWeek(int firstDay, const WeekCallbacks& callbacks) {
  // WeekNumber starts at 1, so 0 marks that no week is open.
  int runningWeek = 0;
  const bool any = ForEachSelectedExpense([&] {
    const ScriptDate d = gState.expense.ExpenseDate;
    const int week = WeekNumber(d, firstDay);
    if (week != runningWeek) {
      if (runningWeek != 0) callbacks.finishWeek();
      callbacks.startWeek(d);
      runningWeek = week;
    }
    callbacks.placeExpense();
  });
  // A week is closed when the next one starts, so the last one is closed here.
  if (any) callbacks.finishWeek();
  CloseReportFile();
}

}  // namespace script

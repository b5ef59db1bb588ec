// What the weekly report scripts share: the week arithmetic, the week sheets
// and their names, the list of exchange rates already shown, detail lists
// that continue on a further sheet, day sums, and the loop that hands the
// selected expenses over week by week.
//
// Week arithmetic (days numbered 1 Sunday ... 7 Saturday, `firstDay` being
// FirstDayOfWeek):
//   DayPosition(d, first)    1 for the first day of d's week ... 7 for the last
//   WeekNumber(d, first)     1 for the week holding 1 January of d's year,
//                            up to 54; the year is not part of it
//   WeekEndingDate(d, first) the last day of d's week (d when its position is 7)
//   DayOfPosition(p, first)  the day number shown in column p of a week
//
// Week sheets: WeekSheetNamer keeps SheetWeekNo and SheetSeq and gives
// "Week 12, 1999" for the first sheet of a week and "Week 12 -  2, 1999"
// (two blanks after the hyphen) for the next. A name the workbook already
// holds (a week that recurs when expenses are out of date order) takes the
// next free sequence number instead. StartWeekSheet copies the template in
// front of the active sheet and names the copy.
//
// ForeignRateList: the (currency, rate) pairs listed so far in the run.
// TakeNewPair(currency, rate) is true, and records the pair, when the
// currency is not FirstCurrency and the pair has not been listed; currency
// names compare without regard to case, rates exactly.
//
// DetailList: a list of rows made of parts (rows 41 to 45, then 92 to 108);
// NextRow(overflow) gives the next row and calls `overflow` first when the
// list is full (the overflow starts a new sheet, which clears the list).
//
// WeekSum: a day's sum of one group, either in 4-place fixed point (each
// amount rounded to 4 places first) or in double precision.
//
// PlaceExpensesByWeek: reads the selected expenses; a new week starts when
// the week number of an expense differs from the previous one's (only
// then); finishWeek closes the previous week before startWeek opens the next
// one, and after the last expense; the report file is closed at the end. No
// selected expense: no callback runs.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "excel/excel.h"
#include "scripts/common/row_parts.h"
#include "scripts/common/script_state.h"

namespace script {

// ---- week arithmetic

ScriptDate AddDays(const ScriptDate& d, long days);
int DayPosition(const ScriptDate& d, int firstDay);
int WeekNumber(const ScriptDate& d, int firstDay);
ScriptDate WeekEndingDate(const ScriptDate& d, int firstDay);
int DayOfPosition(int position, int firstDay);
// "SUN" ... "SAT" for day numbers 1 to 7.
const char* DayCaption(int day);
// FirstDayOfWeek of the options (2, Monday, before they are read).
int FirstDayOfWeek();

// ---- week sheets

// "Week 12, 1999" when seq is 1, else "Week 12 -  2, 1999".
std::string WeekSheetName(int week, int seq, int year);

class WeekSheetNamer {
 public:
  // The name of a new sheet for `week` of `year`: the next sequence number
  // when the sheet made last had the same week number, else sequence 1;
  // names for which `taken` is true are passed over.
  std::string Next(int week, int year, const std::function<bool(const std::string&)>& taken);
  int SheetWeekNo() const { return sheetWeekNo_; }
  int SheetSeq() const { return sheetSeq_; }

 private:
  int sheetWeekNo_ = 0;
  int sheetSeq_ = 0;
};

// Copies the template in front of the active sheet and names the copy after
// d's week; the copy is the active sheet and is returned.
excel::Worksheet StartWeekSheet(WeekSheetNamer& namer, const ScriptDate& d, int firstDay);

// ---- categories

// An expense for the weekly forms' other-category list: "Miscellaneous",
// or a category (trailing blanks removed, compared with regard to case)
// without a row or list of its own.
bool IsOtherCategory(const std::string& category);

// ---- exchange rates

// The name of the report's first currency, blanks removed; "" when none.
std::string FirstCurrencyName();
bool SameCurrency(const std::string& a, const std::string& b);

class ForeignRateList {
 public:
  ForeignRateList() = default;
  explicit ForeignRateList(std::string firstCurrency) : firstCurrency_(std::move(firstCurrency)) {}
  bool TakeNewPair(const std::string& currency, double rate);
  std::size_t size() const { return pairs_.size(); }

 private:
  std::string firstCurrency_;
  std::vector<std::pair<std::string, double>> pairs_;
};

// ---- detail lists: DetailList (row_parts.h)

// ---- day sums

class WeekSum {
 public:
  enum class Kind { Fixed4, Double };
  WeekSum() = default;  // fixed point
  explicit WeekSum(Kind kind) : kind_(kind) {}
  // Fixed4: the amount rounded to 4 places (ties to even), then added;
  // a sum beyond the fixed-point range throws ScriptError("Overflow").
  void Add(double amount);
  double Value() const;
  bool IsZero() const { return Value() == 0; }

 private:
  Kind kind_ = Kind::Fixed4;
  std::int64_t fixed4_ = 0;
  double double_ = 0;
};

// ---- the week loop

struct WeekCallbacks {
  std::function<void(const ScriptDate&)> startWeek;  // a new week's first expense date
  std::function<void()> finishWeek;                  // closes the week begun last
  std::function<void()> placeExpense;                // the expense read last
};

void PlaceExpensesByWeek(int firstDay, const WeekCallbacks& callbacks);

}  // namespace script

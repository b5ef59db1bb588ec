// The Septora weekly report: one sheet per calendar week that holds
// expenses, each a copy of the template sheet. A sheet carries the report
// header, a grid of day sums (one row per category group, one column per day
// of the week, the first column being FirstDayOfWeek), the meals and
// entertainment list, the list of other expenses, the exchange rates used
// and the week-ending date (the sheet's own name "WeekEnding"). A list that
// runs full continues on a further sheet of the same week, "Week 12 -  2,
// 1999".
#pragma once

#include <string>

#include "scripts/common/run_script.h"
#include "scripts/common/weekly.h"

namespace septora {

// Sheet layout, 1-based rows and columns.
inline constexpr int kCaptionRow = 11;
inline constexpr int kFirstDayColumn = 6;  // F; the week runs to L
inline constexpr int kGroupCount = 14;

// The grid's category groups in row order.
enum class Group {
  MileageDistance,
  MileageAmount,
  Fares,
  Rental,
  FuelParkingTaxi,
  Tips,
  Lodging,
  Phone,
  Breakfast,
  Lunch,
  Dinner,
  Entertainment,
  Supplies,
  Miscellaneous
};

// The grid row of a group: 13 to 29, rows 19, 22 and 27 left to the form.
int GroupRow(Group g);
// The group of a category other than "Mileage" (blanks removed at both
// ends, compared with regard to case); Miscellaneous for every other name.
Group CategoryGroup(const std::string& category);
// Sums of the lunch group and the fuel, parking and taxi group are doubles,
// like the distance; the other money groups add 4-place fixed point.
bool SumsAsDouble(Group g);

// "Miscellaneous", or a category without a group row or list of its own.
using script::IsOtherCategory;

const script::ScriptInfo& Info();

// The script's own work: reads the selected expenses and fills the weeks.
void BuildWeeklyReport();

}  // namespace septora

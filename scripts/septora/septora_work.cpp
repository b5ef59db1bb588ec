/*
 * Fills week sheets from the selected expenses, with the run's state in s and the expense at hand
 * in gState.expense. BuildWeeklyReport hands StartSheet, FinishSheet and PlaceExpense to the
 * common week loop. List rows go to the sheet at once, while day sums gather in memory and reach
 * the grid only when FinishSheet closes the sheet. A sheet must have been started before an
 * expense is placed, and finished before the next start clears its sums.
 */
#include "septora_work.h"

#include <array>
#include <optional>
#include <vector>

#include "scripts/common/report_reader.h"
#include "scripts/common/weekly.h"
#include "scripts/common/workbook.h"

namespace septora {

using namespace script;

namespace {

using DaySums = std::array<WeekSum, 7>;

// What the script keeps while it fills the weeks; fresh for every run.
struct SeptoraState {
  std::optional<excel::Worksheet> currentSheet;
  std::optional<excel::Worksheet> closedSheet;  // closed by a full list, until the next close
  ScriptDate currentDate;
  int firstDay = 2;
  WeekSheetNamer namer;
  ForeignRateList foreignRates;
  // Each pair is a first row and a number of rows. Meals fill rows 41 to 45, then 92 to 108, so 22
  // fit and the 23rd calls Overflow.
  DetailList entertainment{{41, 5}, {92, 17}};
  DetailList other{{34, 4}, {61, 26}};
  DetailList rates{{61, 25}};
  std::array<DaySums, kGroupCount> totals;
};

SeptoraState s;

// Besides zeroing the sums, this gives each group its kind of arithmetic, double or 4-place fixed
// point.
void ClearTotals() {
  for (int g = 0; g < kGroupCount; ++g)
    s.totals[g].fill(WeekSum(SumsAsDouble(static_cast<Group>(g)) ? WeekSum::Kind::Double : WeekSum::Kind::Fixed4));
}

void SetCell(long row, long column, const excel::Variant& v) { s.currentSheet->Rows(row).Columns(column).SetValue(v); }

// The seven day captions in one block: the first column is FirstDayOfWeek.
void WriteDayCaptions(long row, long firstColumn) {
  std::vector<excel::Variant> captions;
  for (int p = 1; p <= 7; ++p) captions.emplace_back(DayCaption(DayOfPosition(p, s.firstDay)));
  // The application's Range and Cells mean the active sheet, so the new week sheet must be active
  // here.
  excel::Application& app = ExcelApp();
  app.Range(app.Cells(row, firstColumn), app.Cells(row, firstColumn + 6)).SetValues({captions});
}

// The lists and sums start afresh with each sheet; namer and foreignRates are not reset here and
// carry on through the run.
void StartSheet(const ScriptDate& d) {
  StartWeekSheet(s.namer, d, s.firstDay);
  s.currentSheet = ExcelApp().ActiveSheet();
  WriteDayCaptions(kCaptionRow, kFirstDayColumn);
  WriteHeaderFields(*s.currentSheet);
  s.entertainment.Clear();
  s.other.Clear();
  s.rates.Clear();
  ClearTotals();
}

// Each day's column, group by group; a zero sum leaves the form's cell.
void WriteDayTotals() {
  // Position p is stored at index p - 1 and written as many columns right of F: in a week from
  // Monday, Thursday is position 4 and lands in column I.
  for (int p = 1; p <= 7; ++p)
    for (int g = 0; g < kGroupCount; ++g)
      PutRowValue(Value(s.totals[g][p - 1].Value()), static_cast<std::int16_t>(GroupRow(static_cast<Group>(g))),
                  kFirstDayColumn, static_cast<std::int16_t>(p - 1));
}

void WriteWeekEnding(const excel::Worksheet& sheet, const ScriptDate& e) {
  sheet.Range("WeekEnding").SetValue(excel::Variant::Date(static_cast<double>(DateToSerial(e))));
}

// The week comes from the last date placed, so this must run before currentDate moves to another
// week. With Monday first, 31 December 1998 and 2 January 1999 both give 3 January.
void FinishSheet() {
  const ScriptDate e = WeekEndingDate(s.currentDate, s.firstDay);
  WriteDayTotals();
  WriteWeekEnding(ExcelApp().ActiveSheet(), e);
  if (s.closedSheet) {
    WriteWeekEnding(*s.closedSheet, e);
    s.closedSheet.reset();
  }
}

// A full list closes the sheet with what it holds and starts the next sheet
// of the same week.
void Overflow() {
  // The order matters: FinishSheet writes the sums that StartSheet clears, and empties closedSheet
  // before the sheet just filled is stored there.
  FinishSheet();
  s.closedSheet = s.currentSheet;
  StartSheet(s.currentDate);
}

excel::Variant DateTextOf(const Expense& e) { return excel::Variant(ShortDateText(e.ExpenseDate)); }

void WriteEntertainmentRow(long row, double amount) {
  const Expense& e = gState.expense;
  SetCell(row, 2, CellText(e.TrailingText));
  SetCell(row, 3, CellText(AppendWithComma(e.Category, std::optional<std::string>(e.Description))));
  SetCell(row, 5, CellText(Trim(e.DetailLocation)));
  SetCell(row, 7, CellText(AppendWithComma(e.DetailName, std::optional<std::string>(e.Folder))));
  SetCell(row, 10, CellText(RTrim(e.DetailDescription)));
  SetCell(row, 12, excel::Variant(amount));
  SetCell(row, 13, DateTextOf(e));
}

void WriteOtherRow(long row, double amount) {
  const Expense& e = gState.expense;
  SetCell(row, 2, CellText(e.TrailingText));
  SetCell(row, 3, CellText(AppendWithComma(e.Category, std::optional<std::string>(e.Description))));
  SetCell(row, 6, excel::Variant(amount));
  SetCell(row, 7, DateTextOf(e));
}

void WriteRateRow(long row) {
  const Expense& e = gState.expense;
  SetCell(row, 9, DateTextOf(e));
  SetCell(row, 10, CellText(e.Currency));
  SetCell(row, 12, CellText(CurrencyLabel(e.Currency)));
  SetCell(row, 13, excel::Variant(e.ExchangeRate));
}

void AddToDayTotals(double amount) {
  const Expense& e = gState.expense;
  DaySums* sums;
  // Mileage feeds two rows: 100 miles costing 31 add 100 to row 13 and 31 to row 14. The test
  // regards case, so "mileage" goes to Miscellaneous.
  if (Trim(e.Category) == "Mileage") {
    s.totals[static_cast<int>(Group::MileageDistance)][DayPosition(s.currentDate, s.firstDay) - 1].Add(e.Miles);
    sums = &s.totals[static_cast<int>(Group::MileageAmount)];
  } else {
    sums = &s.totals[static_cast<int>(CategoryGroup(e.Category))];
  }
  (*sums)[DayPosition(s.currentDate, s.firstDay) - 1].Add(amount);
}

// currentDate is set first because Overflow and the day position read it. NextRow may change the
// sheet before the row is written, and the sums come last, so the 23rd meal of a week is both
// listed and summed on the new sheet.
void PlaceExpense() {
  const Expense& e = gState.expense;
  s.currentDate = e.ExpenseDate;
  const double amount = ExpenseAmount();
  if (IsEntertainmentDetail()) WriteEntertainmentRow(s.entertainment.NextRow(Overflow), amount);
  if (IsOtherCategory(e.Category)) WriteOtherRow(s.other.NextRow(Overflow), amount);
  if (s.foreignRates.TakeNewPair(e.Currency, e.ExchangeRate)) WriteRateRow(s.rates.NextRow(Overflow));
  AddToDayTotals(amount);
}

}  // namespace

// The rows stand in the order of the Group enumerators, which index them; a change to one needs
// the same change to the other.
int GroupRow(Group g) {
  static constexpr int kRows[kGroupCount] = {13, 14, 15, 16, 17, 18, 20, 21, 23, 24, 25, 26, 28, 29};
  return kRows[static_cast<int>(g)];
}

Group CategoryGroup(const std::string& category) {
  struct Entry {
    const char* name;
    Group group;
  };
  static const Entry kGroups[] = {{"Fares", Group::Fares},          {"Rental", Group::Rental},
                                  {"Fuel", Group::FuelParkingTaxi}, {"Parking", Group::FuelParkingTaxi},
                                  {"Taxi", Group::FuelParkingTaxi}, {"Tips", Group::Tips},
                                  {"Lodging", Group::Lodging},      {"Phone", Group::Phone},
                                  {"Breakfast", Group::Breakfast},  {"Lunch", Group::Lunch},
                                  {"Dinner", Group::Dinner},        {"Entertainment", Group::Entertainment},
                                  {"Supplies", Group::Supplies}};
  const std::string name = Trim(category);
  for (const Entry& e : kGroups)
    if (name == e.name) return e.group;
  return Group::Miscellaneous;  // "Miscellaneous", "Snack" and every other name
}

bool SumsAsDouble(Group g) { return g == Group::MileageDistance || g == Group::Lunch || g == Group::FuelParkingTaxi; }

const ScriptInfo& Info() {
  static const ScriptInfo info{"Septora", "Tallystrand Septora Weekly Report", "Septora.dat", "Septora.xlt",
                               DateCellForm::ByNumberFormat};
  return info;
}

void BuildWeeklyReport() {
  // This comes before anything is stored in s, so that the run starts from fresh state.
  const StateForTheRun<SeptoraState> run(s);
  s.firstDay = FirstDayOfWeek();

  OpenReportFile();
  s.foreignRates = ForeignRateList(FirstCurrencyName());
  PlaceExpensesByWeek(s.firstDay, {StartSheet, FinishSheet, PlaceExpense});
  HideTemplateSheet();
}

}  // namespace septora

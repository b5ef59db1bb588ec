#include "heptora_work.h"

#include <optional>
#include <string>

#include "heptora_layout.h"
#include "scripts/common/report_reader.h"
#include "scripts/common/weekly.h"
#include "scripts/common/workbook.h"

namespace heptora {

using namespace script;

namespace {

// What the script keeps while it fills the week sheets; fresh for every run.
struct HeptoraState {
  std::optional<excel::Worksheet> currentSheet;  // always the active sheet
  // Set by PlaceExpense; finishing or continuing a sheet takes its week from here.
  ScriptDate currentDate;
  bool monthFirst = true;
  int firstDay = 2;
  // Not cleared by StartSheet, so a pair listed on one sheet is not repeated on later ones.
  ForeignRateList foreignRates;
  WeekSheetNamer namer;
  // Each pair is a first row and a row count: 38 to 40, then 61 to 83, so the 27th entry
  // overflows.
  DetailList otherRows{{38, 3}, {61, 23}};
  DetailList entertainmentRows{{44, 4}, {88, 28}};
  DetailList rateRows{{50, 25}};
  DetailList mileageRows{{5, 31}};
  DayTotals totals;
};

HeptoraState h;

// Needs a started sheet, as the optional is dereferenced unchecked.
void SetCell(long row, long column, const excel::Variant& value) {
  h.currentSheet->Rows(row).Columns(column).SetValue(value);
}

void SetDateCell(long row, long column, const ScriptDate& d) { SetCell(row, column, excel::Variant(ShortDateText(d))); }

void StartSheet(const ScriptDate& d) {
  h.currentSheet = StartWeekSheet(h.namer, d, h.firstDay);
  WriteHeaderFields(*h.currentSheet);
  h.otherRows.Clear();
  h.entertainmentRows.Clear();
  h.rateRows.Clear();
  h.mileageRows.Clear();
  h.totals.Clear();
}

// The dates of the week ending on `weekEnding` in row 4, then every non-zero
// day total into its cell; a zero total leaves the form's cell as it is.
void WriteWeekGrid(const ScriptDate& weekEnding) {
  excel::Block dates(1);
  // Counts back from the last day: a week ending on 7 March gives 1 March in D and 7 March in J.
  for (int i = 0; i < kDaysPerWeek; ++i)
    dates[0].push_back(ToVariant(Value(AddDays(weekEnding, i - (kDaysPerWeek - 1)))));
  excel::Range first = h.currentSheet->Cells(kDateRow, kFirstDayColumn);
  excel::Range dateRow = ExcelApp().Range(first, h.currentSheet->Cells(kDateRow, kFirstDayColumn + kDaysPerWeek - 1));
  first.SetValues(dates);
  dateRow.SetNumberFormat(h.monthFirst ? "ddd m/d" : "ddd d/m");

  for (long row = kFirstGroupRow; row <= kLastGroupRow; ++row) {
    if (row == kUnusedGroupRow) continue;
    for (int position = 1; position <= kDaysPerWeek; ++position) {
      const WeekSum& sum = h.totals.Sum(row, position);
      if (!sum.IsZero()) SetCell(row, kFirstDayColumn + position - 1, excel::Variant(sum.Value()));
    }
  }
}

void FinishSheet() { WriteWeekGrid(WeekEndingDate(h.currentDate, h.firstDay)); }

// A full list closes the sheet with what it holds so far and goes on on a
// new sheet of the same week.
void Overflow() {
  // Must come first: StartSheet replaces the current sheet and clears the totals that are written
  // here.
  FinishSheet();
  StartSheet(h.currentDate);
}

// Whether entry rows of `list` include `row`.
bool Holds(const DetailList& list, long row) {
  for (int n = 1; n <= list.Used(); ++n)
    if (list.RowOf(n) == row) return true;
  return false;
}

// The other expenses continued and the exchange rates share rows 61 to 74
// of the form, both writing column A there. Each row belongs to the list
// that reaches it first; the other list is then full on this sheet and goes
// on on the week's next sheet, so that no entry replaces another.
long NextSharedRow(DetailList& list, const DetailList& sharer) {
  if (!list.Full() && Holds(sharer, list.RowOf(list.Used() + 1))) Overflow();
  return list.NextRow(Overflow);
}

void PlaceExpense() {
  Expense& e = gState.expense;
  h.currentDate = e.ExpenseDate;
  const double amount = ExpenseAmount();

  if (IsOtherCategory(e.Category)) {
    const long row = NextSharedRow(h.otherRows, h.rateRows);
    SetCell(row, col::A, CellText(AppendWithComma(e.Category, std::optional<std::string>(e.Description))));
    SetCell(row, col::E, excel::Variant(amount));
    SetDateCell(row, col::F, e.ExpenseDate);
  }
  if (IsEntertainmentDetail()) {
    const long row = h.entertainmentRows.NextRow(Overflow);
    SetCell(row, col::A, CellText(AppendWithComma(e.Description, std::optional<std::string>(e.DetailLocation))));
    SetCell(row, col::D, CellText(Trim(e.DetailName)));
    SetCell(row, col::G, CellText(Trim(e.DetailDescription)));
    SetCell(row, col::J, excel::Variant(amount));
    SetDateCell(row, col::K, e.ExpenseDate);
  }
  if (h.foreignRates.TakeNewPair(e.Currency, e.ExchangeRate)) {
    const long row = NextSharedRow(h.rateRows, h.otherRows);
    SetCell(row, col::A, CellText(e.Currency));
    SetCell(row, col::C, excel::Variant(e.ExchangeRate));
  }
  if (IsMileageLogCategory(e.Category)) {
    const long row = h.mileageRows.NextRow(Overflow);
    SetDateCell(row, col::M, e.ExpenseDate);
    SetCell(row, col::N, excel::Variant(e.OdometerStart));
    SetCell(row, col::O, excel::Variant(e.OdometerEnd));
    SetCell(row, col::P, excel::Variant(e.Miles));
    SetCell(row, col::Q, CellText(AppendWithComma(e.DetailLocation, std::optional<std::string>(e.Description))));
    SetCell(row, col::T, excel::Variant(e.RatePerMile));
    SetCell(row, col::U, excel::Variant(amount));
  }

  const int position = DayPosition(h.currentDate, h.firstDay);
  const long row = AmountRow(e.Category, e.CompanyPaid);
  if (row == kMileageAmountRow) h.totals.Add(kDistanceRow, position, e.Miles);
  h.totals.Add(row, position, amount);
}

}  // namespace

const ScriptInfo& Info() {
  static const ScriptInfo info{"Heptora", "Tallystrand Heptora Weekly Report", "Heptora.dat", "Heptora.xlt",
                               DateCellForm::ByNumberFormat};
  return info;
}

void FillWorkbook() {
  const StateForTheRun<HeptoraState> run(h);
  h.monthFirst = IsMonthFirstDateOrder();
  h.firstDay = FirstDayOfWeek();

  OpenReportFile();
  h.foreignRates = ForeignRateList(FirstCurrencyName());
  PlaceExpensesByWeek(h.firstDay, {StartSheet, FinishSheet, PlaceExpense});
  HideTemplateSheet();
}

}  // namespace heptora

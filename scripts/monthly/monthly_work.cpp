#include "monthly_work.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "scripts/common/report_reader.h"
#include "scripts/common/row_parts.h"
#include "scripts/common/workbook.h"

namespace monthly {

using namespace script;

namespace {

// What the script keeps while it fills the pages; fresh for every run.
struct MonthlyState {
  ScriptDate currentDay;  // the day whose totals are being gathered
  DayTotals employee{};   // paid by the employee
  DayTotals company{};    // paid by the company
  int pageYear = 0, pageMonth = 0;
  std::optional<excel::Worksheet> page;  // unset until the first page exists
  int pageCounter = 0;
  // The current page's lists: its day rows paid by the employee and by the
  // company, the entertainment and other-expense details, the travel list.
  DetailList employeeRows{{kEmployeeFirstRow, kEmployeeRows}}, companyRows{{kCompanyFirstRow, kCompanyRows}},
      entertainmentRows{{kEntertainmentFirstRow, kEntertainmentRows}}, otherRows{{kOtherFirstRow, kOtherRows}},
      travelRows = DetailList::From(kTravelFirstRow);
  // The first and last day of the expenses on the current page: its own
  // From and Through dates.
  std::optional<ScriptDate> pageFirstDay, pageLastDay;
  std::set<std::string> pageNames;  // every page made so far
  // Pages with a travel list, and the list's last row: each prints its
  // list after the form, on paper of its own.
  std::vector<std::pair<excel::Worksheet, long>> travelLists;
  std::string formPrintArea;  // the template's
  bool monthFirst = true;
};

MonthlyState m;

bool HasEntry(const DayTotals& totals) {
  return std::any_of(totals.begin(), totals.end(), [](double v) { return v != 0; });
}

bool SameMonth(const ScriptDate& d, int year, int month) { return d.year == year && d.month == month; }

// A date cell of a listing or day row: the system's day order decides the
// number format, the short date text the value.
void WriteFormattedDate(long row, long column, const ScriptDate& day) {
  excel::Range cell = ExcelApp().Cells(row, column);
  cell.SetNumberFormat(m.monthFirst ? "m/d/yy" : "d/m/yy");
  cell.SetValue(excel::Variant(ShortDateText(day)));
}

void SetRowValue(long row, long column, const std::string& text) {
  m.page->Rows(row).Columns(column).SetValue(CellText(text));
}

void SetRowValue(long row, long column, double number) {
  m.page->Rows(row).Columns(column).SetValue(excel::Variant(number));
}

// A day of an expense listed or finished on the current page.
void NoteDay(const ScriptDate& day) {
  const long serial = DateToSerial(day);
  if (!m.pageFirstDay || serial < DateToSerial(*m.pageFirstDay)) m.pageFirstDay = day;
  if (!m.pageLastDay || serial > DateToSerial(*m.pageLastDay)) m.pageLastDay = day;
}

// A page closes with its own dates: From its first expense's day, Through
// the last day listed or finished on it. A page closed before any day row
// (a listing ran full on the first expense of a month) so names the days of
// its listed expenses, never a day of the page before.
void ClosePageDates() {
  if (!m.page || !m.pageLastDay) return;
  WriteCell(gState.HeaderCells[kSlotEarliestDate], Value(*m.pageFirstDay), *m.page);
  WriteLatestDate(*m.pageLastDay, m.page);
}

void StartDay() {
  m.currentDay = gState.expense.ExpenseDate;
  m.employee.fill(0);
  m.company.fill(0);
}

// For a list that cannot be full where its next row is asked for.
void NoOverflow() {}

void NoteTravelList() {
  if (m.page && m.travelRows.Used() > 0) m.travelLists.emplace_back(*m.page, m.travelRows.RowOf(m.travelRows.Used()));
}

// The travel list runs down without a last row; each page prints the form
// and then every row of its list. Set at the end, when the pages are all
// made: one call a page, the copies made together before it.
void PrintTravelLists() {
  for (auto& [page, lastRow] : m.travelLists) {
    const std::string list =
        page.Cells(1, kTravelDateColumn).Address() + ":" + page.Cells(lastRow, kTravelTextColumn).Address();
    page.PageSetup().SetPrintArea(m.formPrintArea.empty() ? list : m.formPrintArea + "," + list);
  }
  m.travelLists.clear();
}

void NewMonthPage() {
  ClosePageDates();
  NoteTravelList();
  const int counter = SameMonth(m.currentDay, m.pageYear, m.pageMonth) ? m.pageCounter + 1 : 1;
  const std::string name = PageName(m.currentDay, counter);
  // Expenses out of month order would bring back a month whose pages are
  // made: the run fails as renaming the copy would, before the copy is
  // made, so that what is saved holds no unnamed page.
  if (m.pageNames.count(name)) throw excel::ExcelError("Cannot rename a sheet to the same name as another sheet.");
  excel::Worksheet sheet = CopyTemplateSheet();
  m.pageCounter = counter;
  sheet.SetName(name);
  m.pageNames.insert(name);
  m.pageFirstDay.reset();
  m.pageLastDay.reset();
  m.page = ExcelApp().ActiveSheet();
  WriteHeaderFields(*m.page);
  m.pageYear = m.currentDay.year;
  m.pageMonth = m.currentDay.month;
  for (DetailList* list : {&m.employeeRows, &m.companyRows, &m.entertainmentRows, &m.otherRows, &m.travelRows})
    list->Clear();
}

void CheckMonthChange() {
  if (!SameMonth(m.currentDay, m.pageYear, m.pageMonth)) NewMonthPage();
}

// One day row: the date in column A, the totals in columns C to M as one
// block write.
void WriteTotalsRow(long row, const DayTotals& totals, bool keepMileageFormula) {
  excel::Application& app = ExcelApp();
  std::vector<excel::Variant> values(totals.begin(), totals.end());
  // With the template's own rate in force, its mileage formula stays.
  if (keepMileageFormula) values[kMileageAmountIndex] = excel::Variant(app.Cells(row, kMileageAmountColumn).Formula());
  WriteFormattedDate(row, 1, m.currentDay);
  const long last = kTotalsFirstColumn + kTotalsCount - 1;
  app.Range(app.Cells(row, kTotalsFirstColumn), app.Cells(row, last)).SetValues({values});
}

void WriteDayRows() {
  // A day that would not fit has started a page (FlushDay).
  if (HasEntry(m.employee)) WriteTotalsRow(m.employeeRows.NextRow(NoOverflow), m.employee, !gState.RateFromReport);
  if (HasEntry(m.company)) WriteTotalsRow(m.companyRows.NextRow(NoOverflow), m.company, false);
  NoteDay(m.currentDay);
}

void FlushDay() {
  if ((m.employeeRows.Full() && HasEntry(m.employee)) || (m.companyRows.Full() && HasEntry(m.company))) NewMonthPage();
  CheckMonthChange();
  WriteDayRows();
}

void PlaceMonthlyExpense() {
  const Expense& e = gState.expense;
  const std::string category = RTrim(e.Category);
  const double amount = ExpenseAmount();

  if (IsTravelCategory(category)) {
    CheckMonthChange();
    const long row = m.travelRows.NextRow(NoOverflow);
    NoteDay(e.ExpenseDate);
    m.page->Rows(row).Columns(kTravelDateColumn).SetValue(excel::Variant(ShortDateText(e.ExpenseDate)));  // a date
    std::optional<std::string> description = e.Description, location = e.DetailLocation;
    SetRowValue(
        row, kTravelTextColumn,
        AppendWithComma(AppendWithComma(description, location), std::optional<std::string>(e.DetailDescription)));
  }
  if (IsEntertainmentDetail()) {
    if (!m.entertainmentRows.Full()) CheckMonthChange();
    const long row = m.entertainmentRows.NextRow(NewMonthPage);
    NoteDay(e.ExpenseDate);
    WriteFormattedDate(row, 1, e.ExpenseDate);
    SetRowValue(row, 2, RTrim(e.DetailLocation));
    SetRowValue(row, 3, AppendWithComma(e.DetailName, std::optional<std::string>(e.Folder)));
    SetRowValue(row, 8, RTrim(e.DetailDescription));
    SetRowValue(row, 11, RTrim(e.Description));
    SetRowValue(row, 14, amount);
  }
  if (IsMonthlyOtherCategory(category)) {
    if (!m.otherRows.Full()) CheckMonthChange();
    const long row = m.otherRows.NextRow(NewMonthPage);
    NoteDay(e.ExpenseDate);
    WriteFormattedDate(row, 1, e.ExpenseDate);
    SetRowValue(row, 2, AppendWithComma(e.Category, std::optional<std::string>(e.Description)));
    SetRowValue(row, 5, AppendWithComma(e.DetailDescription, std::optional<std::string>(e.DetailName)));
    SetRowValue(row, 9, RTrim(e.DetailLocation));
    SetRowValue(row, 12, RTrim(e.Folder));
    SetRowValue(row, 14, amount);
  }

  DayTotals& totals = e.CompanyPaid ? m.company : m.employee;
  if (category == "Mileage") {
    totals[kMilesIndex] += e.Miles;
    totals[kMileageAmountIndex] += amount;
  } else {
    totals[TotalsIndex(category)] += amount;
  }
}

}  // namespace

int TotalsIndex(const std::string& category) {
  struct Column {
    const char* name;
    int index;
  };
  static const Column kColumns[] = {{"Mileage", 1}, {"Taxi", 2},  {"Parking", 2}, {"Fuel", 2},
                                    {"Rental", 3},  {"Fares", 4}, {"Lodging", 5}, {"Breakfast", 6},
                                    {"Snack", 6},   {"Lunch", 7}, {"Dinner", 8},  {"Phone", 9}};
  const std::string name = RTrim(category);
  for (const Column& c : kColumns)
    if (name == c.name) return c.index;
  return 10;  // Entertainment, Miscellaneous, Supplies, Tips and the rest
}

bool IsTravelCategory(const std::string& category) {
  const std::string name = RTrim(category);
  return name == "Mileage" || name == "Fares" || name == "Fuel";
}

bool IsMonthlyOtherCategory(const std::string& category) {
  const std::string name = RTrim(category);
  return name != "Entertainment" && TotalsIndex(name) == 10;
}

std::string PageName(const ScriptDate& day, int pageCounter) {
  std::string name = DateText(day, "MMM yyyy");
  if (pageCounter > 1) name += " - " + std::string(" ") + std::to_string(pageCounter);
  return name;
}

const ScriptInfo& Info() {
  static const ScriptInfo info{"Monthly", "Tallystrand Monthly Report", "Monthly.dat", "Monthly.xlt",
                               DateCellForm::ByNumberFormat};
  return info;
}

void FillWorkbook() {
  const StateForTheRun<MonthlyState> run(m);
  m.monthFirst = IsMonthFirstDateOrder();
  m.formPrintArea = TemplateSheet().PageSetup().PrintArea();

  OpenReportFile();
  try {
    ForEachSelectedExpense(
        [] {
          if (!(gState.expense.ExpenseDate == m.currentDay)) {
            FlushDay();
            StartDay();
          }
          PlaceMonthlyExpense();
        },
        [] {
          StartDay();
          NewMonthPage();
        });
    CloseReportFile();
    // Without a selected expense there is no day to finish and no page: the
    // workbook keeps the template sheet alone.
    if (m.page) FlushDay();
    ClosePageDates();
  } catch (...) {
    // What a failed run saves prints every travel row its pages hold too.
    NoteTravelList();
    try {
      PrintTravelLists();
    } catch (const excel::ExcelError&) {
      // The run's own failure is the one to report.
    }
    throw;
  }
  NoteTravelList();
  PrintTravelLists();
  HideTemplateSheet();
}

}  // namespace monthly

// The start-up sequence every report script runs, with its single place
// where failures are caught.
//
//   SetBaseFolder; then, with every failure caught:
//   InitHeaderKeys, ReadCommandLine, ReadOptions, OpenExcel, the script's own
//   work, CloseReportFile, FinishWorkbook and the system beep.
//
// A failure shows its description with the caption "Error sending to Excel"
// and ends the run; the spreadsheet keeps whatever was written. Unattended
// (TALLYSTRAND_UNATTENDED=1), the workbook is then saved as
// "<report title> - <script name>.xlsx" and ".pdf" in the "Expense Reports"
// folder, closed, and the office ended; a save that fails is shown like any
// failure, fails the run and leaves an older file of that name as it was.
// After a failure it is saved only when a page of the report had been made
// (with the template sheet hidden); a run that failed before that (report
// file missing, template missing, office not starting) saves nothing and
// logs kNothingSaved beside the failure's message.
//
// A run whose options select none of the report's expenses (no page made,
// nothing failed) ends the office without a workbook, in both modes, and
// tells the user so (NothingSelectedText, in the message log unattended);
// it saves nothing and counts as done (status 0).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "scripts/common/saved_name.h"
#include "scripts/common/script_state.h"

namespace script {

struct ScriptInfo {
  std::string name;          // "Monthly": program name and saved file name
  std::string appTitle;      // caption of message boxes without their own
  std::string optionsFile;   // "Monthly.dat"
  std::string templateFile;  // "Monthly.xlt"
  DateCellForm dateForm = DateCellForm::ByNumberFormat;
};

inline constexpr const char* kExcelErrorCaption = "Error sending to Excel";
inline constexpr const char* kNothingSaved =
    "No workbook saved: the run ended before any of the report reached a sheet.";

// Runs the script; `work` is its own part (start-up step 7). Returns the
// process exit status: 0 when the run completed, 1 when it was ended by a
// failure or a message, or when its unattended save failed.
int RunReportScript(int argc, char** argv, const ScriptInfo& info, const std::function<void()>& work);

// A script's state for the length of its work (its pages and sheets among
// it): fresh from here, and fresh again when the work ends however it ends,
// so that no sheet handle outlives the office, which the run ends after.
template <class State>
class StateForTheRun {
 public:
  explicit StateForTheRun(State& state) : state_(state) { state_ = State{}; }
  ~StateForTheRun() { state_ = State{}; }
  StateForTheRun(const StateForTheRun&) = delete;
  StateForTheRun& operator=(const StateForTheRun&) = delete;

 private:
  State& state_;
};

// "No expense of the report "<title>" is selected by UseExpenses=ALL and
// UseExpenseType=PERSONAL-ALL (Monthly.dat): no workbook was made."
std::string NothingSelectedText(const std::string& reportFileName, const std::string& optionsFile);
// How that text ends, for a program that reads a run's messages.
inline constexpr std::string_view kNothingSelectedEnding = "): no workbook was made.";

}  // namespace script

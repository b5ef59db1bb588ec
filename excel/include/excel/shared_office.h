// One office for a batch of script runs. A program that runs many report
// scripts one after the other (tallystrand-report) keeps an office running
// and hands it to each script through the environment; the script's
// Application then attaches to that office instead of starting its own, and
// at its end closes its own workbooks and leaves the office running. A
// script started alone (by the receiver) starts and ends its own office as
// before.
#pragma once

#include <memory>

namespace excel {

// The environment variable that names the batch's office to the scripts it
// starts (set by SharedOffice in this process's environment, which started
// programs inherit). Only unattended runs attach.
inline constexpr const char* kSharedOfficeVariable = "TALLYSTRAND_SHARED_OFFICE";

// The office grows with every workbook it has held (about 2 MB a run); a
// new one after this many runs keeps its memory bounded.
inline constexpr int kRunsPerOffice = 50;

class SharedOffice {
 public:
  // `runsPerOffice` 0: kRunsPerOffice, or TALLYSTRAND_RUNS_PER_OFFICE when
  // that is set to a positive number.
  explicit SharedOffice(int runsPerOffice = 0);
  ~SharedOffice();  // ends the office and unsets the variable
  SharedOffice(const SharedOffice&) = delete;
  SharedOffice& operator=(const SharedOffice&) = delete;

  // Makes sure an office answers for the next run and names it in the
  // variable: a new one when there is none yet, when the last one has ended
  // (it died: the run that had it failed, this one gets a fresh one), when
  // it has served its runs, or when the last run failed (it may have left a
  // workbook open or the office in a bad way). Throws ExcelError when no
  // office starts.
  void BeforeRun();
  void AfterRun(bool succeeded);

  int Starts() const;  // offices started so far

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace excel

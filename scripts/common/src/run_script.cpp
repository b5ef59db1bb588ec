#include "scripts/common/run_script.h"

#include <exception>
#include <vector>

#include "platform/encoding.h"
#include "platform/message_box.h"
#include "scripts/common/options.h"
#include "scripts/common/report_reader.h"
#include "scripts/common/workbook.h"

namespace script {

namespace {

void ShowFailure(const std::string& description) {
  plat::ShowMessageBox(nullptr, description, kExcelErrorCaption, plat::MbIcon::Error);
}

// Unattended runs leave their result on disk instead of on screen. The
// workbook may be half filled when the run failed part way. False when the
// save failed: the run then has not done its job.
bool SaveUnattendedResult() {
  if (!HasExcelApp()) return true;
  try {
    if (ExcelApp().Workbooks().Count() > 0)
      ReportWorkbook().SaveReport(gState.BaseFolder + "Expense Reports",
                                  SavedReportName(gState.ReportFileName, gState.scriptName));
  } catch (const std::exception& e) {
    ShowFailure(e.what());
    return false;
  }
  return true;
}

// A report none of whose expenses the options select: the bare template
// would go to the user (or be saved) as the report's workbook. The office
// goes, and the user hears why.
void EndWithNothingSelected(const ScriptInfo& info) {
  if (HasExcelApp()) ExcelApp().Quit();
  plat::ShowMessageBox(nullptr, NothingSelectedText(gState.ReportFileName, info.optionsFile), gState.appTitle,
                       plat::MbIcon::Information);
}

}  // namespace

std::string NothingSelectedText(const std::string& reportFileName, const std::string& optionsFile) {
  std::string title = reportFileName;
  if (title.size() >= 4 && title.compare(title.size() - 4, 4, ".txt") == 0) title.resize(title.size() - 4);
  return "No expense of the report \"" + title + "\" is selected by UseExpenses=" + gState.UseExpenses.value_or("") +
         " and UseExpenseType=" + gState.UseExpenseType.value_or("") + " (" + optionsFile +
         std::string(kNothingSelectedEnding);
}

int RunReportScript(int argc, char** argv, const ScriptInfo& info, const std::function<void()>& work) {
  gState.scriptName = info.name;
  gState.appTitle = info.appTitle;
  gState.dateForm = info.dateForm;
  plat::SetProgramName(info.name);

  int status = 0;
  bool failed = false;
  bool nothingSelected = false;
  SetBaseFolder();
  try {
    InitHeaderKeys();
    ReadCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    ReadOptions(info.optionsFile);
    OpenExcel(info.templateFile);
    work();
    CloseReportFile();
    nothingSelected = !gState.PageStarted && !gState.ReadFailed;
    if (!nothingSelected) {
      FinishWorkbook();
      plat::SystemBeep();
    }
  } catch (const ScriptEnd&) {
    status = 1;
    failed = true;
  } catch (const std::exception& e) {
    ShowFailure(e.what());
    status = 1;
    failed = true;
  }
  CloseReportFile();
  if (nothingSelected) {
    EndWithNothingSelected(info);
  } else if (plat::IsUnattended()) {
    // A run that ended before the report reached a sheet would save the bare
    // template under the report's name; it saves nothing. A run that ended
    // later keeps what it made, with the template sheet hidden as at the end
    // of a whole run.
    if (failed && !gState.PageStarted) {
      plat::LogActivity(kNothingSaved);
    } else {
      if (failed && HasExcelApp()) HideTemplateSheet();
      if (!SaveUnattendedResult()) status = 1;
    }
    if (HasExcelApp()) ExcelApp().Quit();
  }
  ReleaseExcelApp();
  return status;
}

}  // namespace script

// For screenshots: a script's attended workbook, opened from the Scripts
// folder of an installation as a script opens it, with the office's Save As
// dialog up (as the user's File > Save As shows it) for SECONDS.
//
//   attended-save-preview TEMPLATE TITLE SCRIPT SECONDS   (run in Scripts)
#include <cstdlib>
#include <exception>
#include <iostream>

#include "platform/process.h"
#include "scripts/common/options.h"
#include "scripts/common/workbook.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: attended-save-preview TEMPLATE TITLE SCRIPT SECONDS\n";
    return 2;
  }
  using namespace script;
  try {
    SetBaseFolder();
    gState.ReportFileName = std::string(argv[2]) + ".txt";
    gState.scriptName = argv[3];
    OpenExcel(argv[1]);
    ReportWorkbook().ProposedSave();
    ReportWorkbook().ShowSaveAsDialog();
    plat::SleepSeconds(std::atof(argv[4]));
    ExcelApp().Quit();
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}

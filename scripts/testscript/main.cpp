/*
 * Passes the test script's description and workbook filler to the shared runner.
 */
#include "testscript_work.h"

int main(int argc, char** argv) {
  return script::RunReportScript(argc, argv, testscript::Info(), testscript::FillWorkbook);
}

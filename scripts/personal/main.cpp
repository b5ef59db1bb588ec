/*
 * Runs FillWorkbook through RunReportScript, whose return value is the exit status.
 */
#include "personal_work.h"

int main(int argc, char** argv) {
  return script::RunReportScript(argc, argv, personal::Info(), personal::FillWorkbook);
}

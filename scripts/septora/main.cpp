/*
 * Passes the Septora description and weekly builder to the shared script runner.
 */
#include "septora_work.h"

int main(int argc, char** argv) {
  return script::RunReportScript(argc, argv, septora::Info(), septora::BuildWeeklyReport);
}

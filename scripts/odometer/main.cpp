/*
 * Hands Info and BuildOdometerLog to RunReportScript, whose result becomes the exit status.
 */
#include "odometer_log.h"

int main(int argc, char** argv) {
  return script::RunReportScript(argc, argv, odometer::Info(), odometer::BuildOdometerLog);
}

/*
 * Hands the Monthly description and page filler to the shared report runner.
 */
#include "monthly_work.h"

int main(int argc, char** argv) { return script::RunReportScript(argc, argv, monthly::Info(), monthly::FillWorkbook); }

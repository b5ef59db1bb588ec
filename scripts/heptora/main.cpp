/*
 * Runs FillWorkbook through the shared script runner and returns its result.
 */
#include "heptora_work.h"

int main(int argc, char** argv) { return script::RunReportScript(argc, argv, heptora::Info(), heptora::FillWorkbook); }

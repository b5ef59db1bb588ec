/*
 * Passes BuildExpenseList to the shared runner and returns the runner's result.
 */
#include "expense_list.h"

int main(int argc, char** argv) {
  return script::RunReportScript(argc, argv, tradeledger::Info(), tradeledger::BuildExpenseList);
}

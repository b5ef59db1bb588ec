// Arbitrary report file contents through the reader, the selection and the
// amount arithmetic.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/testing/fuzz_prefix.h"
#include "scripts/common/report_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plat::test::QuietFuzzPrefix();  // messages (a newer version, a bad rate) go nowhere
  using namespace script;
  ResetScriptState();
  gState.regional = plat::RegionalSettings{};
  gState.UseExpenses = size % 2 ? "SELECTED" : "ALL";
  gState.UseExpenseType = size % 3 ? "ALL" : "BUSINESS-REIMBURSABLE";
  gState.UseWhichCurrency = size % 5 ? "HOME" : "FOREIGN";
  try {
    ReadReportText(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const ScriptError&) {
    return 0;
  }
  for (int i = 0; i < 1000 && ReadNextSelectedExpense() && !gState.ReadFailed; ++i) {
    ExpenseAmount();
    IsEntertainmentDetail();
    CurrencyLabel(gState.expense.Currency);
  }
  CloseReportFile();
  return 0;
}

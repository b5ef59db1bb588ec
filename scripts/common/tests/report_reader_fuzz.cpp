// Arbitrary report file contents through the reader, the selection and the
// amount arithmetic.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/process.h"
#include "scripts/common/report_reader.h"

namespace {

std::filesystem::path gFolder;

// Messages (a newer version, a bad exchange rate) go to a private log.
void UsePrivatePrefix() {
  static bool done = false;
  if (done) return;
  done = true;
  gFolder = std::filesystem::temp_directory_path() / ("ts-reader-fuzz-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(gFolder);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(gFolder, ignored);
  });
  plat::SetEnv("TALLYSTRAND_PREFIX", gFolder.string());
  plat::SetEnv("TALLYSTRAND_UNATTENDED", "1");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  UsePrivatePrefix();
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

// Any bytes as a transfer file: the import and the report writer must not
// crash, and every file that imports and writes completely must say in its
// "TotalExpenses" line how many expense lines follow its user section.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/testing/test_prefix.h"
#include "receiver/core/app_exception.h"
#include "receiver/core/expense_document.h"
#include "receiver/core/file_exception.h"

namespace {

constexpr const char* kTransfer = "C:\\Drop\\Fuzz";
constexpr const char* kWork = "C:\\Rcvr";

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

void MakePrefix() {
  static plat::test::TestPrefix prefix;  // removed again at exit
  static bool made = plat::CreateFolder("C:\\Drop") && plat::CreateFolder(kWork);
  Check(made, "folders made");
}

// Expense lines: every line end after the placeholder line that ends the
// user section. Table texts may hold raw line feeds, expense fields never do.
long ExpenseLines(const std::string& text) {
  std::size_t at = text.rfind("\r\n<futureIndex>, 1\r\n");
  Check(at != std::string::npos, "user section ends");
  at = text.find("\r\n", at + 20);  // end of the placeholder line
  Check(at != std::string::npos, "placeholder line");
  long lines = 0;
  for (at = text.find("\r\n", at + 2); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  return lines;
}

long TotalExpenses(const std::string& text) {
  const std::string key = "\r\nTotalExpenses, ";
  std::size_t at = text.find(key);
  Check(at != std::string::npos, "TotalExpenses line");
  return std::strtol(text.c_str() + at + key.size(), nullptr, 10);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MakePrefix();
  plat::test::WriteHostFile(plat::HostPath(kTransfer), std::string(reinterpret_cast<const char*>(data), size));
  CExpenseDocument doc;
  if (doc.ImportTransferFile("Fuzz", kTransfer) != 0) return 0;
  Check(doc.m_pReport && doc.m_pUserInfo, "imported objects");
  Check(doc.m_ExpenseItems.size() == static_cast<std::size_t>(doc.m_pReport->Expenses), "one item per expense");
  try {
    doc.ProcessReport(kWork);
  } catch (const CAppException&) {
    return 0;  // a bad category or currency index ends the file early
  } catch (const CFileException&) {
    return 0;
  }
  const std::string text = plat::test::ReadHostFile(plat::HostPath(doc.ReportFilePath()));
  Check(TotalExpenses(text) == ExpenseLines(text), "TotalExpenses equals expense lines");
  plat::RemoveFile(doc.ReportFilePath());
  return 0;
}

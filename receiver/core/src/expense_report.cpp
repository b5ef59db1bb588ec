#include "receiver/core/expense_report.h"

#include <string_view>

#include "receiver/core/report_file.h"

namespace {

constexpr std::string_view kLineEnd = "\n";
constexpr std::size_t kMaxFileTitle = 63;
constexpr std::string_view kBadFileNameChars = "/\\:*?\"<>|";
constexpr std::string_view kNoFileTitle = "No title";

std::string ReportTypeName(std::int16_t type) {
  switch (type) {
    case 0: return "Expense";
    case 1: return "Deductibles";
    case 2: return "Merged";
    default: return "Invalid";
  }
}

}  // namespace

std::string CExpenseReport::GetTitleForFile() const {
  if (!Title) return std::string(kNoFileTitle);
  std::string result;
  for (char c : std::string_view(*Title).substr(0, kMaxFileTitle))
    // Control characters (a line feed typed into the title) are cleaned like
    // the characters file names may not hold.
    if (kBadFileNameChars.find(c) == std::string_view::npos && static_cast<unsigned char>(c) >= 0x20)
      result.push_back(c);
  // A name that starts with a dot is hidden on the desktop, and one of only
  // dots and spaces names no file one can find (".", "..", "   ").
  result.erase(0, result.find_first_not_of(". "));
  return result.empty() ? std::string(kNoFileTitle) : result;
}

void CExpenseReport::WriteToFile(CReportFile* file) {
  if (file == nullptr) return;
  WriteIntField(file, "FmtVersionNum", 3, kLineEnd);
  std::string type = ReportTypeName(Type);
  WriteField(file, "ReportType", &type, kLineEnd, true);
  WriteDoubleField(file, "CashAdvance", Advances, kLineEnd);
  WriteTextField(file, "Location", Location, kLineEnd);
  WriteTextField(file, "Purpose", Purpose, kLineEnd);
  WriteIntField(file, "Submitted", Submitted, kLineEnd);
  WriteIntField(file, "Reimbursed", Reimbursed, kLineEnd);
  WriteIntField(file, "NumSelected", NumberSelected, kLineEnd);
  WriteDateField(file, "EarliestDate", EarliestDate, kLineEnd);
  WriteDateField(file, "LatestDate", LatestDate, kLineEnd);
  for (const char* key : {"<futureData1>", "<futureData2>", "<futureData3>"}) {
    std::string null = "Null";
    WriteField(file, key, &null, kLineEnd, false);
  }
  WriteIntField(file, "TotalExpenses", Expenses, kLineEnd);
}

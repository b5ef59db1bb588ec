#include "receiver/core/expense_report.h"

#include <string_view>

#include "receiver/core/report_file.h"
#include "transfer/report_header.h"

namespace {

constexpr std::string_view kLineEnd = "\n";
constexpr std::size_t kMaxFileTitle = 63;
constexpr std::string_view kBadFileNameChars = "/\\:*?\"<>|";
constexpr std::string_view kNoFileTitle = "No title";

std::string ReportTypeName(std::int16_t type) {
  switch (type) {
    case 0:
      return "Expense";
    case 1:
      return "Deductibles";
    case 2:
      return "Merged";
    default:
      return "Invalid";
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
  using namespace ts::report;
  WriteIntField(file, ts::report::kFormatVersionKey, ts::report::kFormatVersion, kLineEnd);
  std::string type = ReportTypeName(Type);
  WriteField(file, FileKey(kReportType), &type, kLineEnd, true);
  WriteDoubleField(file, FileKey(kCashAdvance), Advances, kLineEnd);
  WriteTextField(file, FileKey(kLocation), Location, kLineEnd);
  WriteTextField(file, FileKey(kPurpose), Purpose, kLineEnd);
  WriteIntField(file, FileKey(kSubmitted), Submitted, kLineEnd);
  WriteIntField(file, FileKey(kReimbursed), Reimbursed, kLineEnd);
  WriteIntField(file, FileKey(kNumSelected), NumberSelected, kLineEnd);
  WriteDateField(file, FileKey(kEarliestDate), EarliestDate, kLineEnd);
  WriteDateField(file, FileKey(kLatestDate), LatestDate, kLineEnd);
  for (HeaderSlot slot : {kFutureData1, kFutureData2, kFutureData3}) {
    std::string null = "Null";
    WriteField(file, FileKey(slot), &null, kLineEnd, false);
  }
  WriteIntField(file, FileKey(kTotalExpenses), Expenses, kLineEnd);
}

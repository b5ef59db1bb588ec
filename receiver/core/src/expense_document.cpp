#include "receiver/core/expense_document.h"

#include <algorithm>
#include <string>

#include "platform/files.h"
#include "receiver/core/transfer_import.h"

namespace {

// Adds a backslash only where needed: "out" and "a.txt" give "out\a.txt", an empty folder gives
// "a.txt".
std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  path += name;
  return path;
}

}  // namespace

std::uint16_t CExpenseDocument::ImportTransferFile(std::string_view fileName, std::string_view fullPath) {
  return ::ImportTransferFile(fileName, fullPath, m_pUserInfo, m_ExpenseItems, m_pReport);
}

void CExpenseDocument::CreateReportFile() { CreateReportFile(plat::CurrentFolder()); }

void CExpenseDocument::CreateReportFile(std::string_view workingFolder) {
  std::string folder = JoinPath(workingFolder, kExpenseReportsFolder);
  if (!plat::FolderExists(folder) && !plat::CreateFolder(folder)) {
    // No folder: the file goes into the working folder itself.
    folder = std::string(workingFolder);
  }
  const std::string cleaned = m_pReport ? m_pReport->GetTitleForFile() : CExpenseReport().GetTitleForFile();
  // Reports of one import whose titles clean to the same name ("Trip/A" and
  // "TripA", "." and "..") are different reports: each later one gets " (2)",
  // " (3)", ... instead of replacing the earlier one's file. A report of a
  // later import still replaces the file of its name.
  std::string title = cleaned;
  for (int n = 2; m_TitlesTaken.contains(title); ++n) title = cleaned + " (" + std::to_string(n) + ")";
  m_TitlesTaken.insert(title);
  std::string path = JoinPath(folder, title + ".txt");
  m_pReportFile.reset();
  m_ReportFileTitle = title;
  m_ReportFilePath = path;
  m_pReportFile = std::make_unique<CReportFile>(path);
}

void CExpenseDocument::SortExpenses() {
  m_SortedItems.clear();
  m_SortedItems.reserve(m_ExpenseItems.size());
  // These pointers go stale once m_ExpenseItems changes, so WriteReportFile clears them on both
  // ways out.
  for (CExpenseItem& item : m_ExpenseItems) m_SortedItems.push_back(&item);
  // By date; a stable sort keeps equal dates in their import order.
  std::stable_sort(m_SortedItems.begin(), m_SortedItems.end(),
                   [](const CExpenseItem* a, const CExpenseItem* b) { return a->Date < b->Date; });
}

void CExpenseDocument::WriteReportFile() {
  CReportFile* file = m_pReportFile.get();
  if (m_pReport) m_pReport->WriteToFile(file);
  if (m_pUserInfo) m_pUserInfo->WriteToFile(file);
  SortExpenses();
  try {
    for (CExpenseItem* item : m_SortedItems) item->WriteToFile(file, m_pUserInfo.get());
  } catch (...) {
    m_SortedItems.clear();
    throw;
  }
  m_SortedItems.clear();
}

void CExpenseDocument::CloseReportFile() {
  if (m_pReportFile) {
    // Moved out first, so the member is already empty if Close throws.
    std::unique_ptr<CReportFile> file = std::move(m_pReportFile);
    file->Close();
  }
}

void CExpenseDocument::ProcessReport() { ProcessReport(plat::CurrentFolder()); }

void CExpenseDocument::ProcessReport(std::string_view workingFolder) {
  try {
    CreateReportFile(workingFolder);
    WriteReportFile();
    CloseReportFile();
  } catch (...) {
    ReleaseData();
    OnDataReleased();
    throw;
  }
}

void CExpenseDocument::ReleaseData() {
  // Abort writes out pending text and does not throw, so a partial report can stay on disk.
  if (m_pReportFile) m_pReportFile->Abort();
  m_pReportFile.reset();
  m_SortedItems.clear();
  m_pUserInfo.reset();
  m_pReport.reset();
  m_ExpenseItems.clear();
}

// What the receiver's document holds of the transfer file imported last, and
// the writing of its expense report file. Free of the window framework, so
// the receiver's document and the command-line converter share it.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "receiver/core/expense_item.h"
#include "receiver/core/expense_report.h"
#include "receiver/core/report_file.h"
#include "receiver/core/user_info.h"

// Name of the folder, below the working folder, that holds report files.
inline constexpr std::string_view kExpenseReportsFolder = "Expense Reports";

class CExpenseDocument {
 public:
  CExpenseDocument() = default;
  virtual ~CExpenseDocument() = default;

  CExpenseDocument(const CExpenseDocument&) = delete;
  CExpenseDocument& operator=(const CExpenseDocument&) = delete;

  // ImportTransferFile into the members below: on 0 the data of the previous
  // file is replaced, on any other code it stays as it was.
  std::uint16_t ImportTransferFile(std::string_view fileName, std::string_view fullPath);

  // Opens "<working folder>\Expense Reports\<ReportFileTitle>.txt" for
  // writing, making the folder when it is missing (when that fails the file
  // goes into the working folder itself). The working folder is the current
  // folder unless given. Throws CFileException.
  void CreateReportFile();
  void CreateReportFile(std::string_view workingFolder);
  // Report section, user section, then the items sorted by date. Throws
  // CFileException or, from a category or currency lookup, CAppException;
  // what was written stays in the file.
  void WriteReportFile();
  // Closes the report file and lets go of it. Throws CFileException.
  void CloseReportFile();
  // m_SortedItems: the items ascending by Date, equal dates in import order.
  void SortExpenses();

  // CreateReportFile, WriteReportFile, CloseReportFile. When one of them
  // throws: the report file is closed (what was written stays on disk), the
  // imported data is released, OnDataReleased runs and the exception is
  // thrown on.
  void ProcessReport();
  void ProcessReport(std::string_view workingFolder);

  // Lets go of the imported data and the report file (closed unchecked).
  void ReleaseData();

  // Full platform path of the report file last created ("" before the first).
  const std::string& ReportFilePath() const { return m_ReportFilePath; }
  // The title that named it (GetTitleForFile, with " (2)", ... when an earlier
  // report of this document took that name): what a script is given.
  const std::string& ReportFileTitle() const { return m_ReportFileTitle; }

  std::unique_ptr<CReportFile> m_pReportFile;
  std::unique_ptr<CUserInfo> m_pUserInfo;
  std::unique_ptr<CExpenseReport> m_pReport;
  std::vector<CExpenseItem> m_ExpenseItems;  // file order
  std::vector<CExpenseItem*> m_SortedItems;  // into m_ExpenseItems

 protected:
  // Called by ProcessReport after it released the data on a failure (the
  // receiver's document repaints its window here).
  virtual void OnDataReleased() {}

 private:
  std::string m_ReportFilePath;
  std::string m_ReportFileTitle;
  std::set<std::string> m_TitlesTaken;  // report file titles of this document
};

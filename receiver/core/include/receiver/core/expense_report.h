// One expense report's header and summary values.
#pragma once

#include <cstdint>
#include <string>

#include "receiver/core/text.h"

class CReportFile;

class CExpenseReport {
 public:
  CExpenseReport() = default;
  virtual ~CExpenseReport() = default;

  // The report section of the report file; does nothing when `file` is null.
  // Line feeds and quotes in Location and Purpose are replaced in place.
  virtual void WriteToFile(CReportFile* file);

  // The title as a file name (at most 63 characters): its first 63
  // characters without / \ : * ? " < > | and without leading dots and
  // spaces; "No title" when there is no title or nothing of it remains.
  std::string GetTitleForFile() const;

  Text Title;
  std::int16_t Type = 0;  // 0 expense report, 1 deductibles, 2 merged
  double Advances = 0.0;  // cash advance
  Text Location;
  Text Purpose;
  std::int32_t Submitted = 0;
  std::int32_t Reimbursed = 0;
  std::int16_t NumberSelected = 0;  // items whose Found is exactly 1
  std::int32_t EarliestDate = 0;    // seconds since 1970 UTC; <= 0: none
  std::int32_t LatestDate = 0;
  std::int16_t Expenses = 0;  // number of expense items
};

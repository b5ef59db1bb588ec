// The CSV export of one report file into a folder: "<title>.csv".
#pragma once

#include <string>

#include "receiver/report/report_targets.h"
#include "scripts/common/csv_export.h"

namespace rcvr {

struct CsvFileResult {
  bool written = false;
  std::string path;     // host path of the CSV
  long rows = 0;        // expense rows in it
  long expenses = 0;    // expenses the report holds
  std::string failure;  // why it was not written (UTF-8)
};

// Reads the report file and replaces "<folderHost>/<title>.csv" durably: a
// failure leaves an older CSV of that name as it was and no partial file.
CsvFileResult WriteReportCsv(const ReportTarget& report, const std::string& folderHost, const script::DateRange& range);

}  // namespace rcvr

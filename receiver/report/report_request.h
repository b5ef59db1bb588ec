// What one call of tallystrand-report asks for, read from its command line.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "scripts/common/csv_export.h"

namespace rcvr {

struct ReportRequest {
  std::vector<std::string> scripts;           // --script, in the order given (UTF-8)
  bool allScripts = false;                    // --all-scripts
  bool xlsx = true, pdf = true, csv = false;  // --format
  std::optional<std::string> outFolder;       // --out (host path)
  script::DateRange range;                    // --from, --to (the CSV's rows)
  std::vector<std::string> reports;           // titles or report files (UTF-8)

  bool RunsScripts() const { return xlsx || pdf; }
};

// The request, or the exit status the program ends with at once (--help,
// --version, or a usage error already reported on standard error).
std::variant<ReportRequest, int> ReadReportRequest(int argc, char** argv);

}  // namespace rcvr

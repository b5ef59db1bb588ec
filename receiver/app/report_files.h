// The report files a script can be run on again: "*.txt" in "Expense
// Reports" below the working folder, named after their reports' titles.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rcvr {

// The titles (file names without ".txt"), in name order.
std::vector<std::string> ListReportTitles();
bool ReportFileExists(std::string_view title);

}  // namespace rcvr

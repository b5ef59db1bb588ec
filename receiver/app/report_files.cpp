/*
 * Turns the text files of the reports folder into titles and checks whether a given title still
 * has its file. Both work relative to the current working folder.
 */
#include "receiver/app/report_files.h"

#include "platform/files.h"
#include "receiver/core/expense_document.h"

namespace rcvr {

std::vector<std::string> ListReportTitles() {
  std::vector<std::string> titles;
  for (const plat::FoundEntry& entry : plat::FindEntries(kExpenseReportsFolder, "*.txt")) {
    // The scripts open "<title>.txt" exactly.
    if (entry.isFolder || entry.name.size() <= 4 || entry.name.compare(entry.name.size() - 4, 4, ".txt") != 0) continue;
    // "Trip.txt" gives "Trip"; ".txt" alone, which would give an empty title, and "Trip.TXT" were
    // skipped above.
    titles.push_back(entry.name.substr(0, entry.name.size() - 4));
  }
  return titles;
}

bool ReportFileExists(std::string_view title) {
  return plat::FileExists(std::string(kExpenseReportsFolder) + "\\" + std::string(title) + ".txt");
}

}  // namespace rcvr

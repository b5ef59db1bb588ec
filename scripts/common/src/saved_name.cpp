/*
 * Builds the name a workbook is saved under from the report's title and the script's name, leaving
 * out control characters and those Windows refuses in file names.
 */
#include "scripts/common/saved_name.h"

#include <string_view>

#include "scripts/common/script_state.h"

namespace script {

std::string SavedReportName(const std::string& reportFileName, const std::string& scriptName) {
  std::string title = reportFileName;
  if (title.size() >= 4 && title.compare(title.size() - 4, 4, ".txt") == 0) title.resize(title.size() - 4);
  std::string clean;
  for (const char c : title) {
    if (static_cast<unsigned char>(c) < 0x20) continue;
    if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) continue;
    clean += c;
  }
  // Trimmed after the filter, since dropped characters can leave spaces at the ends.
  clean = Trim(clean);
  // A name of dots only would name a folder.
  if (clean.find_first_not_of('.') == std::string::npos) clean = "No title";
  return clean + " - " + scriptName;
}

}  // namespace script

// Looking at what a script saved: date values, sheet names in tab order and
// the text of a printed page.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "excel/excel.h"
#include "platform/paths.h"

namespace script::test {

inline excel::Variant Day(int y, int m, int d) { return excel::Variant::Date(excel::DateSerial({y, m, d})); }

// Sheet names of a workbook, in tab order.
inline std::vector<std::string> SheetNames(const excel::Workbook& book) {
  std::vector<std::string> names;
  for (long i = 1; i <= book.WorksheetCount(); ++i) names.push_back(book.Worksheets(i).Name());
  return names;
}

// The text of one page of a saved PDF ("" when there is no such page).
inline std::string PdfPageText(const std::string& platformPath, int page) {
  const std::string command = "pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                              plat::HostPath(platformPath) + "' - 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string text;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
  pclose(pipe);
  return text;
}

}  // namespace script::test

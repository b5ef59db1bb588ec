// Looking at what a script saved: date values, sheet names in tab order, and
// of its PDF the text, the paper and the type sizes.
#pragma once

#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <utility>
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

// What a command prints ("" when it cannot be run).
inline std::string CommandOutput(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string text;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
  pclose(pipe);
  return text;
}

// The text of one page of a saved PDF ("" when there is no such page); page
// 0 for every page.
inline std::string PdfPageText(const std::string& platformPath, int page) {
  const std::string pages = page > 0 ? "-f " + std::to_string(page) + " -l " + std::to_string(page) + " " : "";
  return CommandOutput("pdftotext -layout " + pages + "'" + plat::HostPath(platformPath) + "' - 2>/dev/null");
}

// The paper of every page of a saved PDF, width and height in points.
inline std::vector<std::pair<double, double>> PdfPaper(const std::string& platformPath) {
  std::vector<std::pair<double, double>> pages;
  const std::string info = CommandOutput("pdfinfo -l 99999 '" + plat::HostPath(platformPath) + "' 2>/dev/null");
  static const std::regex kSize("Page +[0-9]+ size: +([0-9.]+) x ([0-9.]+) pts");
  for (auto it = std::sregex_iterator(info.begin(), info.end(), kSize); it != std::sregex_iterator(); ++it)
    pages.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
  return pages;
}

// How many characters of a saved PDF print at each type size (in points,
// to a tenth), as the PDF itself sets them: read with mupdf's structured
// text, each character with the size of its font run.
inline std::map<double, long> PdfTypeSizes(const std::string& platformPath) {
  const std::string text =
      CommandOutput("mutool draw -q -F stext -o - '" + plat::HostPath(platformPath) + "' 2>/dev/null");
  std::map<double, long> sizes;
  static const std::regex kFont("<font name=\"[^\"]*\" size=\"([0-9.]+)\">");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kFont); it != std::sregex_iterator(); ++it) {
    const auto from = static_cast<std::size_t>(it->position() + it->length());
    const std::size_t to = text.find("</font>", from);
    long chars = 0;
    for (std::size_t at = text.find("<char ", from); at < to; at = text.find("<char ", at + 1)) ++chars;
    sizes[std::round(std::stod((*it)[1]) * 10) / 10] += chars;
  }
  return sizes;
}

}  // namespace script::test

#include "setup/former_names.h"

#include <algorithm>
#include <cctype>

namespace setup {
namespace {

struct FormerName {
  std::string_view optionsFile;
  std::string_view name;
  std::string_view cell;
};

// The names each form had for its header cells.
constexpr FormerName kFormerNames[] = {
    {"Septora.dat", "EmployeeName", "D3"}, {"Septora.dat", "EmployeeID", "I3"},
    {"Septora.dat", "Department", "L3"},   {"Septora.dat", "CompanyName", "D4"},
    {"Septora.dat", "Division", "I4"},     {"Septora.dat", "MailStop", "L4"},
    {"Septora.dat", "Purpose", "D5"},      {"Septora.dat", "Location", "I5"},
    {"Septora.dat", "HomeCurrency", "L5"}, {"Septora.dat", "EarliestDate", "D6"},
    {"Septora.dat", "LatestDate", "I6"},   {"Septora.dat", "CashAdvance", "L6"},
    {"Septora.dat", "MileageRate", "L7"},  {"Septora.dat", "MilesCaption", "E13"},
    {"Heptora.dat", "EmployeeName", "B2"}, {"Heptora.dat", "EmployeeID", "G2"},
    {"Heptora.dat", "Department", "J2"},   {"Heptora.dat", "CompanyName", "B3"},
    {"Heptora.dat", "Division", "G3"},     {"Heptora.dat", "MailStop", "J3"},
    {"Heptora.dat", "Purpose", "N1"},      {"Heptora.dat", "Location", "N2"},
    {"Heptora.dat", "HomeCurrency", "T1"}, {"Heptora.dat", "CashAdvance", "T2"},
    {"Heptora.dat", "DistanceCaption", "A5"},
};

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<std::string> WithFormerNamesReplaced(std::string_view optionsFileName, std::string_view text) {
  std::string out;
  bool replaced = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    const std::string_view line = text.substr(start, end - start);
    start = end;
    // The value: after the first "=", blanks and the line end around it.
    const std::size_t equals = line.find('=');
    std::size_t from = equals + 1, to = line.size();
    while (to > from && (line[to - 1] == '\n' || line[to - 1] == '\r' || Blank(line[to - 1]))) --to;
    while (from < to && Blank(line[from])) ++from;
    const FormerName* former = nullptr;
    if (!line.empty() && line[0] != '\'' && equals != std::string_view::npos)
      for (const FormerName& f : kFormerNames)
        if (SameLetters(f.optionsFile, optionsFileName) && SameLetters(f.name, line.substr(from, to - from)))
          former = &f;
    if (!former) {
      out += line;
      continue;
    }
    out += line.substr(0, from);
    out += former->cell;
    out += line.substr(to);
    replaced = true;
  }
  if (!replaced) return std::nullopt;
  return out;
}

}  // namespace setup

/*
 * Rewrites an options file's text line by line, putting a cell's address where a header value is
 * one of the form's former names. WithFormerNamesReplaced cuts the value out of each line and asks
 * FormerNameOf for a table entry; a hit splices the address in, and a line without one is appended
 * as it was. The table knows two options files, so text passed under another file name yields
 * nothing.
 */
#include "setup/former_names.h"

#include "platform/text.h"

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

// Both parts must match, since a name can lie elsewhere in each form: "EmployeeName" is D3 for
// Septora.dat but B2 for Heptora.dat.
const FormerName* FormerNameOf(std::string_view optionsFileName, std::string_view value) {
  for (const FormerName& f : kFormerNames)
    if (plat::EqualAsciiNoCase(f.optionsFile, optionsFileName) && plat::EqualAsciiNoCase(f.name, value)) return &f;
  return nullptr;
}

}  // namespace

std::optional<std::string> WithFormerNamesReplaced(std::string_view optionsFileName, std::string_view text) {
  std::string out;
  bool replaced = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // The line keeps its line feed; a last line without one runs to the end of the text.
    end = end == std::string_view::npos ? text.size() : end + 1;
    const std::string_view line = text.substr(start, end - start);
    start = end;
    // The value: after the first "=", without the blanks around it.
    const std::string_view body = plat::TrimRight(line, "\r\n");
    const std::size_t equals = body.find('=');
    const std::string_view value =
        body.empty() || body[0] == '\'' || equals == std::string_view::npos ? std::string_view()
                                                                              : plat::Trim(body.substr(equals + 1), " \t");
    const FormerName* former = value.empty() ? nullptr : FormerNameOf(optionsFileName, value);
    if (!former) {
      out += line;
      continue;
    }
    // The value is a view into the line, so the pointer difference is its offset. For Septora.dat,
    // "X = EmployeeID\r\n" gives 4; the tail resumes at 4 + 10 = 14, and "X = I3\r\n" results.
    const std::size_t from = static_cast<std::size_t>(value.data() - line.data());
    out += line.substr(0, from);
    out += former->cell;
    out += line.substr(from + value.size());
    replaced = true;
  }
  if (!replaced) return std::nullopt;
  return out;
}

}  // namespace setup

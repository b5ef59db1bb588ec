/*
 * Writes the user section of a report as text lines: the user's details, then the category table,
 * the currency table and a placeholder block. Each table opens with a line giving its count,
 * followed by that many indexed lines, so a count and its loop must stay in step. Single values go
 * through the field writers with a key from FileKey, while table lines are built here and handed
 * to the file whole. The order of the calls is the order of the lines in the report.
 */
#include "receiver/core/user_info.h"

#include <string>
#include <string_view>

#include "platform/regional.h"
#include "receiver/core/report_file.h"
#include "transfer/report_header.h"

namespace {

// A bare line feed. The tests read the finished report back with a carriage return before it, so
// that conversion happens below this code.
constexpr std::string_view kLineEnd = "\n";

// Unset and empty texts give the same empty view, so a table line keeps its columns either way.
// The view points into the argument, which must outlive it.
std::string_view OrEmpty(const Text& text) { return text ? std::string_view(*text) : std::string_view(); }

// Table lines are written as they stand: no replacement, no length limit.
std::string CategoryLine(long long index, std::string_view name, std::string_view num) {
  std::string line = std::to_string(index);
  line += ", \"";
  line += name;
  line += "\", \"";
  line += num;
  line += "\"\n";
  return line;
}

std::string CurrencyLine(const CCurrencyEntry& entry) {
  std::string line = std::to_string(entry.Index);
  for (const Text* text : {&entry.Name, &entry.Prefix, &entry.Suffix}) {
    line += ", \"";
    line += OrEmpty(*text);
    line += "\"";
  }
  line += ", ";
  line += plat::FormatFixed(entry.DefRate);
  line += "\n";
  return line;
}

}  // namespace

void CUserInfo::WriteToFile(CReportFile* file) {
  if (file == nullptr) return;
  using namespace ts::report;
  WriteTextField(file, FileKey(kUserName), Name, kLineEnd);
  WriteTextField(file, FileKey(kCompany), Company, kLineEnd);
  WriteTextField(file, FileKey(kDepartment), Department, kLineEnd);
  WriteTextField(file, FileKey(kAddress), Address, kLineEnd);
  WriteTextField(file, FileKey(kCity), City, kLineEnd);
  WriteTextField(file, FileKey(kRegion), Region, kLineEnd);
  WriteTextField(file, FileKey(kPostalCode), PostalCode, kLineEnd);
  WriteTextField(file, FileKey(kCompanyPhone), CompanyPhone, kLineEnd);
  WriteTextField(file, FileKey(kDirectPhone), DirectPhone, kLineEnd);
  WriteTextField(file, FileKey(kEmployeeId), EmpID, kLineEnd);
  WriteTextField(file, FileKey(kMailStop), MailStop, kLineEnd);
  WriteTextField(file, FileKey(kEmail), Email, kLineEnd);
  WriteTextField(file, FileKey(kDivision), Division, kLineEnd);
  // These slots have no member behind them; each still gets its line, with an empty value.
  for (HeaderSlot slot : {kFutureUser1, kFutureUser2, kFutureUser3, kFutureUser4}) {
    std::string empty;
    WriteField(file, FileKey(slot), &empty, kLineEnd, true);
  }
  WriteDoubleField(file, FileKey(kDistanceMultiplier), DistanceMultiplier, kLineEnd);
  WriteTextField(file, FileKey(kDistanceLabel), DistanceLabel, kLineEnd);
  WriteTextField(file, FileKey(kDistanceLabelShort), DistanceLabelShort, kLineEnd);
  WriteTextField(file, FileKey(kCityLabel), CityLabel, kLineEnd);
  WriteTextField(file, FileKey(kRegionLabel), RegionLabel, kLineEnd);
  WriteTextField(file, FileKey(kPostalCodeLabel), PostalCodeLabel, kLineEnd);
  WriteDoubleField(file, FileKey(kMileageRate), ReimbursementRate, kLineEnd);
  for (CCurrencyEntry& entry : Currencies) {
    // The home currency is found by its index, not by its position in the table. The first match
    // ends the loop; with no match the line is left out.
    if (static_cast<std::int32_t>(entry.Index) != HomeCountryIndex) continue;
    WriteTextField(file, FileKey(kHomeCurrency), entry.Name, kLineEnd);
    break;
  }
  WriteTextField(file, FileKey(kClassifyBy), ClassifyBy, kLineEnd);

  long long builtIn = static_cast<long long>(Categories.size());
  WriteIntField(file, "NumCategories", builtIn + static_cast<long long>(MiscCategories.size()), kLineEnd);
  for (long long i = 0; i < builtIn; ++i) {
    // Built-in categories are named from the 20-name table, whatever the
    // entry says; a table longer than that names the rest by their entries.
    const CCategoryEntry& entry = Categories[static_cast<std::size_t>(i)];
    const char* name = BuiltInCategoryName20(static_cast<int>(i));
    file->Write(CategoryLine(i, name ? std::string_view(name) : OrEmpty(entry.Name), OrEmpty(entry.Num)));
  }
  // The numbering runs on from the built-in entries: after 20 of those, two more get 20 and 21,
  // and NumCategories says 22.
  long long index = builtIn;
  for (const CMiscCategoryEntry& entry : MiscCategories)
    file->Write(CategoryLine(index++, OrEmpty(entry.Name), OrEmpty(entry.Num)));

  WriteIntField(file, "NumCurrencies", static_cast<long long>(Currencies.size()), kLineEnd);
  for (const CCurrencyEntry& entry : Currencies) file->Write(CurrencyLine(entry));

  // One line that readers skip.
  WriteIntField(file, "<futureIndex>", 1, kLineEnd);
  // The 1 above counts this single line. The import fuzz test takes every line end after it as an
  // expense line.
  file->Write(CategoryLine(0, "<place holder>", "<place holder>"));
}

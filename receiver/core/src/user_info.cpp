/*
 * Writes the user's part of the report: "key, value" lines, then the category table and the
 * currency table, each after a line with its count. The key lines go through the field writers,
 * which replace line ends and double quotes, while the table lines are put together here and
 * passed straight to CReportFile::Write. The file stays open for the expense lines that follow.
 */
#include "receiver/core/user_info.h"

#include <string>
#include <string_view>

#include "platform/regional.h"
#include "receiver/core/report_file.h"

namespace {

constexpr std::string_view kLineEnd = "\n";

// The view refers to the text's own storage, so the text must outlive it.
std::string_view OrEmpty(const Text& text) {
  return text ? std::string_view(*text) : std::string_view();
}

// Table lines are written as they stand: no replacement, no length limit.
std::string CategoryLine(long long index, std::string_view name,
                         std::string_view num) {
  // Index 3, name "Taxi" and a num of one space give 3, "Taxi", " " and a line end.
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
  // Pointers, so that the loop does not copy the texts; a missing one still gets its empty quotes.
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

// Not const, because the field writers make their replacements in the member strings themselves.
void CUserInfo::WriteToFile(CReportFile* file) {
  if (file == nullptr) return;
  WriteTextField(file, "Name", Name, kLineEnd);
  WriteTextField(file, "Comp", Company, kLineEnd);
  WriteTextField(file, "Dept", Department, kLineEnd);
  WriteTextField(file, "Addr", Address, kLineEnd);
  WriteTextField(file, "City", City, kLineEnd);
  WriteTextField(file, "Region", Region, kLineEnd);
  WriteTextField(file, "PostalCode", PostalCode, kLineEnd);
  WriteTextField(file, "CompPhone", CompanyPhone, kLineEnd);
  WriteTextField(file, "DirPhone", DirectPhone, kLineEnd);
  WriteTextField(file, "EmpID", EmpID, kLineEnd);
  WriteTextField(file, "MailStop", MailStop, kLineEnd);
  WriteTextField(file, "Email", Email, kLineEnd);
  WriteTextField(file, "Division", Division, kLineEnd);
  for (int i = 0; i < 4; ++i) {
    // Present but empty, so it is written as a pair of quotes; a missing text would leave nothing
    // after the key.
    std::string empty;
    WriteField(file, "<Future:>", &empty, kLineEnd, true);
  }
  WriteDoubleField(file, "DistanceMultiplier", DistanceMultiplier, kLineEnd);
  WriteTextField(file, "DistanceLabel", DistanceLabel, kLineEnd);
  WriteTextField(file, "DistanceLabelShort", DistanceLabelShort, kLineEnd);
  WriteTextField(file, "CityLabel", CityLabel, kLineEnd);
  WriteTextField(file, "RegionLabel", RegionLabel, kLineEnd);
  WriteTextField(file, "PostalCodeLabel", PostalCodeLabel, kLineEnd);
  WriteDoubleField(file, "MileageRate", ReimbursementRate, kLineEnd);
  // Finds the home currency by its Index, not its position. Without a match the HomeCurrency line
  // is left out.
  for (CCurrencyEntry& entry : Currencies) {
    if (static_cast<std::int32_t>(entry.Index) != HomeCountryIndex) continue;
    // Replacements made here change the entry itself, so its line in the currency table below
    // shows them too.
    WriteTextField(file, "HomeCurrency", entry.Name, kLineEnd);
    break;
  }
  WriteTextField(file, "ClassifyBy", ClassifyBy, kLineEnd);

  long long builtIn = static_cast<long long>(Categories.size());
  // The count must match the number of category lines written below, built-in and custom together.
  WriteIntField(file, "NumCategories",
                builtIn + static_cast<long long>(MiscCategories.size()),
                kLineEnd);
  for (long long i = 0; i < builtIn; ++i) {
    // Built-in categories are named from the 20-name table, whatever the
    // entry says; a table longer than that names the rest by their entries.
    const CCategoryEntry& entry = Categories[static_cast<std::size_t>(i)];
    const char* name = BuiltInCategoryName20(static_cast<int>(i));
    file->Write(CategoryLine(i, name ? std::string_view(name) : OrEmpty(entry.Name),
                             OrEmpty(entry.Num)));
  }
  // Custom categories continue the numbering: after 20 built-in ones, numbered 0 to 19, the first
  // gets 20.
  long long index = builtIn;
  for (const CMiscCategoryEntry& entry : MiscCategories)
    file->Write(CategoryLine(index++, OrEmpty(entry.Name), OrEmpty(entry.Num)));

  WriteIntField(file, "NumCurrencies", static_cast<long long>(Currencies.size()),
                kLineEnd);
  for (const CCurrencyEntry& entry : Currencies) file->Write(CurrencyLine(entry));

  // One line that readers skip.
  WriteIntField(file, "<futureIndex>", 1, kLineEnd);
  file->Write(CategoryLine(0, "<place holder>", "<place holder>"));
}

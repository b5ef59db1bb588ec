/*
 * Writes one expense as one line of the report file, 24 fields in a fixed order. Parts the item
 * lacks still write their empty fields, so the later ones keep their positions. The category name
 * comes from the item's own Misc or the built-in table, the currency name from the user
 * information; a failed lookup throws and leaves the line unfinished.
 */
#include "receiver/core/expense_item.h"

#include <string>
#include <string_view>

#include "receiver/core/app_exception.h"
#include "receiver/core/report_file.h"
#include "receiver/core/user_info.h"

namespace {

constexpr std::string_view kSep = ", ";
constexpr int kReservedFields = 5;  // fields 20 to 24, always empty

std::string ClassificationName(std::int16_t type) {
  switch (type) {
    case 0:
      return "Business";
    case 1:
      return "Deductible";
    case 2:
      return "Personal";
    default:
      return "Invalid";
  }
}

// A null value puts out the separator alone, without the quotes an empty text would get.
void WriteEmpty(CReportFile* file) { WriteField(file, nullptr, nullptr, kSep, false); }

}  // namespace

void CExpenseItem::WriteToFile(CReportFile* file, const CUserInfo* userInfo) {
  if (file == nullptr) return;
  WriteDateField(file, nullptr, Date, kSep);

  // A failing lookup ends the line before its field is written.
  if (Misc) {
    // A custom category takes precedence over Cat, which is then not looked up and may lie outside
    // the built-in table.
    if (Misc->Name && !Misc->Name->empty()) {
      WriteField(file, nullptr, &*Misc->Name, kSep, true);
    } else {
      std::string unknown = "Unknown custom category";
      WriteField(file, nullptr, &unknown, kSep, true);
    }
  } else {
    // Copied because WriteField replaces line feeds and quotes in the string it is given.
    std::string category = CUserInfo::GetCategoryDesc(Cat);
    WriteField(file, nullptr, &category, kSep, true);
  }

  if (userInfo == nullptr)  // no table at all: no currency on file
    throw CAppException("const char* CUserInfo::GetCurrencyDesc(short pCurrency)",
                        "Expense received with no currency on file");
  if (const char* currency = userInfo->GetCurrencyDesc(Cur)) {
    std::string name = currency;
    WriteField(file, nullptr, &name, kSep, true);
  } else {
    // Null means the currency was found but has no name; an unknown index has thrown by now.
    WriteEmpty(file);
  }

  WriteDoubleField(file, nullptr, XRate, kSep);
  WriteDoubleField(file, nullptr, Amt, kSep);
  WriteTextField(file, nullptr, Des, kSep);
  WriteIntField(file, nullptr, Rcpt, kSep);
  WriteTextField(file, nullptr, Fldr, kSep);
  WriteTextField(file, nullptr, Paid, kSep);
  WriteIntField(file, nullptr, Bus, kSep);
  std::string classification = ClassificationName(Type);
  WriteField(file, nullptr, &classification, kSep, true);
  WriteIntField(file, nullptr, Found, kSep);

  if (Details) {
    WriteTextField(file, nullptr, Details->Loc, kSep);
    WriteTextField(file, nullptr, Details->Name, kSep);
    WriteTextField(file, nullptr, Details->Desc, kSep);
  } else {
    // Fields 13 to 15, in place of the three detail texts.
    for (int i = 0; i < 3; ++i) WriteEmpty(file);
  }
  if (Mileage) {
    for (double value : {Mileage->Miles, Mileage->PerMile, Mileage->Od1, Mileage->Od2})
      WriteDoubleField(file, nullptr, value, kSep);
  } else {
    for (int i = 0; i < 4; ++i) WriteEmpty(file);
  }
  for (int i = 0; i < kReservedFields; ++i) WriteEmpty(file);
  // The last field ends in a separator too, so the line closes with ", " before its line end.
  file->Write("\n");
}

// The user's settings from one transfer file: who the user is, the labels and
// rates set on the handheld, and the tables of categories and currencies.
#pragma once

#include <cstdint>
#include <vector>

#include "receiver/core/text.h"

class CReportFile;

// Built-in category: its name and the text attached to it.
struct CCategoryEntry {
  Text Name;
  Text Num;
};

// A currency; expenses refer to it by Index.
struct CCurrencyEntry {
  std::int16_t Index = 0;
  Text Name;  // as entered on the handheld
  Text Prefix;
  Text Suffix;
  double DefRate = 0.0;  // default exchange rate
};

// One of the user's own (custom) categories.
struct CMiscCategoryEntry {
  Text Name;
  std::int32_t Ser = 0;  // serial number
  Text Num;
  double PerDiem = 0.0;
};

// Number of names in the two built-in category tables.
inline constexpr int kCategoryCount16 = 16;
inline constexpr int kCategoryCount20 = 20;

// Name `index` (0-19) of the 20-name table: the table the import tells
// built-in from custom categories by, and the one the report file names the
// built-in categories from.
const char* BuiltInCategoryName20(int index);

class CUserInfo {
 public:
  CUserInfo() = default;
  virtual ~CUserInfo() = default;

  // Name of the first currency whose Index equals `pCurrency`; nullptr when
  // that entry's name is absent or empty. Throws CAppException when no entry
  // has that index.
  virtual const char* GetCurrencyDesc(std::int16_t pCurrency) const;

  // The user section of the report file; does nothing when `file` is null.
  // Line feeds and quotes in the key lines' texts are replaced in place.
  virtual void WriteToFile(CReportFile* file);

  // Built-in category name from the table m_PDAType selects (1: 16 names,
  // 2: 20 names). Throws CAppException for another m_PDAType or an index out
  // of the table.
  static const char* GetCategoryDesc(int nCategory);

  // Which built-in table GetCategoryDesc uses; the import sets it to 2.
  static std::int16_t m_PDAType;

  Text Name;
  Text Company;
  Text Department;
  Text Division;
  Text Address;
  Text MailStop;
  Text City;
  Text Region;
  Text PostalCode;
  Text CompanyPhone;
  Text DirectPhone;
  Text EmpID;
  Text Email;
  double DistanceMultiplier = 0.0;
  Text DistanceLabel;
  Text DistanceLabelShort;
  Text CityLabel;
  Text RegionLabel;
  Text PostalCodeLabel;
  double ReimbursementRate = 0.0;     // mileage rate per distance unit
  std::int32_t HomeCountryIndex = 0;  // Index of the home currency
  Text ClassifyBy;
  std::vector<CCategoryEntry> Categories;
  std::vector<CCurrencyEntry> Currencies;
  std::vector<CMiscCategoryEntry> MiscCategories;
};

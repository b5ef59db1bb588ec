// One expense of a report.
#pragma once

#include <cstdint>
#include <optional>

#include "receiver/core/text.h"

class CReportFile;
class CUserInfo;

// Present when the expense has a custom category.
struct CMiscCategory {
  Text Name;
};

struct CExpenseDetails {
  Text Loc;   // location
  Text Name;  // name
  Text Desc;  // description
};

struct CMileage {
  double Miles = 0.0;    // distance travelled
  double PerMile = 0.0;  // rate per distance unit
  double Od1 = 0.0;      // odometer at start
  double Od2 = 0.0;      // odometer at end
};

class CExpenseItem {
 public:
  CExpenseItem() = default;
  virtual ~CExpenseItem() = default;
  CExpenseItem(const CExpenseItem&) = default;
  CExpenseItem& operator=(const CExpenseItem&) = default;
  CExpenseItem(CExpenseItem&&) = default;
  CExpenseItem& operator=(CExpenseItem&&) = default;

  // One expense line of the report file; does nothing when `file` is null.
  // The currency is looked up in `userInfo`. A lookup that throws
  // CAppException leaves the line cut short after the fields written so far.
  virtual void WriteToFile(CReportFile* file, const CUserInfo* userInfo);

  std::int32_t Date = 0;  // seconds since 1970 UTC; <= 0: none
  std::int16_t Cat = 0;   // built-in category index, when Misc is absent
  std::int16_t Cur = 0;   // Index of a currency of the user
  double XRate = 0.0;     // exchange rate
  double Amt = 0.0;       // amount in the expense currency
  Text Des;               // description
  std::int32_t Rcpt = 0;  // a receipt exists
  Text Fldr;              // folder
  Text Paid;              // payment method
  std::int32_t Bus = 0;
  std::int16_t Type = 0;   // 0 business, 1 deductible, 2 personal
  std::int32_t Found = 0;  // selected when exactly 1
  std::optional<CMiscCategory> Misc;
  std::optional<CExpenseDetails> Details;
  std::optional<CMileage> Mileage;
};

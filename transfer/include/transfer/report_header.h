// The report file's header, stated once for the receiver that writes it and
// the report scripts that read it: after its format version, one value a
// line in slots 0 to 38. Each slot has the key the receiver writes before
// its value and the key a script's options file names it by to put it in
// a cell (none for the slots kept for later). Readers take the slots by
// their place; the keys are for people reading the file.
#pragma once

#include <array>

namespace ts::report {

inline constexpr const char* kFormatVersionKey = "FmtVersionNum";
inline constexpr int kFormatVersion = 3;

enum HeaderSlot : int {
  kReportType,
  kCashAdvance,
  kLocation,
  kPurpose,
  kSubmitted,
  kReimbursed,
  kNumSelected,
  kEarliestDate,
  kLatestDate,
  kFutureData1,
  kFutureData2,
  kFutureData3,
  kTotalExpenses,
  kUserName,
  kCompany,
  kDepartment,
  kAddress,
  kCity,
  kRegion,
  kPostalCode,
  kCompanyPhone,
  kDirectPhone,
  kEmployeeId,
  kMailStop,
  kEmail,
  kDivision,
  kFutureUser1,
  kFutureUser2,
  kFutureUser3,
  kFutureUser4,
  kDistanceMultiplier,
  kDistanceLabel,
  kDistanceLabelShort,
  kCityLabel,
  kRegionLabel,
  kPostalCodeLabel,
  kMileageRate,
  kHomeCurrency,
  kClassifyBy,
  kHeaderSlotCount
};

struct HeaderSlotKeys {
  const char* fileKey;    // before the value in the report file
  const char* optionKey;  // in a script's options file; null: none
};

inline constexpr std::array<HeaderSlotKeys, kHeaderSlotCount> kHeaderSlotKeys{{
    {"ReportType", "ReportType"},
    {"CashAdvance", "CashAdvance"},
    {"Location", "Location"},
    {"Purpose", "Purpose"},
    {"Submitted", "Submitted"},
    {"Reimbursed", "Reimbursed"},
    {"NumSelected", "NumSelected"},
    {"EarliestDate", "EarliestDate"},
    {"LatestDate", "LatestDate"},
    {"<futureData1>", nullptr},
    {"<futureData2>", nullptr},
    {"<futureData3>", nullptr},
    {"TotalExpenses", "TotalExpenses"},
    {"Name", "UserName"},
    {"Comp", "CompanyName"},
    {"Dept", "Department"},
    {"Addr", "Address"},
    {"City", "City"},
    {"Region", "StateOrRegion"},
    {"PostalCode", "PostalCodeOrZIP"},
    {"CompPhone", "CompanyPhone"},
    {"DirPhone", "DirectPhone"},
    {"EmpID", "EmployeeID"},
    {"MailStop", "MailStop"},
    {"Email", "Email"},
    {"Division", "Division"},
    {"<Future:>", nullptr},
    {"<Future:>", nullptr},
    {"<Future:>", nullptr},
    {"<Future:>", nullptr},
    {"DistanceMultiplier", "DistMult"},
    {"DistanceLabel", "MileageLabel"},
    {"DistanceLabelShort", "MileageLabelShort"},
    {"CityLabel", "CityLabel"},
    {"RegionLabel", "StateLabel"},
    {"PostalCodeLabel", "ZipLabel"},
    {"MileageRate", "MileageReimbursementRate"},
    {"HomeCurrency", "HomeCurrency"},
    {"ClassifyBy", "Classification"},
}};

// The key a slot's value is written under.
constexpr const char* FileKey(HeaderSlot slot) { return kHeaderSlotKeys[slot].fileKey; }

}  // namespace ts::report

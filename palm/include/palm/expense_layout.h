// The Tallystrand handheld application's databases and record layouts, byte
// for byte as the handheld stores them (big-endian). Every database carries
// the creator "Tlys":
//
//   preferences database, type "Tlyp": record 0 holds the user's settings
//   (471 bytes); one expense database per report, type "Tlyd": the
//   application information block holds the report header (186 bytes), each
//   record one expense (a 78-byte fixed part, then twelve NUL-terminated
//   texts).
//
// A text field of width n occupies n + 1 bytes: at most n characters, then
// NUL bytes to the end of its slot. Fields not listed are kept 0.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "palm/pdb.h"

namespace palm {

constexpr std::uint32_t kTallyCreator = FourCC("Tlys");
constexpr std::uint32_t kPreferencesType = FourCC("Tlyp");
constexpr std::uint32_t kExpenseDbType = FourCC("Tlyd");

constexpr std::size_t kPreferencesRecordSize = 471;
constexpr std::size_t kReportHeaderSize = 186;
constexpr std::size_t kExpenseFixedSize = 78;
constexpr std::size_t kExpenseTextCount = 12;
// The largest record a conduit accepts.
constexpr std::size_t kMaxRecordSize = 15000;

struct TextField {
  std::size_t offset;
  std::size_t width;  // characters, without the NUL
};

// Record 0 of the preferences database.
struct Preferences {
  std::uint32_t mileageRate = 0;  // thousandths
  std::string name, company, department, address, mailStop, city, region,
      postalCode, companyPhone, directPhone, employeeId, homeCurrencyName,
      homeCurrencyPrefix;
};
namespace prefs {
constexpr std::size_t kMileageRate = 6;  // 32-bit unsigned
constexpr TextField kName{50, 30}, kCompany{81, 30}, kDepartment{112, 14},
    kAddress{142, 20}, kMailStop{163, 8}, kCity{172, 20}, kRegion{193, 10},
    kPostalCode{204, 15}, kCompanyPhone{220, 14}, kDirectPhone{235, 14},
    kEmployeeId{250, 15}, kHomeCurrencyName{306, 30},
    kHomeCurrencyPrefix{337, 4};
}  // namespace prefs

// The application information block of an expense database.
struct ReportHeader {
  std::string title, location, purpose;
  std::uint32_t cashAdvance = 0;  // hundredths
  bool submitted = false;
  bool reimbursed = false;
};
namespace header {
// The title fills its 32 bytes; a 32-character title has no NUL.
constexpr TextField kTitle{0, 32}, kLocation{32, 41}, kPurpose{74, 41};
constexpr std::size_t kCashAdvance = 116, kSubmitted = 183, kReimbursed = 184;
}  // namespace header

// One expense record.
struct Expense {
  std::int16_t second = 0, minute = 0, hour = 0, day = 1, month = 1,
               year = 2000, dayOfWeek = 0;  // 0 Sunday
  std::int16_t categoryIndex = 0;
  std::int16_t expenseType = 0;  // 0 business, 1 deductible, 2 personal
  std::uint8_t receipt = 0, selected = 1, companyPaid = 0;
  std::int32_t amount = 0;  // in units of 10^-amountDecimals
  std::int16_t amountDecimals = 2;
  std::int32_t odometerStart = 0, odometerEnd = 0;  // tenths
  std::int32_t mileageRate = 0;                     // thousandths
  std::int32_t exchangeRate = 0;  // 10^-exchangeDecimals; 0: not set
  std::uint8_t exchangeDecimals = 0;
  // In order: two texts the handheld keeps for itself, category, payment
  // type, folder, description, detail name, detail location, detail
  // description, extra, currency name, currency prefix.
  std::array<std::string, kExpenseTextCount> texts;
};
namespace expense {
constexpr std::size_t kSecond = 0, kMinute = 2, kHour = 4, kDay = 6,
                      kMonth = 8, kYear = 10, kDayOfWeek = 12,
                      kCategory = 20, kExpenseType = 24, kReceipt = 30,
                      kSelected = 31, kCompanyPaid = 33, kAmount = 34,
                      kOdometerStart = 38, kOdometerEnd = 42,
                      kMileageRate = 50, kExchangeRate = 64,
                      kExchangeDecimals = 68, kAmountDecimals = 74;
enum TextIndex {
  kText1, kText2, kCategoryText, kPaymentType, kFolder, kDescription,
  kDetailName, kDetailLocation, kDetailDescription, kExtra,
  kCurrencyName, kCurrencyPrefix
};
}  // namespace expense

// Encoders: false, with `error` naming the field, when a text does not fit
// (or an expense record would exceed kMaxRecordSize).
bool EncodePreferences(const Preferences& p, std::vector<std::uint8_t>& out,
                       std::string& error);
bool EncodeReportHeader(const ReportHeader& h, std::vector<std::uint8_t>& out,
                        std::string& error);
bool EncodeExpense(const Expense& e, std::vector<std::uint8_t>& out,
                   std::string& error);

// The 20 built-in category names, by index.
extern const std::array<const char*, 20> kBuiltInCategories;

}  // namespace palm

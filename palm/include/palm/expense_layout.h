// The Tallystrand handheld application's records as the handheld's side
// writes them: what each holds, and its encoder. Where each field sits is
// stated in palm/tally_records.h, which the conduit reads them by.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "palm/tally_records.h"

namespace palm {

namespace prefs = tally::prefs;
namespace header = tally::header;
namespace expense = tally::expense;

// The largest record a conduit accepts.
constexpr std::size_t kMaxRecordSize = 15000;

// Record 0 of the preferences database.
struct Preferences {
  std::uint32_t mileageRate = 0;  // thousandths
  std::string name, company, department, address, mailStop, city, region, postalCode, companyPhone, directPhone,
      employeeId, homeCurrencyName, homeCurrencyPrefix;
};

// The application information block of an expense database.
struct ReportHeader {
  std::string title, location, purpose;
  std::uint32_t cashAdvance = 0;  // hundredths
  bool submitted = false;
  bool reimbursed = false;
};

// One expense record.
struct Expense {
  std::int16_t second = 0, minute = 0, hour = 0, day = 1, month = 1, year = 2000, dayOfWeek = 0;  // 0 Sunday
  std::int16_t categoryIndex = 0;
  std::int16_t expenseType = 0;  // 0 business, 1 deductible, 2 personal
  std::uint8_t receipt = 0, selected = 1, companyPaid = 0;
  std::int32_t amount = 0;  // in units of 10^-amountDecimals
  std::int16_t amountDecimals = 2;
  std::int32_t odometerStart = 0, odometerEnd = 0;  // tenths
  std::int32_t mileageRate = 0;                     // thousandths
  std::int32_t exchangeRate = 0;                    // 10^-exchangeDecimals; 0: not set
  std::uint8_t exchangeDecimals = 0;
  // In order: two texts the handheld keeps for itself, category, payment
  // type, folder, description, detail name, detail location, detail
  // description, extra, currency name, currency prefix.
  std::array<std::string, expense::kTextCount> texts;
};

// Encoders: false, with `error` naming the field, when a text does not fit
// (or an expense record would exceed kMaxRecordSize).
bool EncodePreferences(const Preferences& p, std::vector<std::uint8_t>& out, std::string& error);
bool EncodeReportHeader(const ReportHeader& h, std::vector<std::uint8_t>& out, std::string& error);
bool EncodeExpense(const Expense& e, std::vector<std::uint8_t>& out, std::string& error);

// The 20 built-in category names, by index.
extern const std::array<const char*, 20> kBuiltInCategories;

}  // namespace palm

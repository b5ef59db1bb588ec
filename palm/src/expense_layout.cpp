/*
 * Turns the in-memory preferences, report header and expense into the byte blocks that are stored
 * in the databases. Each encoder fills a local zeroed buffer, writing numbers big-endian at the
 * offsets of the layout header, and moves it into the caller's vector at the end, so a failure
 * leaves that vector as it was and puts a message in error. Preferences and headers have a fixed
 * size with fixed-width texts; an expense has a fixed part followed by a run of NUL-terminated
 * texts.
 */
#include "palm/expense_layout.h"

#include <cstring>

#include "big_endian.h"

namespace palm {

// The order is data: the description reader stores a category's position here as its default index
// and falls back to 11, "Misc.", for other names. Inserting or sorting entries would change those
// numbers.
const std::array<const char*, 20> kBuiltInCategories = {
    "Breakfast", "Car Repair", "Car Wash", "Dinner",   "Entertainment", "Fares",   "Fuel",
    "Grocery",   "Lodging",    "Lunch",    "Mileage",  "Misc.",         "Parking", "Phone",
    "Rental",    "Shipping",   "Snack",    "Supplies", "Taxi",          "Tips"};

namespace {

bool PutText(std::vector<std::uint8_t>& out, tally::Field f, const std::string& text, const char* what,
             std::string& error) {
  // Exactly f.width bytes still fit, and then no NUL follows within the field. A shorter text is
  // padded by the zeros already in the buffer.
  if (text.size() > f.width || text.find('\0') != std::string::npos) {
    error = std::string(what) + " \"" + text + "\" is longer than " + std::to_string(f.width) + " characters";
    return false;
  }
  std::memcpy(out.data() + f.offset, text.data(), text.size());
  return true;
}

}  // namespace

bool EncodePreferences(const Preferences& p, std::vector<std::uint8_t>& out, std::string& error) {
  std::vector<std::uint8_t> r(prefs::kSize, 0);
  using namespace prefs;
  Put32(r.data() + kMileageRate.offset, p.mileageRate);
  // The chain stops at the first text that does not fit, so error names that one.
  const bool ok = PutText(r, kName, p.name, "the user name", error) &&
                  PutText(r, kCompany, p.company, "the company", error) &&
                  PutText(r, kDepartment, p.department, "the department", error) &&
                  PutText(r, kAddress, p.address, "the address", error) &&
                  PutText(r, kMailStop, p.mailStop, "the mail stop", error) &&
                  PutText(r, kCity, p.city, "the city", error) && PutText(r, kRegion, p.region, "the region", error) &&
                  PutText(r, kPostalCode, p.postalCode, "the postal code", error) &&
                  PutText(r, kCompanyPhone, p.companyPhone, "the company phone", error) &&
                  PutText(r, kDirectPhone, p.directPhone, "the direct phone", error) &&
                  PutText(r, kEmployeeId, p.employeeId, "the employee ID", error) &&
                  PutText(r, kHomeCurrencyName, p.homeCurrencyName, "the home currency name", error) &&
                  PutText(r, kHomeCurrencyPrefix, p.homeCurrencyPrefix, "the home currency prefix", error);
  if (!ok) return false;
  out = std::move(r);
  return true;
}

bool EncodeReportHeader(const ReportHeader& h, std::vector<std::uint8_t>& out, std::string& error) {
  std::vector<std::uint8_t> r(header::kSize, 0);
  using namespace header;
  if (!PutText(r, kTitle, h.title, "the title", error) || !PutText(r, kLocation, h.location, "the location", error) ||
      !PutText(r, kPurpose, h.purpose, "the purpose", error))
    return false;
  Put32(r.data() + kCashAdvance.offset, h.cashAdvance);
  r[kSubmitted.offset] = h.submitted ? 1 : 0;
  r[kReimbursed.offset] = h.reimbursed ? 1 : 0;
  out = std::move(r);
  return true;
}

bool EncodeExpense(const Expense& e, std::vector<std::uint8_t>& out, std::string& error) {
  std::vector<std::uint8_t> r(expense::kFixedSize, 0);
  std::uint8_t* p = r.data();
  using namespace expense;
  // The casts to unsigned keep the two's complement bits of signed values: an amount of -1250 is
  // stored below as FF FF FB 1E.
  Put16(p + kSecond.offset, std::uint16_t(e.second));
  Put16(p + kMinute.offset, std::uint16_t(e.minute));
  Put16(p + kHour.offset, std::uint16_t(e.hour));
  Put16(p + kDay.offset, std::uint16_t(e.day));
  Put16(p + kMonth.offset, std::uint16_t(e.month));
  Put16(p + kYear.offset, std::uint16_t(e.year));
  Put16(p + kDayOfWeek.offset, std::uint16_t(e.dayOfWeek));
  Put16(p + kCategory.offset, std::uint16_t(e.categoryIndex));
  Put16(p + kExpenseType.offset, std::uint16_t(e.expenseType));
  p[kReceipt.offset] = e.receipt;
  p[kSelected.offset] = e.selected;
  p[kCompanyPaid.offset] = e.companyPaid;
  Put32(p + kAmount.offset, std::uint32_t(e.amount));
  Put32(p + kOdometerStart.offset, std::uint32_t(e.odometerStart));
  Put32(p + kOdometerEnd.offset, std::uint32_t(e.odometerEnd));
  Put32(p + kMileageRate.offset, std::uint32_t(e.mileageRate));
  Put32(p + kExchangeRate.offset, std::uint32_t(e.exchangeRate));
  p[kExchangeDecimals.offset] = e.exchangeDecimals;
  Put16(p + kAmountDecimals.offset, std::uint16_t(e.amountDecimals));
  // The texts have no offsets or lengths, so a reader finds them by counting NULs. An empty text
  // must still leave its one zero byte, and a NUL inside a text would shift the ones after it.
  // Growing r can move its storage, so p must not be used from here on.
  for (std::size_t i = 0; i < e.texts.size(); ++i) {
    if (e.texts[i].find('\0') != std::string::npos) {
      error = "text " + std::to_string(i + 1) + " holds a NUL character";
      return false;
    }
    r.insert(r.end(), e.texts[i].begin(), e.texts[i].end());
    r.push_back(0);
  }
  // The size is known once the texts are in, so the limit is checked last.
  if (r.size() > kMaxRecordSize) {
    error = "the expense record would be " + std::to_string(r.size()) + " bytes, more than the " +
            std::to_string(kMaxRecordSize) + " a record may hold";
    return false;
  }
  out = std::move(r);
  return true;
}

}  // namespace palm

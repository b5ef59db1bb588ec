/*
 * Turns one transfer file into the user information, the expense items and the report. The reader
 * fills a TransferData, from which the builders make owned copies, so the results outlive the
 * reader's storage. Order matters: the currency table must exist before the items, which refer to
 * currencies by their index in it. The caller's objects are replaced at the very end, after
 * everything that can fail.
 */
#include "receiver/core/transfer_import.h"

#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

#include "platform/paths.h"
#include "platform/regional.h"
#include "receiver/core/labels.h"

namespace {

// A fixed-width text of the reader's storage: up to its first NUL, never
// past the field.
template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  // A text that fills the field has no NUL; strnlen then stops at N.
  return std::string(field, strnlen(field, N));
}

// A text of an expense record; the empty text when none was received.
std::string_view RecordTextView(const ts::StoredExpense& expense, std::int16_t code) {
  // The view points into the reader's storage and must not be kept past its release.
  const char* text = ts::StoredExpenseText(expense, code);
  return text ? std::string_view(text) : std::string_view();
}

std::string RecordText(const ts::StoredExpense& expense, std::int16_t code) {
  return std::string(RecordTextView(expense, code));
}

// Compares exactly, case included: "Fuel" is built in, while "fuel" and an empty name count as
// custom.
bool IsBuiltInCategory(std::string_view name) {
  // Measured once: each expense asks twice.
  static const auto names = [] {
    std::array<std::string_view, kCategoryCount20> views;
    for (int i = 0; i < kCategoryCount20; ++i) views[static_cast<std::size_t>(i)] = BuiltInCategoryName20(i);
    return views;
  }();
  for (std::string_view builtIn : names)
    if (name == builtIn) return true;
  return false;
}

// Zero or negative decimals give 1.0, leaving the number undivided.
double PowerOfTen(int exponent) { return exponent <= 0 ? 1.0 : std::pow(10.0, exponent); }

// Releases the reader's storage on every way out of the import.
class ReleaseOnExit {
 public:
  explicit ReleaseOnExit(ts::TransferData& data) : m_Data(data) {}
  ~ReleaseOnExit() { ts::ReleaseTransferData(m_Data); }
  ReleaseOnExit(const ReleaseOnExit&) = delete;
  ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;

 private:
  ts::TransferData& m_Data;
};

}  // namespace

// The rate is an integer with a count of decimals: 12345 with 4 decimals is 1.2345. A rate of 0
// means none was given and becomes 1.0, so the currency counts one to one.
double ExpenseRate(const ts::ExpenseRecord& record) {
  if (record.exchangeRate == 0) return 1.0;
  return record.exchangeRate / PowerOfTen(record.exchangeRateDecimals);
}

// Scaled like the rate, but zero stays zero: 1999 with 2 decimals is 19.99.
double ExpenseAmount(const ts::ExpenseRecord& record) { return record.amount / PowerOfTen(record.amountDecimals); }

std::int32_t ExpenseTime(const ts::ExpenseRecord& record) { return ExpenseTime(record, plat::LocalZone()); }

std::int32_t ExpenseTime(const ts::ExpenseRecord& record, const plat::LocalZone& zone) {
  std::tm local{};
  // std::tm counts years from 1900 and months from 0: May 2003 becomes 103 and 4.
  local.tm_year = record.year - 1900;
  local.tm_mon = record.month - 1;
  local.tm_mday = record.day;
  local.tm_hour = record.hour;
  local.tm_min = record.minute;
  local.tm_sec = record.second;
  local.tm_isdst = -1;  // daylight saving as the library finds it for the date
  std::int64_t time = zone.MakeLocalTime(local);
  // Seconds past 19 January 2038 do not fit. The -1 is not above zero, so the report file writes
  // it as an empty date field.
  if (time < std::numeric_limits<std::int32_t>::min() || time > std::numeric_limits<std::int32_t>::max()) return -1;
  return static_cast<std::int32_t>(time);
}

// The position serves as the currency's Index because BuildCurrencies numbers the table by
// position. The fallback 0 is the home currency.
std::int16_t FindCurrencyIndex(const CUserInfo& userInfo, std::string_view name) {
  for (std::size_t i = 0; i < userInfo.Currencies.size(); ++i)
    if (userInfo.Currencies[i].Name && *userInfo.Currencies[i].Name == name) return static_cast<std::int16_t>(i);
  return 0;
}

// Puts the home currency first and then each further currency name once, in the order the expenses
// bring them. With home USD and expenses in EUR, USD, EUR, GBP the table is USD 0, EUR 1, GBP 2. A
// currency's default rate comes from the first expense that uses it.
void BuildCurrencies(const ts::TransferData& data, CUserInfo& userInfo) {
  auto& table = userInfo.Currencies;
  table.clear();

  CCurrencyEntry home;
  home.Name = FieldText(data.user.homeCurrencyName);
  home.Prefix = FieldText(data.user.homeCurrencyPrefix);
  // Stays 1.0 when no expense is in the home currency.
  home.DefRate = 1.0;
  for (std::int32_t i = 0; i < data.expenseCount; ++i) {
    const ts::StoredExpense& expense = *data.expenses[static_cast<std::size_t>(i)];
    if (RecordTextView(expense, ts::TextCurrencyName) == *home.Name) {
      home.DefRate = ExpenseRate(expense.record);
      break;
    }
  }
  // Added before the scan below, so that expenses in the home currency find it known.
  table.push_back(std::move(home));

  for (std::int32_t i = 0; i < data.expenseCount; ++i) {
    const ts::StoredExpense& expense = *data.expenses[static_cast<std::size_t>(i)];
    const std::string_view name = RecordTextView(expense, ts::TextCurrencyName);
    bool known = false;
    // The entries made here all have a Name, so it is read without a check.
    for (const CCurrencyEntry& entry : table)
      if (*entry.Name == name) {
        known = true;
        break;
      }
    if (known) continue;
    CCurrencyEntry entry;
    entry.Name = std::string(name);
    entry.Prefix = RecordText(expense, ts::TextCurrencyPrefix);
    entry.DefRate = ExpenseRate(expense.record);
    table.push_back(std::move(entry));
  }

  std::string suffix = LoadLabel(kLabelCurrencySuffix);
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i].Index = static_cast<std::int16_t>(i);
    table[i].Suffix = suffix;
  }
}

void BuildMiscCategories(const ts::TransferData& data, CUserInfo& userInfo) {
  userInfo.MiscCategories.clear();
  std::string num = LoadLabel(kLabelMiscCategoryNum);
  for (std::int32_t i = 0; i < data.expenseCount; ++i) {
    const ts::StoredExpense& expense = *data.expenses[static_cast<std::size_t>(i)];
    const std::string_view name = RecordTextView(expense, ts::TextCategory);
    if (IsBuiltInCategory(name)) continue;
    CMiscCategoryEntry entry;
    entry.Name = std::string(name);
    // Taken before the entry is added, so serial numbers start at 1.
    entry.Ser = static_cast<std::int32_t>(userInfo.MiscCategories.size()) + 1;
    entry.Num = num;
    entry.PerDiem = 1.0;
    userInfo.MiscCategories.push_back(std::move(entry));
  }
}

std::unique_ptr<CUserInfo> BuildUserInfo(const ts::TransferData& data) {
  // Static, so it holds for the whole program. GetCategoryDesc then names categories from the same
  // 20-name table that IsBuiltInCategory compares with.
  CUserInfo::m_PDAType = 2;
  auto info = std::make_unique<CUserInfo>();
  const ts::UserRecord& user = data.user;

  // Fields copied from the record are present even when empty, and are written as a pair of
  // quotes. Division and Email are not set here and stay absent.
  info->Name = FieldText(user.userName);
  if (info->Name->empty()) info->Name = LoadLabel(kLabelUserName);
  info->Company = FieldText(user.company);
  info->Department = FieldText(user.department);
  info->Address = FieldText(user.address);
  info->MailStop = FieldText(user.mailStop);
  info->City = FieldText(user.city);
  info->Region = FieldText(user.region);
  info->PostalCode = FieldText(user.postalCode);
  info->CompanyPhone = FieldText(user.companyPhone);
  info->DirectPhone = FieldText(user.directPhone);
  info->EmpID = FieldText(user.employeeId);

  info->DistanceMultiplier = 0.0;
  info->DistanceLabel = LoadLabel(kLabelDistance);
  info->DistanceLabelShort = *info->DistanceLabel;
  info->CityLabel = LoadLabel(kLabelCity);
  info->RegionLabel = LoadLabel(kLabelRegion);
  info->PostalCodeLabel = LoadLabel(kLabelPostalCode);
  // Matches BuildCurrencies, which puts the home currency at index 0.
  info->HomeCountryIndex = 0;
  info->ClassifyBy = LoadLabel(kLabelClassifyBy);

  std::string num = LoadLabel(kLabelCategoryNum);
  for (int i = 0; i < kCategoryCount20; ++i) info->Categories.push_back({std::string(BuiltInCategoryName20(i)), num});
  BuildCurrencies(data, *info);
  BuildMiscCategories(data, *info);
  // The handheld's rate is in thousandths: 365 becomes 0.365.
  info->ReimbursementRate = user.mileageRate * 0.001;
  return info;
}

// Needs a userInfo whose Currencies are already built from the same data; otherwise the lookup by
// name falls back to 0.
std::vector<CExpenseItem> BuildExpenseItems(const ts::TransferData& data, const CUserInfo& userInfo,
                                            const plat::LocalZone& zone) {
  std::vector<CExpenseItem> items(static_cast<std::size_t>(data.expenseCount));
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ts::StoredExpense& expense = *data.expenses[i];
    const ts::ExpenseRecord& record = expense.record;
    CExpenseItem& item = items[i];
    item.Date = ExpenseTime(record, zone);
    item.Cat = record.categoryIndex;
    item.Cur = FindCurrencyIndex(userInfo, RecordTextView(expense, ts::TextCurrencyName));
    item.XRate = ExpenseRate(record);
    item.Amt = ExpenseAmount(record);
    item.Des = RecordText(expense, ts::TextDescription);
    item.Rcpt = record.hasReceipt;
    item.Fldr = RecordText(expense, ts::TextFolder);
    item.Paid = RecordText(expense, ts::TextPaymentType);
    item.Bus = record.companyPaid;
    item.Type = record.expenseType;
    item.Found = record.selected;
    const std::string_view category = RecordTextView(expense, ts::TextCategory);
    // Misc is set for custom categories alone, and its presence makes the item write that name
    // instead of the one Cat selects.
    if (!IsBuiltInCategory(category)) item.Misc = CMiscCategory{std::string(category)};
    // Details and Mileage are set for each imported item, so their fields come out as quoted texts
    // and numbers, not as empty fields.
    item.Details = CExpenseDetails{RecordText(expense, ts::TextDetailLocation), RecordText(expense, ts::TextDetailName),
                                   RecordText(expense, ts::TextDetailDescription)};
    CMileage mileage;
    double start = record.odometerStart;
    double end = record.odometerEnd;
    // Readings are in tenths: 12345 becomes 1234.5. Zero and negative readings are kept as they
    // are.
    mileage.Od1 = record.odometerStart > 0 ? start * 0.1 : start;
    mileage.Od2 = record.odometerEnd > 0 ? end * 0.1 : end;
    // Uses the unscaled readings, so the factor applies once: 12345 to 12845 gives 50.0. The
    // absolute value makes the order of the readings irrelevant.
    mileage.Miles = std::fabs(end - start) * 0.1;
    mileage.PerMile = record.mileageRate * 0.001;
    item.Mileage = mileage;
  }
  return items;
}

std::unique_ptr<CExpenseReport> BuildExpenseReport(const ts::TransferData& data, std::string_view fileName,
                                                   const plat::LocalZone& zone) {
  constexpr std::size_t kMaxTitleFromFileName = 31;
  auto report = std::make_unique<CExpenseReport>();
  const ts::ReportHeaderRecord& header = data.report;

  report->Title = FieldText(header.title);
  // The title falls back in steps: the header's own, then the first 31 characters of the file
  // name, then the label.
  if (report->Title->empty()) {
    report->Title = std::string(fileName.substr(0, kMaxTitleFromFileName));
    if (report->Title->empty()) report->Title = LoadLabel(kLabelReportTitle);
  }
  report->Type = 0;
  // The advance is in hundredths: 5000 becomes 50.0.
  report->Advances = header.cashAdvance * 0.01;
  report->Location = FieldText(header.location);
  report->Purpose = FieldText(header.purpose);
  report->Submitted = header.submitted;
  report->Reimbursed = header.reimbursed;

  std::int16_t selected = 0;
  for (std::int32_t i = 0; i < data.expenseCount; ++i) {
    const ts::StoredExpense& expense = *data.expenses[static_cast<std::size_t>(i)];
    if (expense.record.selected == 1) ++selected;
    std::int32_t time = ExpenseTime(expense.record, zone);
    // The first expense sets both dates, so the report's initial values never take part in the
    // comparison.
    if (i == 0 || time < report->EarliestDate) report->EarliestDate = time;
    if (i == 0 || time > report->LatestDate) report->LatestDate = time;
  }
  report->NumberSelected = selected;
  report->Expenses = static_cast<std::int16_t>(data.expenseCount);
  return report;
}

std::uint16_t ImportTransferFile(std::string_view fileName, std::string_view fullPath,
                                 std::unique_ptr<CUserInfo>& userInfo, std::vector<CExpenseItem>& items,
                                 std::unique_ptr<CExpenseReport>& report) {
  // About 20 KB of slots: kept off the stack.
  auto data = std::make_unique<ts::TransferData>();
  ts::RecordFile file;
  // Set up before reading, so that what a failed read has already stored is released too. Declared
  // after data, it is destroyed first, while the storage it refers to still exists.
  ReleaseOnExit release(*data);
  ts::ResultCode result = ts::ReadTransferFile(file, plat::HostPath(fullPath), *data);
  // Tested before the result code: a read that fails before the first expense reports 301, not the
  // reader's own code.
  if (data->expenseCount == 0) return kErrNoExpenseData;
  if (result != 0) return result;

  // TZ read once for all the import's dates.
  const plat::LocalZone zone;
  // Built into locals: if a builder throws, the caller's three objects are untouched.
  std::unique_ptr<CUserInfo> newUserInfo = BuildUserInfo(*data);
  std::vector<CExpenseItem> newItems = BuildExpenseItems(*data, *newUserInfo, zone);
  std::unique_ptr<CExpenseReport> newReport = BuildExpenseReport(*data, fileName, zone);

  // These moves do not throw, so the three are replaced together or not at all.
  userInfo = std::move(newUserInfo);
  items = std::move(newItems);
  report = std::move(newReport);
  return 0;
}

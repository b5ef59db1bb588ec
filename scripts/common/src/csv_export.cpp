/*
 * Turns the text of one expense report into a CSV table with a line for each expense whose date
 * lies in a given range. ReportToCsv hands the text to the report reader, which fills gState, and
 * then loops over the expenses. Every ReadExpense overwrites gState.expense, so Row has to format
 * an expense before the next one is read. Report texts pass through TextField for encoding and
 * quoting, while dates, numbers and flags are joined as they stand.
 */
#include "scripts/common/csv_export.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "platform/encoding.h"
#include "scripts/common/item_reader.h"
#include "scripts/common/report_reader.h"

namespace script {

namespace {

constexpr std::string_view kHeader =
    "Date,Category,Amount,HomeAmount,Currency,ExchangeRate,PaymentType,Description,DetailLocation,"
    "DetailDescription,Folder,Attendees,ExpenseType,CompanyPaid,HasReceipt,Miles,RatePerMile,OdometerStart,"
    "OdometerEnd";

// A report text as a cell text: UTF-8, kept from being taken for a formula.
std::string TextField(const std::string& cp1252) {
  std::string text = plat::Cp1252ToUtf8(cp1252);
  // The apostrophe goes in before CsvField runs, so it lands inside any quotes: =A1,B1 becomes
  // "'=A1,B1". Numbers do not come through here, so a negative amount keeps its plain minus sign.
  if (!text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos) text.insert(0, 1, '\'');
  return CsvField(text);
}

// The shortest text that reads back as the same double.
std::string NumberField(double value) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

// Four-place fixed point, with at least two decimals: "12.50", "10.005".
std::string Fixed4Field(std::int64_t fixed4) {
  const bool negative = fixed4 < 0;
  // Negating in unsigned arithmetic also gives the right magnitude for the lowest int64 value,
  // which has no positive counterpart.
  const unsigned long long magnitude =
      negative ? 0ULL - static_cast<unsigned long long>(fixed4) : static_cast<unsigned long long>(fixed4);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%s%llu.%04llu", negative ? "-" : "", magnitude / 10000, magnitude % 10000);
  // Four decimals are always printed, so the string is long enough for the size - 3 lookup.
  // Trimming stops when the point is third from the end: 125000 prints as 12.5000 and is cut to
  // 12.50, while 100050 stops at 10.005.
  std::string text = buffer;
  while (text.back() == '0' && text[text.size() - 3] != '.') text.pop_back();
  return text;
}

// The amount in the home currency as the scripts reckon it; empty when the
// exchange rate gives none (0, or too small for the amount).
std::string HomeAmountField(const Expense& e) {
  if (e.ExchangeRate == 0) return {};
  // Rounded twice, first to four places and then to cents, halves going up. An amount of 1 at rate
  // 8 gives 0.125, held as 1250, and comes out as 0.13. A quotient outside the fixed-point range
  // leaves the field empty.
  const auto q = RoundToFixed4(e.AmountValue() / e.ExchangeRate);
  if (!q) return {};
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.2f", RoundCentsHalfUp(*q));
  return buffer;
}

const char* YesNo(bool value) { return value ? "Yes" : "No"; }

std::string Row(const Expense& e) {
  // Odometer readings mean something only for mileage; other expenses carry
  // zeros there.
  const bool mileage =
      e.Category == "Mileage" || e.Miles != 0 || e.RatePerMile != 0 || e.OdometerStart != 0 || e.OdometerEnd != 0;
  auto reading = [&](double v) { return mileage ? NumberField(v) : std::string(); };
  // The order must match the column names in kHeader one for one; DetailName fills the Attendees
  // column.
  const std::string fields[] = {
      IsoDate(e.ExpenseDate),      TextField(e.Category),          Fixed4Field(e.Amount),    HomeAmountField(e),
      TextField(e.Currency),       NumberField(e.ExchangeRate),    TextField(e.PaymentType), TextField(e.Description),
      TextField(e.DetailLocation), TextField(e.DetailDescription), TextField(e.Folder),      TextField(e.DetailName),
      TextField(e.ExpenseType),    YesNo(e.CompanyPaid),           YesNo(e.HasReceipt),      reading(e.Miles),
      reading(e.RatePerMile),      reading(e.OdometerStart),       reading(e.OdometerEnd)};
  std::string row;
  for (const auto& field : fields) {
    if (&field != fields) row += ',';
    row += field;
  }
  return row + "\r\n";
}

}  // namespace

// Both bounds are inclusive and either may be absent. An undated expense passes only when there is
// no bound at all, since its zero date would otherwise count as a real day in 1899.
bool DateRange::Contains(const ScriptDate& date) const {
  if (!from && !to) return true;
  if (date == ScriptDate{}) return false;
  const long serial = DateToSerial(date);
  return (!from || serial >= DateToSerial(*from)) && (!to || serial <= DateToSerial(*to));
}

std::string_view CsvHeader() { return kHeader; }

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string IsoDate(const ScriptDate& date) {
  if (date == ScriptDate{}) return {};
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
  return buffer;
}

// Takes exactly YYYY-MM-DD. Each number must use up its whole width, and the date must come back
// unchanged from its serial, so 1999-02-30 is refused unless the conversion returns that same
// date.
std::optional<ScriptDate> ParseIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto number = [&](std::size_t at, std::size_t length, int& out) {
    const auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + length, out);
    return ec == std::errc() && end == text.data() + at + length;
  };
  ScriptDate date;
  if (!number(0, 4, date.year) || !number(5, 2, date.month) || !number(8, 2, date.day)) return std::nullopt;
  if (date.month < 1 || date.month > 12 || date.day < 1 || SerialToDate(DateToSerial(date)) != date)
    return std::nullopt;
  return date;
}

CsvTable ReportToCsv(std::string reportContent, const DateRange& range) {
  ReadReportText(std::move(reportContent));
  CsvTable table;
  table.text = std::string(kHeader) + "\r\n";
  while (!gState.reportFile->OnlyLineEndsLeft()) {
    if (!ReadExpense()) throw ScriptError("expense line " + std::to_string(table.expenses + 1) + " cannot be read");
    // Counted before the range test, so that the check against the header's total covers the
    // expenses left out as well.
    ++table.expenses;
    if (!range.Contains(gState.expense.ExpenseDate)) continue;
    table.text += Row(gState.expense);
    ++table.rows;
  }
  CloseReportFile();
  const Value& total = gState.HeaderValues[ts::report::kTotalExpenses];
  // Only a shortfall is an error: more expenses than the header announces are accepted, and a
  // total that is not a number skips the check.
  if (IsNumber(total) && std::get<double>(total) > static_cast<double>(table.expenses))
    throw ScriptError("the file ends after " + std::to_string(table.expenses) + " of its " +
                      NumberField(std::get<double>(total)) + " expenses");
  return table;
}

}  // namespace script

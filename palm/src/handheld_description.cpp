/*
 * Converts a JSON description into Palm databases in memory, and moves such databases to and from
 * a folder of .pdb files. DescribeHandheld wraps the JSON in Object, whose getters check type,
 * range and spelling, and passes the pieces to the Read functions, which fill the layout structs
 * and have them encoded into records. A problem found on the way is thrown as DescriptionError
 * with the path of its field and becomes the error text at the top. One Context runs through the
 * reading and carries the next record ID and the latest expense time, so the order of reading
 * decides the IDs.
 */
#include "palm/handheld_description.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>

#include "palm/expense_layout.h"
#include "platform/calendar.h"
#include "platform/encoding.h"
#include "platform/text.h"

namespace palm {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Raised while reading a description; caught at the top with its field.
struct DescriptionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Being noreturn lets callers use it as a guard: the code after a failed check can rely on the
// checked condition.
[[noreturn]] void Fail(const std::string& path, const std::string& what) { throw DescriptionError(path + ": " + what); }

// A description text (UTF-8) in Windows-1252; refused when a character has
// no Windows-1252 form or the text holds a NUL.
std::string ToCp1252(const std::string& utf8, const std::string& path) {
  std::string text = plat::Utf8ToCp1252(utf8);
  // A differing count of question marks is the sign that the converter put one in place of a
  // character. Comparing counts, rather than looking for a '?', lets a text such as "Lunch?"
  // through.
  if (std::count(text.begin(), text.end(), '?') != std::count(utf8.begin(), utf8.end(), '?'))
    Fail(path, "holds a character that Windows-1252 cannot represent");
  if (text.find('\0') != std::string::npos) Fail(path, "holds a NUL character");
  return text;
}

// A decimal number as written: "12.50" is 1250 with 2 places.
struct Decimal {
  std::int64_t mantissa = 0;
  int places = 0;
};

// One JSON object of the description, with the path of its field for
// messages; every key must be known, so that a misspelt field is noticed.
class Object {
 public:
  // "comment" is allowed in every object and is not read, which gives authors a place for notes in
  // a format that has none.
  Object(const json& j, std::string path, std::set<std::string> keys) : j_(j), path_(std::move(path)) {
    if (!j.is_object()) Fail(path_, "expected an object { ... }");
    keys.insert("comment");
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!keys.count(it.key())) Fail(Path(it.key()), "unknown field");
  }

  // Builds names such as reports[0].expenses[2].date as objects nest; the top object has an empty
  // path and adds no leading dot.
  std::string Path(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }
  bool Has(const std::string& key) const { return j_.contains(key); }
  const json& At(const std::string& key) const { return j_.at(key); }

  std::string Text(const std::string& key, const std::string& fallback = "") const {
    // The fallback is returned as it is, so it must already be in Windows-1252.
    if (!Has(key)) return fallback;
    const json& v = At(key);
    if (!v.is_string()) Fail(Path(key), "expected a text in double quotes");
    return ToCp1252(v.get<std::string>(), Path(key));
  }
  // Asks for the field to be present; an empty text passes, and callers that mind check for it
  // themselves.
  std::string RequiredText(const std::string& key) const {
    if (!Has(key)) Fail(Path(key), "missing");
    return Text(key);
  }
  std::string FixedText(const std::string& key, std::size_t width) const {
    std::string t = Text(key);
    // The width counts bytes after conversion, so an accented letter that takes two bytes in UTF-8
    // counts as one here.
    if (t.size() > width) Fail(Path(key), "\"" + t + "\" is longer than " + std::to_string(width) + " characters");
    return t;
  }

  bool Flag(const std::string& key, bool fallback) const {
    if (!Has(key)) return fallback;
    if (!At(key).is_boolean()) Fail(Path(key), "expected true or false");
    return At(key).get<bool>();
  }

  std::int64_t Integer(const std::string& key, std::int64_t min, std::int64_t max, std::int64_t fallback) const {
    if (!Has(key)) return fallback;
    const json& v = At(key);
    // true and false are taken as 1 and 0 before the range check, so a range passed in should
    // include both.
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (!v.is_number_integer()) Fail(Path(key), "expected a whole number");
    const std::int64_t n = v.get<std::int64_t>();
    if (n < min || n > max)
      Fail(Path(key), std::to_string(n) + " is not between " + std::to_string(min) + " and " + std::to_string(max));
    return n;
  }

  // A decimal in a string ("12.50") or a whole JSON number.
  std::optional<Decimal> Number(const std::string& key, int maxPlaces, bool allowNegative) const {
    if (!Has(key)) return std::nullopt;
    const json& v = At(key);
    std::string text;
    if (v.is_number_integer()) {
      text = std::to_string(v.get<std::int64_t>());
    } else if (v.is_string()) {
      text = v.get<std::string>();
    } else if (v.is_number()) {
      Fail(Path(key),
           "write a number with decimals as a text, such as \"12.50\", so "
           "that its decimal places are kept");
    } else {
      Fail(Path(key), "expected a number such as \"12.50\"");
    }
    Decimal d;
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    std::size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '.' && !point) {
        point = true;
        continue;
      }
      if (c < '0' || c > '9') Fail(Path(key), "\"" + text + "\" is not a number such as \"12.50\"");
      // Tests before multiplying that the new mantissa stays within 32 bits: 214748364 may be
      // followed by a 7, giving 2147483647, but not by an 8. Decimal places use up the same
      // digits, so callers can narrow the mantissa to 32 bits.
      if (d.mantissa > (std::numeric_limits<std::int32_t>::max() - (c - '0')) / 10)
        Fail(Path(key), "\"" + text + "\" is too large");
      d.mantissa = d.mantissa * 10 + (c - '0');
      ++digits;
      if (point) ++d.places;
    }
    // Refuses "", "-", "." and "5.", while ".5" is accepted as 5 with one place.
    if (digits == 0 || (point && d.places == 0)) Fail(Path(key), "\"" + text + "\" is not a number such as \"12.50\"");
    if (negative && !allowNegative) Fail(Path(key), "must not be negative");
    if (d.places > maxPlaces)
      Fail(Path(key), "\"" + text + "\" has more than " + std::to_string(maxPlaces) + " decimal places");
    if (negative) d.mantissa = -d.mantissa;
    return d;
  }

  // A decimal in units of 10^-places exactly ("0.5" as thousandths: 500).
  std::int64_t Scaled(const std::string& key, int places, bool allowNegative, std::int64_t fallback) const {
    // Number has already refused more than the wanted places, so the loop below has just to append
    // zeros and nothing is rounded. "0.5" with places 3 arrives as 5 with one place and grows to
    // 50, then 500.
    std::optional<Decimal> d = Number(key, places, allowNegative);
    if (!d) return fallback;
    std::int64_t v = d->mantissa;
    for (int p = d->places; p < places; ++p) {
      v *= 10;
      // Checked after each step: v was within 32 bits before it, so one multiplication by 10
      // cannot overflow the 64-bit value.
      if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min())
        Fail(Path(key), "is too large");
    }
    return v;
  }

  const std::string& path() const { return path_; }

 private:
  // A reference, not a copy: the parsed JSON must outlive the Object and must not be changed
  // meanwhile.
  const json& j_;
  std::string path_;
};

const json& ArrayAt(const Object& o, const std::string& key) {
  // Static, because a reference to it is returned when the list is left out; callers can loop over
  // the result either way.
  static const json empty = json::array();
  if (!o.Has(key)) return empty;
  if (!o.At(key).is_array()) Fail(o.Path(key), "expected a list [ ... ]");
  return o.At(key);
}

void ReadDate(const Object& o, Expense& e) {
  const std::string path = o.Path("date");
  if (!o.Has("date") || !o.At("date").is_string()) Fail(path, "expected a date such as \"2027-03-08\"");
  const std::string date = o.At("date").get<std::string>();
  int y = 0, m = 0, d = 0;
  char tail = 0;
  // The %c matches if something follows the day, which makes the count 4 instead of 3. The length
  // check demands the zeros, so "2027-3-8" is refused.
  if (std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 || date.size() != 10)
    Fail(path, "\"" + date + "\" is not a date such as \"2027-03-08\"");
  // Palm times count from 1904, so earlier years are refused. The month is tested before
  // DaysInMonth is asked about it.
  if (y < 1904 || y > 9999 || m < 1 || m > 12 || d < 1 || d > plat::DaysInMonth(y, m))
    Fail(path, "\"" + date + "\" is not a calendar date");
  int hh = 0, mm = 0, ss = 0;
  if (o.Has("time")) {
    const std::string tpath = o.Path("time");
    if (!o.At("time").is_string()) Fail(tpath, "expected a time such as \"19:30\"");
    const std::string time = o.At("time").get<std::string>();
    const int n = std::sscanf(time.c_str(), "%2d:%2d:%2d%c", &hh, &mm, &ss, &tail);
    // Two numbers must fill 5 characters and three must fill 8. The tests for negative values are
    // needed because %2d also reads "-1".
    if (!((n == 2 && time.size() == 5) || (n == 3 && time.size() == 8)) || hh > 23 || mm > 59 || ss > 59 || hh < 0 ||
        mm < 0 || ss < 0)
      Fail(tpath, "\"" + time + "\" is not a time such as \"19:30\" or \"19:30:15\"");
  }
  e.year = std::int16_t(y);
  e.month = std::int16_t(m);
  e.day = std::int16_t(d);
  e.hour = std::int16_t(hh);
  e.minute = std::int16_t(mm);
  e.second = std::int16_t(ss);
  // Days are numbered from Sunday as 0. 2027-03-08 is day 20885, which leaves 4 after division by
  // 7; 4 + 11 is 15, and 15 % 7 is 1, a Monday. Adding 11 rather than 4 keeps the sum positive for
  // dates before 1970, where the remainder can be as low as -6.
  const std::int64_t days = plat::DaysFromCivil(y, m, d);
  e.dayOfWeek = std::int16_t(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
}

struct Context {
  // One counter serves the records of all databases in a description, so no two of them share an
  // ID.
  std::uint32_t nextUniqueId = 0x100001;
  std::uint32_t latestTime = 0;  // of every expense, for the preferences
};

std::uint32_t ExpenseDayTime(const Expense& e) {
  return PalmTimeFromUnix(plat::DaysFromCivil(e.year, e.month, e.day) * 86400 + e.hour * 3600 + e.minute * 60 +
                          e.second);
}

// Reads one expense into an encoded record. It takes the next ID from uniqueId and reports the
// expense's time in when, from which the caller dates the report. The user's preferences supply
// the currency and mileage rate that the expense leaves out.
PdbRecord ReadExpense(const json& j, const std::string& path, const Preferences& user, std::uint32_t& uniqueId,
                      std::uint32_t& when) {
  const Object o(j, path, {"date",     "time",        "category", "categoryIndex", "type",        "amount", "payment",
                           "folder",   "description", "detail",   "extra",         "text1",       "text2",  "currency",
                           "odometer", "mileageRate", "receipt",  "selected",      "companyPaid", "dirty"});
  Expense e;
  ReadDate(o, e);
  when = ExpenseDayTime(e);
  using namespace expense;
  e.texts[kCategoryText] = o.RequiredText("category");
  if (e.texts[kCategoryText].empty()) Fail(o.Path("category"), "must not be empty");
  const auto builtIn = std::find(kBuiltInCategories.begin(), kBuiltInCategories.end(), e.texts[kCategoryText]);
  // A name that is not built in gets index 11, the place of "Misc." in kBuiltInCategories, and
  // keeps its own text. The comparison is exact, so "lunch" counts as not built in.
  const std::int64_t defaultIndex = builtIn != kBuiltInCategories.end() ? builtIn - kBuiltInCategories.begin() : 11;
  e.categoryIndex = std::int16_t(o.Integer("categoryIndex", 0, 32767, defaultIndex));

  if (o.Has("type")) {
    if (!o.At("type").is_string()) Fail(o.Path("type"), "expected \"business\", \"deductible\" or \"personal\"");
    const std::string t = plat::AsciiLower(o.At("type").get<std::string>());
    if (t == "business")
      e.expenseType = 0;
    else if (t == "deductible")
      e.expenseType = 1;
    else if (t == "personal")
      e.expenseType = 2;
    else
      Fail(o.Path("type"), "expected \"business\", \"deductible\" or \"personal\"");
  }

  e.texts[kText1] = o.Text("text1");
  e.texts[kText2] = o.Text("text2");
  e.texts[kPaymentType] = o.Text("payment");
  e.texts[kFolder] = o.Text("folder");
  e.texts[kDescription] = o.Text("description");
  e.texts[kExtra] = o.Text("extra");
  if (o.Has("detail")) {
    const Object d(o.At("detail"), o.Path("detail"), {"name", "location", "description"});
    e.texts[kDetailName] = d.Text("name");
    e.texts[kDetailLocation] = d.Text("location");
    e.texts[kDetailDescription] = d.Text("description");
  }

  // The home currency is the default. A "currency" object replaces both texts, so leaving out its
  // prefix clears the home prefix instead of pairing it with a foreign name.
  e.texts[kCurrencyName] = user.homeCurrencyName;
  e.texts[kCurrencyPrefix] = user.homeCurrencyPrefix;
  if (o.Has("currency")) {
    const Object c(o.At("currency"), o.Path("currency"), {"name", "prefix", "rate"});
    e.texts[kCurrencyName] = c.RequiredText("name");
    e.texts[kCurrencyPrefix] = c.Text("prefix");
    if (std::optional<Decimal> rate = c.Number("rate", 9, false)) {
      if (rate->mantissa == 0) Fail(c.Path("rate"), "must not be 0 (leave it out when not set)");
      // The rate is kept as digits and places: "1.0825" is stored as 10825 with 4 decimals.
      e.exchangeRate = std::int32_t(rate->mantissa);
      e.exchangeDecimals = std::uint8_t(rate->places);
    }
  }

  const bool hasOdometer = o.Has("odometer");
  // The user's rate steps in when there are odometer readings; without them a missing rate is 0.
  // Rates are in thousandths, "0.655" being 655.
  e.mileageRate = std::int32_t(o.Scaled("mileageRate", 3, false, hasOdometer ? user.mileageRate : 0));
  if (hasOdometer) {
    const Object od(o.At("odometer"), o.Path("odometer"), {"start", "end"});
    if (!od.Has("start") || !od.Has("end")) Fail(od.path(), "needs both start and end");
    // Readings are in tenths, so "12.5" is 125.
    e.odometerStart = std::int32_t(od.Scaled("start", 1, false, 0));
    e.odometerEnd = std::int32_t(od.Scaled("end", 1, false, 0));
  }

  // A written amount wins over the odometer, and its places are kept: "12.50" is 1250 with 2
  // decimals, while the bare number 12 is 12 with none.
  if (std::optional<Decimal> amount = o.Number("amount", 6, true)) {
    e.amount = std::int32_t(amount->mantissa);
    e.amountDecimals = std::int16_t(amount->places);
  } else if (hasOdometer) {
    // What the handheld computes: distance times rate, in cents, halves up.
    const std::int64_t tenths = std::abs(std::int64_t(e.odometerEnd) - e.odometerStart);
    // Tenths times thousandths gives ten-thousandths, and dividing by 100 leaves cents. A distance
    // of 12.5 at 0.655 is 125 * 655 = 81875; adding 50 and dividing gives 819, or 8.19. Both
    // factors are within 32 bits, so the product fits in 64.
    const std::int64_t cents = (tenths * e.mileageRate + 50) / 100;
    if (cents > std::numeric_limits<std::int32_t>::max())
      Fail(o.Path("odometer"), "the distance times the mileage rate is too large an amount");
    e.amount = std::int32_t(cents);
    e.amountDecimals = 2;
  } else {
    Fail(o.Path("amount"), "missing (only an expense with odometer readings may leave it out)");
  }

  e.receipt = o.Flag("receipt", false) ? 1 : 0;
  e.selected = std::uint8_t(o.Integer("selected", 0, 255, 1));
  e.companyPaid = o.Flag("companyPaid", false) ? 1 : 0;

  PdbRecord r;
  std::string error;
  if (!EncodeExpense(e, r.data, error)) Fail(path, error);
  // 0x40 is the record's dirty bit, which marks it as changed on the handheld; expenses carry it
  // unless the description says "dirty": false.
  r.attributes = o.Flag("dirty", true) ? 0x40 : 0;
  r.uniqueId = uniqueId++;
  return r;
}

// Builds one database per report: the encoded header goes in the appInfo block and each expense
// becomes a record, in the order of the list.
PdbDatabase ReadReport(const json& j, const std::string& path, const Preferences& user, Context& ctx) {
  const Object o(j, path,
                 {"database", "title", "location", "purpose", "cashAdvance", "submitted", "reimbursed", "expenses"});
  ReportHeader h;
  // The title must be present but may be empty, as long as "database" then supplies a usable name.
  if (!o.Has("title")) Fail(o.Path("title"), "missing");
  h.title = o.FixedText("title", header::kTitle.width);
  h.location = o.FixedText("location", header::kLocation.width);
  h.purpose = o.FixedText("purpose", header::kPurpose.width);
  h.cashAdvance = std::uint32_t(o.Scaled("cashAdvance", 2, false, 0));
  h.submitted = o.Flag("submitted", false);
  h.reimbursed = o.Flag("reimbursed", false);

  PdbDatabase db;
  db.name = o.Text("database", h.title);
  // The name must leave room for its closing NUL in kNameSize bytes. The title serves as name by
  // default, so the message points at whichever field was used.
  if (db.name.empty() || db.name.size() >= kNameSize)
    Fail(o.Path(o.Has("database") ? "database" : "title"),
         "a database name has 1 to 31 characters (give a shorter \"database\")");
  db.type = tally::kExpenseDbType;
  db.creator = tally::kCreator;
  db.version = 1;
  std::vector<std::uint8_t> block;
  std::string error;
  if (!EncodeReportHeader(h, block, error)) Fail(path, error);
  db.appInfo = std::move(block);

  const json& expenses = ArrayAt(o, "expenses");
  for (std::size_t i = 0; i < expenses.size(); ++i) {
    const std::string epath = o.Path("expenses") + "[" + std::to_string(i) + "]";
    std::uint32_t when = 0;
    db.records.push_back(ReadExpense(expenses[i], epath, user, ctx.nextUniqueId, when));
    db.modificationTime = std::max(db.modificationTime, when);
  }
  // The times come from the expenses and not from the clock, so the same description gives the
  // same times on each run.
  db.creationTime = db.modificationTime;
  db.modificationNumber = std::uint32_t(db.records.size());
  // Taken after the records were read, so the seed lies beyond the IDs used so far.
  db.uniqueIdSeed = ctx.nextUniqueId;
  ctx.latestTime = std::max(ctx.latestTime, db.modificationTime);
  return db;
}

Preferences ReadUser(const Object& o) {
  Preferences p;
  using namespace prefs;
  p.name = o.FixedText("name", kName.width);
  p.company = o.FixedText("company", kCompany.width);
  p.department = o.FixedText("department", kDepartment.width);
  p.address = o.FixedText("address", kAddress.width);
  p.mailStop = o.FixedText("mailStop", kMailStop.width);
  p.city = o.FixedText("city", kCity.width);
  p.region = o.FixedText("region", kRegion.width);
  p.postalCode = o.FixedText("postalCode", kPostalCode.width);
  p.companyPhone = o.FixedText("companyPhone", kCompanyPhone.width);
  p.directPhone = o.FixedText("directPhone", kDirectPhone.width);
  p.employeeId = o.FixedText("employeeId", kEmployeeId.width);
  p.mileageRate = std::uint32_t(o.Scaled("mileageRate", 3, false, 0));
  if (o.Has("homeCurrency")) {
    const Object c(o.At("homeCurrency"), o.Path("homeCurrency"), {"name", "prefix"});
    p.homeCurrencyName = c.FixedText("name", kHomeCurrencyName.width);
    p.homeCurrencyPrefix = c.FixedText("prefix", kHomeCurrencyPrefix.width);
  }
  return p;
}

// Four bytes after conversion to Windows-1252, blanks included, since the code is packed into 32
// bits.
std::uint32_t ReadCode(const Object& o, const std::string& key) {
  const std::string code = o.RequiredText(key);
  if (code.size() != 4) Fail(o.Path(key), "expected a 4-character code such as \"DATA\"");
  return FourCC(code);
}

// Adds a database that is not an expense report, with plain texts as records. Its IDs continue
// from the same counter.
PdbDatabase ReadOtherDatabase(const json& j, const std::string& path, Context& ctx) {
  const Object o(j, path, {"name", "type", "creator", "records"});
  PdbDatabase db;
  db.name = o.RequiredText("name");
  if (db.name.empty() || db.name.size() >= kNameSize) Fail(o.Path("name"), "a database name has 1 to 31 characters");
  db.type = ReadCode(o, "type");
  db.creator = ReadCode(o, "creator");
  const json& records = ArrayAt(o, "records");
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string rpath = o.Path("records") + "[" + std::to_string(i) + "]";
    if (!records[i].is_string()) Fail(rpath, "expected the record's text");
    const std::string text = ToCp1252(records[i].get<std::string>(), rpath);
    PdbRecord r;
    r.data.assign(text.begin(), text.end());
    // The text is stored with a closing NUL, so an empty string still makes a record of one byte.
    r.data.push_back(0);
    r.uniqueId = ctx.nextUniqueId++;
    db.records.push_back(std::move(r));
  }
  db.uniqueIdSeed = ctx.nextUniqueId;
  return db;
}

}  // namespace

// Parses the JSON, then builds the preferences database, the reports and the other databases in
// that order. The user comes first because reading an expense needs the home currency and mileage
// rate. On failure out keeps its old content.
bool DescribeHandheld(std::string_view jsonText, std::vector<PdbDatabase>& out, std::string& error) {
  json j;
  try {
    j = json::parse(jsonText);
  } catch (const json::parse_error& e) {
    error = std::string("the description is not valid JSON: ") + e.what();
    return false;
  }
  try {
    const Object top(j, "", {"preferencesDatabase", "user", "reports", "otherDatabases"});
    if (!top.Has("user")) Fail("user", "missing");
    if (!top.Has("reports")) Fail("reports", "missing");
    Context ctx;
    const Preferences user =
        ReadUser(Object(top.At("user"), "user",
                        {"name", "company", "department", "address", "mailStop", "city", "region", "postalCode",
                         "companyPhone", "directPhone", "employeeId", "mileageRate", "homeCurrency"}));
    std::vector<PdbDatabase> dbs;
    PdbDatabase prefsDb;
    prefsDb.name = top.Text("preferencesDatabase", "TallystrandPrefs");
    if (prefsDb.name.empty() || prefsDb.name.size() >= kNameSize)
      Fail("preferencesDatabase", "a database name has 1 to 31 characters");
    prefsDb.type = tally::kPreferencesType;
    prefsDb.creator = tally::kCreator;
    prefsDb.version = 1;
    PdbRecord record0;
    if (!EncodePreferences(user, record0.data, error)) Fail("user", error);
    record0.attributes = 0x40;
    // The preferences record takes the first ID, 0x100001, and the expenses follow from 0x100002.
    record0.uniqueId = ctx.nextUniqueId++;
    prefsDb.records.push_back(std::move(record0));
    dbs.push_back(std::move(prefsDb));

    const json& reports = ArrayAt(top, "reports");
    for (std::size_t i = 0; i < reports.size(); ++i)
      dbs.push_back(ReadReport(reports[i], "reports[" + std::to_string(i) + "]", user, ctx));
    // Filled in now because the latest expense time and the next free ID are known once the
    // reports are read. The preferences are thus dated like the newest expense, or 0 when there is
    // none.
    dbs[0].creationTime = dbs[0].modificationTime = ctx.latestTime;
    dbs[0].modificationNumber = 1;
    dbs[0].uniqueIdSeed = ctx.nextUniqueId;

    // These go behind the reports, and the check for equal names below turns a position back into
    // a field by that order: position 0 is the preferences, and with two reports position 3 is
    // otherDatabases[0].
    const json& others = ArrayAt(top, "otherDatabases");
    for (std::size_t i = 0; i < others.size(); ++i)
      dbs.push_back(ReadOtherDatabase(others[i], "otherDatabases[" + std::to_string(i) + "]", ctx));

    // A handheld holds one database of each name.
    for (std::size_t i = 0; i < dbs.size(); ++i)
      for (std::size_t k = 0; k < i; ++k)
        if (dbs[i].name == dbs[k].name)
          Fail(i <= reports.size() ? "reports[" + std::to_string(i - 1) + "]"
                                   : "otherDatabases[" + std::to_string(i - 1 - reports.size()) + "]",
               "a second database named \"" + dbs[i].name + "\" (give it another \"database\" name)");
    out = std::move(dbs);
    return true;
  } catch (const DescriptionError& e) {
    error = e.what();
    return false;
  }
}

// Makes the folder hold exactly the given databases as far as .pdb files go: existing ones are
// removed first, whatever the case of their extension, so that none from an earlier run is read
// back. Other files stay.
bool WriteHandheldFolder(const std::string& hostFolder, const std::vector<PdbDatabase>& databases, std::string& error) {
  std::error_code ec;
  fs::create_directories(hostFolder, ec);
  if (ec) {
    error = hostFolder + ": " + ec.message();
    return false;
  }
  for (const fs::directory_entry& e : fs::directory_iterator(hostFolder, ec)) {
    if (e.is_regular_file() && plat::EqualAsciiNoCase(e.path().extension().string(), ".pdb")) fs::remove(e.path(), ec);
  }
  for (std::size_t i = 0; i < databases.size(); ++i) {
    char name[32];
    // The padded number makes sorting by name equal to the order of the list for up to 1000
    // databases: db002 sorts before db010. A larger count still fits the buffer.
    std::snprintf(name, sizeof name, "db%03zu.pdb", i);
    if (!WritePdbFile((fs::path(hostFolder) / name).string(), databases[i], error)) return false;
  }
  return true;
}

// Reads the .pdb files of a folder back in name order, which restores the order
// WriteHandheldFolder was given. One unreadable file fails the whole call and leaves databases
// unchanged; a folder without such files gives an empty list.
bool ReadHandheldFolder(const std::string& hostFolder, std::vector<PdbDatabase>& databases, std::string& error) {
  std::error_code ec;
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::directory_iterator(hostFolder, ec))
    if (e.is_regular_file() && e.path().extension() == ".pdb") files.push_back(e.path());
  // When the folder cannot be opened the loop runs zero times, so this check is what tells a
  // missing folder from an empty one.
  if (ec) {
    error = hostFolder + ": " + ec.message();
    return false;
  }
  // A directory is listed in no fixed order, so the sort is needed for a repeatable result.
  std::sort(files.begin(), files.end());
  std::vector<PdbDatabase> dbs(files.size());
  for (std::size_t i = 0; i < files.size(); ++i)
    if (!ReadPdbFile(files[i].string(), dbs[i], error)) return false;
  databases = std::move(dbs);
  return true;
}

}  // namespace palm

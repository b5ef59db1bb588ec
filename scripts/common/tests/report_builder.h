// Report files as the receiver writes them, put together line by line.
#pragma once

#include <string>
#include <vector>

namespace script::test {

// The "TotalExpenses" value that stands for the number of expense lines
// given, as the receiver writes it.
inline constexpr const char* kCountExpenses = "(count)";

// As it stands, a valid version 3 report with two categories, two currencies and no expenses.
// Tests change the members they care about and call Build. Values go into the file as given, so
// quotes and # marks are part of the strings.
struct ReportText {
  // Kept as text, so a test can ask for an older or newer version; the reader treats mileage
  // differently for "1", "2" and "3".
  std::string version = "3";
  // One value for each key in Build, in the same order; the position is also the slot in
  // gState.HeaderValues, so headerValues[7] is the earliest date. An empty string here leaves
  // nothing after the comma and reads as EmptyValue, unlike a pair of quotes, which reads as an
  // empty text.
  std::vector<std::string> headerValues = {"\"Expense\"",
                                           "250.000000",
                                           "\"Boston\"",
                                           "\"Sales visit\"",
                                           "0",
                                           "0",
                                           "2",
                                           "#3/1/99 9:00:00 AM#",
                                           "#3/4/99 6:15:00 PM#",
                                           "Null",
                                           "Null",
                                           "Null",
                                           kCountExpenses,
                                           "\"Ann Smith\"",
                                           "\"Acme\"",
                                           "\"Sales\"",
                                           "\"1 Main St\"",
                                           "\"Springfield\"",
                                           "\"IL\"",
                                           "\"62701\"",
                                           "\"555-0100\"",
                                           "\"555-0101\"",
                                           "\"E42\"",
                                           "\"MS 7\"",
                                           "\"ann@acme.example\"",
                                           "\"East\"",
                                           "\"\"",
                                           "\"\"",
                                           "\"\"",
                                           "\"\"",
                                           "1.000000",
                                           "\"Miles\"",
                                           "\"mi\"",
                                           "\"City\"",
                                           "\"State\"",
                                           "\"ZIP\"",
                                           "0.310000",
                                           "\"US Dollar\"",
                                           "\"Project\""};
  // Whole lines without their line ends. The count line before them comes from the size of the
  // list.
  std::vector<std::string> categories = {"0, \"Breakfast\", \"\"", "1, \"Lunch\", \"\""};
  // Index, name, symbol, suffix and default rate. The dollar has only a symbol and the euro only a
  // suffix, so both ways to a currency label are covered.
  std::vector<std::string> currencies = {"0, \"US Dollar\", \"$\", \"\", 1.000000",
                                         "1, \"Euro\", \"\", \"EUR\", 0.900000"};
  // Finished lines, from ExpenseLine::Build or written out by hand.
  std::vector<std::string> expenses;

  // Puts the blocks in the fixed order the reader expects: version, header, categories,
  // currencies, the placeholder block and the expenses. Nothing is stored, so a report can be
  // changed and built again.
  std::string Build() const {
    // Has 39 entries, matched to headerValues by position. A value added there needs its key here
    // at the same place.
    static const char* const kKeys[] = {"ReportType",
                                        "CashAdvance",
                                        "Location",
                                        "Purpose",
                                        "Submitted",
                                        "Reimbursed",
                                        "NumSelected",
                                        "EarliestDate",
                                        "LatestDate",
                                        "<futureData1>",
                                        "<futureData2>",
                                        "<futureData3>",
                                        "TotalExpenses",
                                        "Name",
                                        "Comp",
                                        "Dept",
                                        "Addr",
                                        "City",
                                        "Region",
                                        "PostalCode",
                                        "CompPhone",
                                        "DirPhone",
                                        "EmpID",
                                        "MailStop",
                                        "Email",
                                        "Division",
                                        "<Future:>",
                                        "<Future:>",
                                        "<Future:>",
                                        "<Future:>",
                                        "DistanceMultiplier",
                                        "DistanceLabel",
                                        "DistanceLabelShort",
                                        "CityLabel",
                                        "RegionLabel",
                                        "PostalCodeLabel",
                                        "MileageRate",
                                        "HomeCurrency",
                                        "ClassifyBy"};
    std::string s = "FmtVersionNum, " + version + "\r\n";
    // Runs over the values, so a shorter list leaves out the last header lines, while one longer
    // than kKeys would read past the end of the array.
    for (std::size_t i = 0; i < headerValues.size(); ++i) {
      // The marker is compared as text and replaced at build time, so expenses added later are
      // counted: three lines give "TotalExpenses, 3". Any other text in that slot is written as it
      // is, whatever the number of lines.
      const std::string value = headerValues[i] == kCountExpenses ? std::to_string(expenses.size()) : headerValues[i];
      s += std::string(kKeys[i]) + ", " + value + "\r\n";
    }
    s += "NumCategories, " + std::to_string(categories.size()) + "\r\n";
    for (const auto& c : categories) s += c + "\r\n";
    s += "NumCurrencies, " + std::to_string(currencies.size()) + "\r\n";
    for (const auto& c : currencies) s += c + "\r\n";
    // A block with a count of 1 and one line of its own. The expenses start right after it.
    s += "<futureIndex>, 1\r\n0, \"<place holder>\", \"<place holder>\"\r\n";
    for (const auto& e : expenses) s += e + "\r\n";
    return s;
  }
};

// One expense line; the fields not given are those of a plain business
// expense in US dollars.
struct ExpenseLine {
  // Build adds no quotes or # marks to this field, so an empty string gives an item with nothing
  // in it, which the reader takes as an undated expense.
  std::string date = "#3/2/99 12:30:00 PM#";
  std::string category = "Lunch";
  std::string currency = "US Dollar";
  std::string rate = "1.000000";
  // Goes out without quotes, as numbers do. A test that wants text in its place puts the quotes
  // into the string.
  std::string amount = "12.500000";
  std::string description = "";
  std::string receipt = "1";
  std::string folder = "";
  std::string paid = "Cash";
  std::string companyPaid = "0";
  std::string type = "Business";
  std::string selected = "1";
  std::string location = "", name = "", detail = "";
  std::string miles = "0.000000", perMile = "0.000000", od1 = "0.000000", od2 = "0.000000";

  // Writes 24 items: 19 fields and five empty ones at the end. The reader takes fields by
  // position, so their order must stay as it is.
  std::string Build() const {
    // Adds the quotes but escapes nothing; a quote inside the text would end the item early.
    auto q = [](const std::string& t) { return "\"" + t + "\""; };
    const std::vector<std::string> fields = {
        date,    q(category), q(currency), rate,    amount,    q(description), receipt, q(folder), q(paid), companyPaid,
        q(type), selected,    q(location), q(name), q(detail), miles,          perMile, od1,       od2,     "",
        "",      "",          "",          ""};
    std::string s;
    // The last item gets a comma too, so the line ends in ", " before its line end, as in the
    // receiver's own lines.
    for (const auto& f : fields) s += f + ", ";
    return s;
  }
};

}  // namespace script::test

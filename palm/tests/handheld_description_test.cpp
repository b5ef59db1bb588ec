/*
 * Feeds JSON descriptions to palm::DescribeHandheld and checks the databases that come back by
 * their raw bytes. Descriptions that must be accepted go in through Describe, and Field and Text
 * then cut strings out of the records; refused ones call the reader directly and are matched
 * against a piece of its error. Two layout tests share one small description, in which database 0
 * holds the preferences and database 1 the report. The remaining tests load the sample from the
 * source tree, send it through a folder and back, and check that its expenses are varied enough.
 */
#include "palm/handheld_description.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <algorithm>
#include <map>
#include <set>
#include <fstream>
#include <sstream>

#include "../src/big_endian.h"
#include "palm/expense_layout.h"
#include "temp_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Keeps the NULs inside the width, so a comparison also checks the padding after a short text. The
// range must lie inside b: nothing here tests it.
std::string Field(const Bytes& b, std::size_t offset, std::size_t width) {
  return std::string(reinterpret_cast<const char*>(&b[offset]), width);
}
// Stops at the first NUL, which has to come before the end of b. Adding the result's size plus 1
// to the offset gives the start of the next text in a packed list.
std::string Text(const Bytes& b, std::size_t offset) { return std::string(reinterpret_cast<const char*>(&b[offset])); }

// A refusal fails the test and prints the reason, but does not stop it: the caller still receives
// whatever list there is.
std::vector<palm::PdbDatabase> Describe(const std::string& json) {
  std::vector<palm::PdbDatabase> dbs;
  std::string error;
  EXPECT_TRUE(palm::DescribeHandheld(json, dbs, error)) << error;
  return dbs;
}

// The three expenses take different paths: the first fills nearly every field and uses the home
// currency, the second gets its amount from an odometer, and the third has a custom category, a
// foreign currency and the dirty flag off. The layout tests hold numbers derived from these
// values, so a change here has to be carried over to them.
const char kSmall[] = R"({
  "user": { "name": "Zoë Quist", "company": "Acme", "city": "Lyon", "postalCode": "69002",
            "employeeId": "E-7", "mileageRate": "0.5",
            "homeCurrency": { "name": "Euro", "prefix": "€" } },
  "reports": [
    { "title": "Lyon Visit", "location": "Lyon", "purpose": "Audit", "cashAdvance": "150.5",
      "submitted": true,
      "expenses": [
        { "date": "2026-03-12", "time": "19:30:05", "category": "Dinner", "amount": "123.45",
          "payment": "Cash", "folder": "Trips", "description": "Café Brun",
          "detail": { "name": "A. Client", "location": "Bouchon", "description": "Talks" },
          "extra": "x", "text1": "t1", "text2": "t2", "receipt": true, "companyPaid": true,
          "type": "Deductible", "selected": 2 },
        { "date": "2024-02-29", "category": "Mileage", "odometer": { "start": "98", "end": "99.5" } },
        { "date": "2026-01-01", "category": "lunch", "amount": -5,
          "currency": { "name": "US Dollar", "prefix": "$", "rate": "1.0850" }, "dirty": false }
      ] }
  ] })";

TEST(HandheldDescription, LaysOutThePreferencesRecordAtItsOffsets) {
  const std::vector<palm::PdbDatabase> dbs = Describe(kSmall);
  ASSERT_EQ(dbs.size(), 2u);
  const palm::PdbDatabase& p = dbs[0];
  EXPECT_EQ(p.name, "TallystrandPrefs");
  EXPECT_EQ(p.type, palm::FourCC("Tlyp"));
  EXPECT_EQ(p.creator, palm::FourCC("Tlys"));
  ASSERT_EQ(p.records.size(), 1u);
  const Bytes& r = p.records[0].data;
  // Stops the test on a wrong size, because the fixed offsets below would otherwise read past the
  // record.
  ASSERT_EQ(r.size(), 471u);
  EXPECT_EQ(palm::Get32(&r[6]), 500u);  // thousandths
  // The UTF-8 input is stored as Windows-1252, where ë is one byte: 9 bytes of name and 22 NULs
  // fill the 31-byte field.
  EXPECT_EQ(Field(r, 50, 31), std::string("Zo\xEB Quist") + std::string(22, '\0'));
  EXPECT_EQ(Text(r, 81), "Acme");
  EXPECT_EQ(Text(r, 172), "Lyon");
  EXPECT_EQ(Text(r, 204), "69002");
  EXPECT_EQ(Text(r, 250), "E-7");
  EXPECT_EQ(Text(r, 306), "Euro");
  // The length is passed because the literal holds NULs, at which a plain conversion to a string
  // would stop. The euro sign shrinks from three UTF-8 bytes to the single byte 0x80.
  EXPECT_EQ(Field(r, 337, 5), std::string("\x80\0\0\0\0", 5));
  EXPECT_EQ(Text(r, 112), "");  // department left empty
}

TEST(HandheldDescription, LaysOutTheReportHeaderAndExpenseRecords) {
  const std::vector<palm::PdbDatabase> dbs = Describe(kSmall);
  const palm::PdbDatabase& d = dbs[1];
  EXPECT_EQ(d.name, "Lyon Visit");
  EXPECT_EQ(d.type, palm::FourCC("Tlyd"));
  // The header lives in the optional application info block, so its presence is asserted before it
  // is dereferenced.
  ASSERT_TRUE(d.appInfo);
  const Bytes& h = *d.appInfo;
  ASSERT_EQ(h.size(), 186u);
  EXPECT_EQ(Text(h, 0), "Lyon Visit");
  EXPECT_EQ(Text(h, 32), "Lyon");
  EXPECT_EQ(Text(h, 74), "Audit");
  EXPECT_EQ(palm::Get32(&h[116]), 15050u);  // hundredths
  EXPECT_EQ(h[183], 1);
  EXPECT_EQ(h[184], 0);

  ASSERT_EQ(d.records.size(), 3u);
  const Bytes& e = d.records[0].data;
  // Pairs of offset and 16-bit value. The time 19:30:05 is stored from seconds up to hours, then
  // come day, month and year, and at offset 12 the weekday worked out from the date: 12 March 2026
  // is a Thursday, 4 when Sunday is 0.
  const std::uint16_t fixed[][2] = {{0, 5},     {2, 30}, {4, 19}, {6, 12}, {8, 3},
                                    {10, 2026}, {12, 4}, {20, 3}, {24, 1}, {74, 2}};
  for (auto [offset, value] : fixed) EXPECT_EQ(palm::Get16(&e[offset]), value) << "offset " << offset;
  EXPECT_EQ(e[30], 1);                     // receipt
  EXPECT_EQ(e[31], 2);                     // selected as given
  EXPECT_EQ(e[33], 1);                     // company paid
  EXPECT_EQ(palm::Get32(&e[34]), 12345u);  // amount
  EXPECT_EQ(palm::Get32(&e[50]), 0u);      // no odometer: no mileage rate
  EXPECT_EQ(palm::Get32(&e[64]), 0u);      // home currency: rate not set
  // Twelve NUL-terminated texts after the 78-byte fixed part.
  std::string texts(reinterpret_cast<const char*>(&e[78]), e.size() - 78);
  // The explicit length of 67 counts the embedded and final NULs. Comparing everything after the
  // fixed part also proves that nothing follows the twelfth text. The order differs from the JSON:
  // category, payment and folder come before the description, and the currency's name and prefix
  // come last.
  EXPECT_EQ(texts, std::string("t1\0t2\0Dinner\0Cash\0Trips\0Caf\xE9 Brun\0A. Client\0Bouchon\0"
                               "Talks\0x\0Euro\0\x80\0",
                               67));
  EXPECT_EQ(d.records[0].attributes, 0x40);  // dirty unless told otherwise

  const Bytes& m = d.records[1].data;  // a leap day, a Thursday, a mileage expense
  EXPECT_EQ(palm::Get16(&m[12]), 4);
  EXPECT_EQ(palm::Get16(&m[20]), 10);    // "Mileage" is built-in index 10
  EXPECT_EQ(palm::Get32(&m[38]), 980u);  // tenths
  EXPECT_EQ(palm::Get32(&m[42]), 995u);
  EXPECT_EQ(palm::Get32(&m[50]), 500u);  // the user's rate
  // The description gives no amount here, so it is computed: 995 - 980 = 15 tenths of a mile,
  // times 500 thousandths is 7500, and divided by 100 that leaves 75 hundredths.
  EXPECT_EQ(palm::Get32(&m[34]), 75u);   // 1.5 miles at 0.50 = 0.75
  EXPECT_EQ(palm::Get16(&m[74]), 2);
  // An empty text still takes its NUL, hence 9 bytes for nine of them; "Mileage" takes 8, "Euro" 5
  // and the one-byte prefix 2, so the twelve texts are all accounted for.
  EXPECT_EQ(m.size(), 78u + 9 + 8 + 5 + 2);  // nine empty texts, "Mileage", the currency

  const Bytes& f = d.records[2].data;  // custom category, negative amount, foreign currency
  // The lower-case "lunch" does not match the built-in "Lunch", so it gets 11, the index after the
  // last one seen for a built-in category here.
  EXPECT_EQ(palm::Get16(&f[20]), 11);
  // The JSON number -5 is stored unscaled, whereas the text "123.45" became 12345. Get32 gives an
  // unsigned value, so the cast is needed to compare the sign.
  EXPECT_EQ(std::int32_t(palm::Get32(&f[34])), -5);
  // This is 2 in the two expenses that name no currency and 0 in this one, which brings its own.
  EXPECT_EQ(palm::Get16(&f[74]), 0);
  // The text "1.0850" keeps four decimal places: 10850 ten-thousandths.
  EXPECT_EQ(palm::Get32(&f[64]), 10850u);
  EXPECT_EQ(f[68], 4);
  EXPECT_EQ(d.records[2].attributes, 0);
  const std::string ft(reinterpret_cast<const char*>(&f[78]), f.size() - 78);
  EXPECT_NE(ft.find(std::string("US Dollar\0$\0", 12)), std::string::npos);
}

// Every case is refused, and its error has to contain the path of the field at fault, with list
// positions counted from 0, or the general reason where no field applies.
TEST(HandheldDescription, BadDescriptionsNameTheField) {
  const std::string user = R"("user": {"name": "A"})";
  auto report = [&](const std::string& expense) {
    return "{" + user + R"(, "reports": [{"title": "T", "expenses": [)" + expense + "]}]}";
  };
  // Valid apart from the missing amount. A case appends the field it is about, so that the error
  // can come from one cause; appending nothing gives "amount: missing".
  const std::string ok = R"("date": "2026-01-02", "category": "Lunch")";
  // The name cases sit right at the limit of 30: 31 letters fail, and so do 30 letters plus é,
  // which the error quotes as the Windows-1252 byte. In the last case both readings and the rate
  // fit 32 bits, but 999999999 tenths times 999999 thousandths, divided by 100, is about 10^13 and
  // does not.
  struct Case {
    std::string json;
    const char* error;
  } cases[] = {
      {"{", "not valid JSON"},
      {R"({"reports": []})", "user: missing"},
      {"{" + user + "}", "reports: missing"},
      {"{" + user + R"(, "reports": [], "colour": 1})", "colour: unknown field"},
      {R"({"user": {"name": "A", "compnay": "x"}, "reports": []})", "user.compnay: unknown field"},
      {R"({"user": {"name": ")" + std::string(31, 'n') + R"("}, "reports": []})", "user.name: \"nnnn"},
      {R"({"user": {"name": ")" + std::string(30, 'n') + R"(é"}, "reports": []})",
       "user.name: \"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnn\xE9\" is longer than 30"},
      {R"({"user": {"name": "A", "mileageRate": "0.3255"}, "reports": []})",
       "user.mileageRate: \"0.3255\" has more than 3 decimal places"},
      {R"({"user": {"name": "日本"}, "reports": []})",
       "user.name: holds a character that Windows-1252 cannot represent"},
      {"{" + user + R"(, "reports": [{"location": "x"}]})", "reports[0].title: missing"},
      {"{" + user + R"(, "reports": [{"title": ")" + std::string(32, 't') + R"("}]})",
       "reports[0].title: a database name has 1 to 31"},
      {"{" + user + R"(, "reports": [{"title": "T", "cashAdvance": "-1"}]})",
       "reports[0].cashAdvance: must not be negative"},
      {"{" + user + R"(, "reports": [{"title": "T"}, {"title": "T"}]})", "reports[1]: a second database named \"T\""},
      {"{" + user + R"(, "reports": [{"title": "T", "submitted": "yes"}]})",
       "reports[0].submitted: expected true or false"},
      {report("{" + ok + R"(, "amount": 12.5})"),
       "reports[0].expenses[0].amount: write a number with decimals as a text"},
      {report("{" + ok + R"(, "amount": "12,50"})"), "expenses[0].amount: \"12,50\" is not a number"},
      {report("{" + ok + R"(, "amount": "99999999999"})"), "expenses[0].amount: \"99999999999\" is too large"},
      {report("{" + ok + "}"), "reports[0].expenses[0].amount: missing"},
      {report(R"({"date": "2026-02-29", "category": "Lunch", "amount": "1"})"),
       "expenses[0].date: \"2026-02-29\" is not a calendar date"},
      {report(R"({"date": "3/1/26", "category": "Lunch", "amount": "1"})"),
       "expenses[0].date: \"3/1/26\" is not a date"},
      {report("{" + ok + R"(, "amount": "1", "time": "24:00"})"), "expenses[0].time: \"24:00\" is not a time"},
      {report(R"({"date": "2026-01-02", "amount": "1"})"), "expenses[0].category: missing"},
      {report("{" + ok + R"(, "amount": "1", "type": "fun"})"), "expenses[0].type: expected \"business\""},
      {report("{" + ok + R"(, "amount": "1", "detail": {"who": "x"}})"), "expenses[0].detail.who: unknown field"},
      {report("{" + ok + R"(, "amount": "1", "currency": {"prefix": "$"}})"), "expenses[0].currency.name: missing"},
      {report("{" + ok + R"(, "amount": "1", "currency": {"name": "X", "rate": "0"}})"),
       "expenses[0].currency.rate: must not be 0"},
      {report("{" + ok + R"(, "odometer": {"start": "1"}})"), "expenses[0].odometer: needs both start and end"},
      {report("{" + ok + R"(, "amount": "1", "selected": 300})"), "expenses[0].selected: 300 is not between 0 and 255"},
      {report("{" + ok + R"(, "amount": "1", "description": ")" + std::string(15000, 'd') + "\"}"),
       "expenses[0]: the expense record would be"},
      {"{" + user + R"(, "reports": [], "otherDatabases": [{"name": "M", "type": "DAT", "creator": "memo"}]})",
       "otherDatabases[0].type: expected a 4-character code"},
      {"{" + user +
           R"(, "reports": [], "otherDatabases": [{"name": "M", "type": "DATA", "creator": "memo", "records": ["ok", "日本"]}]})",
       "otherDatabases[0].records[1]: holds a character that Windows-1252 cannot represent"},
      {report("{" + ok + R"(, "odometer": {"start": "0", "end": "99999999.9"}, "mileageRate": "999.999"})"),
       "expenses[0].odometer: the distance times the mileage rate is too large"},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that an error left by one case cannot satisfy the next.
    std::vector<palm::PdbDatabase> dbs;
    std::string error;
    EXPECT_FALSE(palm::DescribeHandheld(c.json, dbs, error)) << c.json;
    EXPECT_NE(error.find(c.error), std::string::npos) << "expected: " << c.error << "\ngot: " << error;
  }
}

// A file that cannot be opened yields an empty string, which then shows up as a refusal in
// Describe.
std::string SampleText() {
  std::ifstream in(std::string(PALM_TEST_SOURCE_DIR) + "/palm/sample/sample-handheld.json");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(HandheldDescription, TheSampleRoundTripsThroughAHandheldFolder) {
  const std::vector<palm::PdbDatabase> dbs = Describe(SampleText());
  ASSERT_EQ(dbs.size(), 7u);
  TempFolder dir;
  std::ofstream(dir / "faults") << "# keep me\n";
  // A database file from an earlier handheld must be removed, or it would be mixed in with the new
  // set when the folder is read. The faults file above is not a database and has to survive. Both
  // streams are temporaries, closed at the end of their statement, so the contents are on disk
  // before the folder is written.
  std::ofstream(dir / "db009.pdb") << "an old database";
  std::string error;
  ASSERT_TRUE(palm::WriteHandheldFolder(dir.path().string(), dbs, error)) << error;
  EXPECT_TRUE(std::filesystem::exists(dir / "faults"));
  EXPECT_FALSE(std::filesystem::exists(dir / "db009.pdb"));
  std::vector<palm::PdbDatabase> back;
  ASSERT_TRUE(palm::ReadHandheldFolder(dir.path().string(), back, error)) << error;
  // Comparing the vectors checks the order of the databases as well as their contents.
  EXPECT_EQ(back, dbs);
}

// What the report layouts need from the sample: checked on the records.
TEST(HandheldDescription, TheSampleCoversEveryKindOfExpense) {
  const std::vector<palm::PdbDatabase> dbs = Describe(SampleText());
  std::set<std::string> categories;
  bool foreign = false, companyPaid = false, personal = false, deductible = false, notSelected = false,
       odometer = false, withGuests = false;
  int submitted = 0;
  // A set per currency, so using the same rate twice counts once.
  std::map<std::string, std::set<std::uint32_t>> rates;  // per foreign currency
  for (const palm::PdbDatabase& db : dbs) {
    // This has to come before the header is dereferenced: other databases, such as the
    // preferences, need not have one, and their records are laid out differently.
    if (db.type != palm::tally::kExpenseDbType) continue;
    submitted += (*db.appInfo)[palm::header::kSubmitted.offset];
    for (const palm::PdbRecord& r : db.records) {
      const Bytes& e = r.data;
      std::vector<std::string> texts;
      // Each step skips the text just read and its NUL: after "t1" at 78 the next starts at 81,
      // and an empty text moves on by one. The body runs before the step, so texts.back() exists
      // by then.
      for (std::size_t at = 78; at < e.size(); at += texts.back().size() + 1) texts.push_back(Text(e, at));
      ASSERT_EQ(texts.size(), 12u);
      categories.insert(texts[2]);
      // A rate of 0 means "not set", as for the home currency, so such an expense does not count
      // as foreign.
      foreign |= texts[10] != "US Dollar" && palm::Get32(&e[64]) != 0;
      if (texts[10] != "US Dollar" && palm::Get32(&e[64]) != 0) rates[texts[10]].insert(palm::Get32(&e[64]));
      companyPaid |= e[33] == 1;
      personal |= palm::Get16(&e[24]) == 2;
      deductible |= palm::Get16(&e[24]) == 1;
      notSelected |= e[31] == 0;
      // Without an odometer both readings are equal, so a strictly larger end reading marks a real
      // trip.
      odometer |= palm::Get32(&e[42]) > palm::Get32(&e[38]);
      withGuests |= !texts[6].empty();
    }
  }
  for (const char* c :
       {"Breakfast",       "Lunch", "Dinner", "Entertainment", "Lodging",  "Taxi",     "Fares", "Parking",
        "Mileage",         "Tips",  "Fuel",   "Rental",        "Phone",    "Supplies", "Snack", "Misc.",
        "Trade Show Fees", "Toll",  "Tolls",  "Miscellaneous", "Shipping", "Car Wash"})
    EXPECT_TRUE(categories.count(c)) << c;
  EXPECT_TRUE(foreign && companyPaid && personal && deductible && notSelected && odometer && withGuests);
  // A weekly layout lists each rate a currency was used at.
  EXPECT_TRUE(std::any_of(rates.begin(), rates.end(), [](const auto& r) { return r.second.size() >= 2; }));
  EXPECT_EQ(submitted, 1);
}

// The personal lists need a report of a person's own expenses: deductible
// and not, with trips driven for them.
TEST(HandheldDescription, TheSampleHasAPersonalReport) {
  const std::vector<palm::PdbDatabase> dbs = Describe(SampleText());
  const auto db =
      std::find_if(dbs.begin(), dbs.end(), [](const palm::PdbDatabase& d) { return d.name == "Personal March 2026"; });
  // Has to stop the test when the report is missing, since db is dereferenced next.
  ASSERT_NE(db, dbs.end());
  int deductible = 0, personal = 0, trips = 0;
  for (const palm::PdbRecord& r : db->records) {
    const Bytes& e = r.data;
    const std::uint16_t type = palm::Get16(&e[24]);
    EXPECT_TRUE(type == 1 || type == 2) << "a business expense in the personal report";
    deductible += type == 1;
    personal += type == 2;
    std::vector<std::string> texts;  // the record's texts: the category is the third
    // Stops after three texts because the category at index 2 is the last one needed.
    for (std::size_t at = 78; at < e.size() && texts.size() < 3; at += texts.back().size() + 1)
      texts.push_back(Text(e, at));
    ASSERT_EQ(texts.size(), 3u);
    // Adds 1 when both conditions hold: a Mileage expense whose end reading equals its start is
    // not a trip.
    trips += texts[2] == "Mileage" && palm::Get32(&e[42]) > palm::Get32(&e[38]);
  }
  EXPECT_GE(deductible, 3);
  EXPECT_GE(personal, 3);
  EXPECT_GE(trips, 3);
}

}  // namespace

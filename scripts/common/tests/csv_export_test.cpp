/*
 * Checks how a report's text becomes a CSV table: the quoting of fields, ISO dates both ways, the
 * amounts, the guard against formulas, the date range and the refusal of damaged reports. The
 * fixture's tests build expense lines, wrap them with WithExpenses, hand the built text to
 * ReportToCsv and compare the lines that Rows cuts from the result. Row 0 is the header, so in an
 * unfiltered table expense n is row n.
 */
#include "scripts/common/csv_export.h"

#include <gtest/gtest.h>

#include "report_builder.h"
#include "script_fixture.h"

namespace script::test {
namespace {

// A comma, a quote, a CR or an LF makes a field quoted. A field of one quote comes out as four:
// the outer pair and the doubled one.
TEST(CsvFieldTest, QuotesOnlyFieldsThatNeedItAndDoublesTheirQuotes) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"a,b", "\"a,b\""},
      {"5\" pipe", "\"5\"\" pipe\""},
      {"line\nfeed", "\"line\nfeed\""},
      {"cr\rhere", "\"cr\rhere\""},
      {"\"", "\"\"\"\""},
  };
  for (const auto& [text, field] : cases) EXPECT_EQ(CsvField(text), field) << text;
}

TEST(CsvDateTest, IsoDatesBothWays) {
  EXPECT_EQ(IsoDate({1999, 3, 2}), "1999-03-02");
  EXPECT_EQ(IsoDate(ScriptDate{}), "");  // no date
  EXPECT_EQ(ParseIsoDate("2000-02-29"), (ScriptDate{2000, 2, 29}));
  // The digits must fill the 4-2-2 pattern exactly and the day must exist: 29 February passes in
  // 2000 but not in 1999, which is no leap year.
  for (const char* bad : {"1999-02-29", "1999-13-01", "1999-00-10", "1999-3-2", "99-03-02", "1999/03/02", "1999-03-02x",
                          "", "abcd-ef-gh"})
    EXPECT_FALSE(ParseIsoDate(bad)) << bad;
}

class CsvExportTest : public ScriptFixture {
 protected:
  // The count must match the lines, since a report that announces more than it holds fails to
  // read; the last test breaks this on purpose.
  static ReportText WithExpenses(std::vector<ExpenseLine> lines) {
    ReportText report;
    for (const auto& e : lines) report.expenses.push_back(e.Build());
    report.headerValues[12] = std::to_string(lines.size());  // TotalExpenses
    return report;
  }
  // Text after the last CR LF is dropped, so a final row without its line end shows up as a
  // missing row.
  static std::vector<std::string> Rows(const std::string& text) {
    std::vector<std::string> rows;
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
      rows.push_back(text.substr(at, end - at));
    return rows;
  }
};

// The third column is the amount as entered, the fourth that amount divided by the rate and
// rounded half up to cents: 100.00 at 1.5 gives 66.67, and 10.005 at 1 gives 10.01.
TEST_F(CsvExportTest, EveryFieldByKindWithAmountsAsTheScriptsReckonThem) {
  ExpenseLine lunch;
  lunch.description = "Team lunch";
  lunch.location = "Diner";
  lunch.name = "Ann, Bob";
  lunch.detail = "Kick-off";
  lunch.folder = "None";  // reads as no folder
  ExpenseLine euro;
  euro.currency = "Euro";
  euro.rate = "1.500000";
  euro.amount = "100.000000";
  euro.companyPaid = "1";
  euro.receipt = "0";
  euro.folder = "Paris";
  euro.type = "Personal";
  ExpenseLine halfCent;
  halfCent.amount = "10.005000";
  // A rate of zero cannot divide, so the fourth column stays empty, while the amount and the rate
  // 0 are still written.
  ExpenseLine noRate;
  noRate.rate = "0.000000";
  noRate.amount = "-3.250000";
  noRate.date = "";
  ExpenseLine mileage;
  mileage.category = "Mileage";
  mileage.amount = "7.085000";
  mileage.miles = "21.800000";
  mileage.perMile = "0.325000";
  mileage.od1 = "47602.300000";
  mileage.od2 = "47624.100000";
  const CsvTable table = ReportToCsv(WithExpenses({lunch, euro, halfCent, noRate, mileage}).Build(), {});
  EXPECT_EQ(table.rows, 5);
  EXPECT_EQ(table.expenses, 5);
  const std::vector<std::string> expected = {
      std::string(CsvHeader()),
      "1999-03-02,Lunch,12.50,12.50,US Dollar,1,Cash,Team lunch,Diner,Kick-off,,\"Ann, Bob\",Business,No,Yes,,,,",
      "1999-03-02,Lunch,100.00,66.67,Euro,1.5,Cash,,,,Paris,,Personal,Yes,No,,,,",
      "1999-03-02,Lunch,10.005,10.01,US Dollar,1,Cash,,,,,,Business,No,Yes,,,,",
      ",Lunch,-3.25,,US Dollar,0,Cash,,,,,,Business,No,Yes,,,,",
      "1999-03-02,Mileage,7.085,7.09,US Dollar,1,Cash,,,,,,Business,No,Yes,21.8,0.325,47602.3,47624.1",
  };
  EXPECT_EQ(Rows(table.text), expected);
}

TEST_F(CsvExportTest, TextsThatASpreadsheetWouldRunAreKeptTexts) {
  std::vector<ExpenseLine> lines;
  for (const char* text : {"=HYPERLINK(\"x\")", "+1+2", "-5 off", "@SUM(A1)", "a=b", " =spaced"}) {
    ExpenseLine e;
    e.description = text;
    lines.push_back(e);
  }
  // Entry 1 becomes row 2, after the header. The payment column stands right before the
  // description, so one search sees the apostrophe on both.
  lines[1].paid = "=cmd";
  const std::vector<std::string> rows = Rows(ReportToCsv(WithExpenses(lines).Build(), {}).text);
  ASSERT_EQ(rows.size(), 7u);
  // The description is the eighth field; a quote in the report's own text
  // cannot occur (it ends a quoted item), so the first case stops at it.
  EXPECT_NE(rows[1].find(",'=HYPERLINK(,"), std::string::npos) << rows[1];
  EXPECT_NE(rows[2].find(",'=cmd,'+1+2,"), std::string::npos) << rows[2];
  EXPECT_NE(rows[3].find(",'-5 off,"), std::string::npos) << rows[3];
  EXPECT_NE(rows[4].find(",'@SUM(A1),"), std::string::npos) << rows[4];
  EXPECT_NE(rows[5].find(",a=b,"), std::string::npos) << rows[5];
  EXPECT_NE(rows[6].find(", =spaced,"), std::string::npos) << rows[6];
}

TEST_F(CsvExportTest, DateRangeKeepsTheDaysBetweenBothEnds) {
  std::vector<ExpenseLine> lines;
  for (const char* date : {"#3/1/99 9:00:00 AM#", "#3/2/99 11:59:00 PM#", "#3/3/99 0:00:00 AM#", "#3/4/99#", ""}) {
    ExpenseLine e;
    e.date = date;
    lines.push_back(e);
  }
  const std::string report = WithExpenses(lines).Build();
  // The text before a row's first comma is its date, empty for an undated line; the header's own
  // first field is removed.
  auto days = [&](DateRange range) {
    std::vector<std::string> got;
    for (const std::string& row : Rows(ReportToCsv(report, range).text)) got.push_back(row.substr(0, row.find(',')));
    got.erase(got.begin());
    return got;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(days({}), (V{"1999-03-01", "1999-03-02", "1999-03-03", "1999-03-04", ""}));
  // Both ends count as whole days: 11:59 PM on the 2nd and midnight on the 3rd are in. The undated
  // line drops out once either end is set.
  EXPECT_EQ(days({ScriptDate{1999, 3, 2}, ScriptDate{1999, 3, 3}}), (V{"1999-03-02", "1999-03-03"}));
  EXPECT_EQ(days({ScriptDate{1999, 3, 3}, std::nullopt}), (V{"1999-03-03", "1999-03-04"}));
  EXPECT_EQ(days({std::nullopt, ScriptDate{1999, 3, 1}}), (V{"1999-03-01"}));
  // rows counts what was written and expenses what the report holds, so a range that selects
  // nothing differs from an empty report.
  const CsvTable none = ReportToCsv(report, {ScriptDate{2000, 1, 1}, std::nullopt});
  EXPECT_EQ(none.rows, 0);
  EXPECT_EQ(none.expenses, 5);
}

TEST_F(CsvExportTest, AReportThatDoesNotReadWholeGivesNoTable) {
  ExpenseLine good, bad;
  bad.amount = "lots";
  ReportText truncated = WithExpenses({good, good});
  truncated.headerValues[12] = "3";
  const std::pair<std::string, std::string> cases[] = {
      {WithExpenses({good, bad, good}).Build(), "expense line 2 cannot be read"},
      {truncated.Build(), "Input past end of file"},
      {WithExpenses({good}).Build().substr(0, 200), "Input past end of file"},
  };
  for (const auto& [content, reason] : cases) {
    try {
      ReportToCsv(content, {});
      ADD_FAILURE() << reason;
    } catch (const ScriptError& e) {
      EXPECT_EQ(std::string(e.what()), reason);
    }
  }
}

}  // namespace
}  // namespace script::test

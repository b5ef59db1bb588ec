// Writes kept back by the layer, against a real office: what a read sees
// before anything was sent, and what the saved workbook holds after.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <string>

#include "excel/excel.h"
#include "platform/paths.h"
#include "platform/testing/test_prefix.h"

namespace {

using excel::Variant;

const std::string kTemplate = TS_EXCEL_TEST_TEMPLATE;

Variant Day(int day) { return Variant::Date(excel::DateSerial({1999, 3, day})); }
std::string ShortText(int day) { return "3/" + std::to_string(day) + "/99"; }  // the regional default M/d/yy

// A page of dates, the ways a script writes them: a format set then a date
// text, a date text into a General cell (which gets the short date format),
// a date value, a text in the long date format.
constexpr int kRows = 31;
void WriteDatePage(const excel::Worksheet& page) {
  for (int r = 1; r <= kRows; ++r) {
    page.Cells(10 + r, 1).SetNumberFormat("d/m/yy");
    page.Cells(10 + r, 1).SetValue(Variant(ShortText(r)));
    page.Cells(10 + r, 2).SetValue(Variant(ShortText(r)));
    page.Cells(10 + r, 3).SetValue(Day(r));
    page.Cells(10 + r, 4).SetNumberFormat("dddd, mmmm dd, yyyy");
    page.Cells(10 + r, 4).SetValue(Variant("Monday, March " + std::to_string(r) + ", 1999"));
  }
}

void ExpectDatePage(const excel::Worksheet& page) {
  for (int r = 1; r <= kRows; ++r) {
    SCOPED_TRACE("row " + std::to_string(10 + r));
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(page.Cells(10 + r, c).Value(), Day(r)) << "column " << c;
    EXPECT_EQ(page.Cells(10 + r, 1).NumberFormat(), "d/m/yy");
    EXPECT_EQ(page.Cells(10 + r, 2).NumberFormat(), "m/d/yy");
    EXPECT_EQ(page.Cells(10 + r, 3).NumberFormat(), "m/d/yy");
    EXPECT_EQ(page.Cells(10 + r, 4).NumberFormat(), "dddd, mmmm dd, yyyy");
  }
}

class BufferedWritesTest : public ::testing::Test {
 protected:
  plat::test::TestPrefix prefix_;
};

TEST_F(BufferedWritesTest, APageOfDatesKeepsItsValuesAndFormatsThroughTheSave) {
  const std::string saved = "C:\\Saved\\dates.xlsx";
  {
    excel::Application app;
    excel::Workbook book = app.Workbooks().Open(kTemplate);
    app.SetCalculation(excel::XlCalculation::Manual);
    excel::Worksheet tmpl = book.Worksheets("Template");
    for (int page = 1; page <= 3; ++page) {
      excel::Worksheet sheet = tmpl.Copy(app.ActiveSheet());
      sheet.SetName("Page " + std::to_string(page));
      WriteDatePage(sheet);
      // Read back before anything went to the office.
      ExpectDatePage(sheet);
    }
    // The template sheet's own formats are those of every copy.
    EXPECT_EQ(book.Worksheets("Page 2").Range("B2").NumberFormat(), "m/d/yy");
    EXPECT_EQ(book.Worksheets("Page 2").Range("$C$2").NumberFormat(), "dddd, mmmm dd, yyyy");
    book.SaveCopyAs(saved);
  }
  excel::Application reader;
  excel::Workbook book = reader.Workbooks().Open(saved);
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    ExpectDatePage(book.Worksheets("Page " + std::to_string(page)));
  }
}

TEST_F(BufferedWritesTest, AReadAfterAWriteSeesTheWrittenValue) {
  excel::Application app;
  app.Workbooks().Open(kTemplate);
  app.SetCalculation(excel::XlCalculation::Manual);
  excel::Worksheet sheet = app.ActiveSheet();
  const std::string templateB3 = sheet.Range("B3").Formula();  // the template's own content

  sheet.Range("E20").SetValue(Variant(12.5));
  sheet.Range("F20").SetValue(Variant("a text"));
  sheet.Range("G20").SetValue(Variant("=E20*2"));
  sheet.Range("B3").SetValue(Variant());  // cleared
  EXPECT_EQ(sheet.Range("E20").Value(), Variant(12.5));
  EXPECT_EQ(sheet.Range("F20").Value(), Variant("a text"));
  EXPECT_EQ(sheet.Range("F20").Formula(), "a text");
  EXPECT_EQ(sheet.Range("G20").Formula(), "=E20*2");
  EXPECT_TRUE(sheet.Range("B3").Value().IsEmpty()) << "held " << templateB3;
  EXPECT_EQ(sheet.Range("B3").Formula(), "");
  // A formula's result waits for the calculation, as manual calculation says.
  app.Calculate();
  EXPECT_EQ(sheet.Range("G20").Value(), Variant(25.0));
  // A later write to the same cell wins.
  sheet.Range("E20").SetValue(Variant(1.0));
  EXPECT_EQ(sheet.Range("E20").Value(), Variant(1.0));
  app.Calculate();
  EXPECT_EQ(sheet.Range("G20").Value(), Variant(2.0));
}

// One part of a saved workbook, as its text.
std::string SavedPart(const std::string& platformPath, const std::string& part) {
  const std::string command =
      "/usr/bin/python3 -c \"import sys, zipfile; "
      "print(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]).decode())\" '" +
      plat::HostPath(platformPath) + "' '" + part + "'";
  std::string xml;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) xml += buffer;
    pclose(pipe);
  }
  return xml;
}

// Copies are held back too, named and filled before the office makes them;
// made together, each stands where it was asked for, under its name, with
// what was written to it, and a copy of a copy is the sheet as it was then.
TEST_F(BufferedWritesTest, CopiesHeldBackStandWhereTheyWereAskedForWithTheirNamesAndCells) {
  const std::string saved = "C:\\Saved\\copies.xlsx";
  {
    excel::Application app;
    excel::Workbook book = app.Workbooks().Open(kTemplate);
    app.SetCalculation(excel::XlCalculation::Manual);
    excel::Worksheet tmpl = book.Worksheets("Template");
    excel::Worksheet p1 = tmpl.Copy(tmpl);
    p1.SetName("P1");
    p1.Range("Rate").SetValue(Variant(1.0));  // the sheet's own name
    excel::Worksheet p2 = tmpl.Copy(p1);      // in front of a copy waiting
    p2.SetName("P2");
    p2.Range("TotalCell").SetValue(Variant("two"));  // a workbook name
    excel::Worksheet p3 = tmpl.Copy(tmpl);           // between a copy and the template
    p3.SetName("P3");
    p3.Range("B3").SetValue(Variant(3.0));
    excel::Worksheet other = tmpl.Copy(tmpl);
    EXPECT_THROW(other.SetName("p2"), excel::ExcelError);  // a waiting copy's name
    other.SetName("Other");
    EXPECT_EQ(book.Worksheets("P3"), p3);
    EXPECT_EQ(p2.Name(), "P2");
    EXPECT_EQ(p2.Range("B3").Value(), Variant(0.31));  // the template's, read from what the layer knows

    excel::Worksheet p4 = p2.Copy(tmpl);  // p2 as written so far
    p4.SetName("P4");
    p2.Range("B3").SetValue(Variant(2.0));  // after the copy: p2's alone
    EXPECT_EQ(book.WorksheetCount(), 6);
    const char* order[] = {"P2", "P1", "P3", "Other", "P4", "Template"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(book.Worksheets(i + 1).Name(), order[i]) << "sheet " << i + 1;
    EXPECT_EQ(book.Worksheets(2), p1);
    book.SaveCopyAs(saved);
  }
  // The sheet tabs, put away while the layer has the workbook, show in the file.
  const std::string workbook = SavedPart(saved, "xl/workbook.xml");
  EXPECT_NE(workbook.find("showSheetTabs=\"true\""), std::string::npos) << workbook;
  excel::Application reader;
  excel::Workbook book = reader.Workbooks().Open(saved);
  EXPECT_EQ(reader.ActiveSheet().Name(), "P4");  // the last copy made is the active sheet
  const char* order[] = {"P2", "P1", "P3", "Other", "P4", "Template"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(book.Worksheets(i + 1).Name(), order[i]) << "sheet " << i + 1;
  EXPECT_EQ(book.Worksheets("P1").Range("B3").Value(), Variant(1.0));
  EXPECT_EQ(book.Worksheets("P2").Range("B3").Value(), Variant(2.0));
  EXPECT_EQ(book.Worksheets("P2").Range("B4").Value(), Variant("two"));
  EXPECT_EQ(book.Worksheets("P3").Range("B3").Value(), Variant(3.0));
  EXPECT_EQ(book.Worksheets("P4").Range("B3").Value(), Variant(0.31));
  EXPECT_EQ(book.Worksheets("P4").Range("B4").Value(), Variant("two"));
  EXPECT_EQ(book.Worksheets("Other").Range("B3").Value(), Variant(0.31));
  EXPECT_EQ(book.Worksheets("Template").Range("B3").Value(), Variant(0.31));
  EXPECT_EQ(book.Worksheets("Template").Range("B4").Formula(), "=SUM(B5:D5)");
}

// Many copies at once, each in front of the last, as a weekly report makes
// them: made together without the window's view, which is made again after.
// The workbook is whole, the last copy is its active sheet, the tabs show in
// the file, and it can still be written, saved and closed.
TEST_F(BufferedWritesTest, ManyCopiesAtOnceKeepTheWorkbookWholeAndItsWindow) {
  constexpr int kCopies = 120;
  const std::string saved = "C:\\Saved\\many.xlsx";
  {
    excel::Application app;
    excel::Workbook book = app.Workbooks().Open(kTemplate);
    excel::Worksheet tmpl = book.Worksheets("Template");
    for (int i = 1; i <= kCopies; ++i) {
      excel::Worksheet week = tmpl.Copy(app.ActiveSheet());
      week.SetName("Week " + std::to_string(i));
      week.Range("Rate").SetValue(Variant(static_cast<double>(i)));  // the copy's own name
    }
    EXPECT_EQ(book.WorksheetCount(), kCopies + 1);
    EXPECT_EQ(app.ActiveSheet().Name(), "Week 120");
    book.SaveCopyAs(saved);
    app.ActiveSheet().Range("B3").SetValue(Variant(0.5));  // still the layer's after the save
    EXPECT_EQ(app.ActiveSheet().Range("B3").Value(), Variant(0.5));
    book.Close();
    EXPECT_EQ(app.Workbooks().Count(), 0);
  }
  const std::string workbook = SavedPart(saved, "xl/workbook.xml");
  EXPECT_NE(workbook.find("showSheetTabs=\"true\""), std::string::npos) << workbook;
  excel::Application reader;
  excel::Workbook book = reader.Workbooks().Open(saved);
  EXPECT_EQ(reader.ActiveSheet().Name(), "Week 120");
  ASSERT_EQ(book.WorksheetCount(), kCopies + 1);
  for (int i : {1, 2, 60, kCopies}) {
    SCOPED_TRACE("Week " + std::to_string(i));
    const excel::Worksheet week = book.Worksheets(kCopies + 1 - i);
    EXPECT_EQ(week.Name(), "Week " + std::to_string(i));
    EXPECT_EQ(week.Range("B3").Value(), Variant(static_cast<double>(i)));
    EXPECT_EQ(week.Range("B4").Formula(), "=SUM(B5:D5)");
  }
  EXPECT_EQ(book.Worksheets(kCopies + 1).Name(), "Template");
}

// The row heights of a saved workbook's first sheet, in points, by row.
std::map<int, double> RowHeights(const std::string& platformPath) {
  const std::string xml = SavedPart(platformPath, "xl/worksheets/sheet1.xml");
  std::map<int, double> heights;
  const std::regex row("<row r=\"([0-9]+)\"[^>]* ht=\"([0-9.]+)\"");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), row); it != std::sregex_iterator(); ++it)
    heights[std::stoi((*it)[1])] = std::stod((*it)[2]);
  return heights;
}

// Cells written into rows whose height is set by hand leave the height as
// it is; in other rows the office fits the row to what its cells hold.
TEST_F(BufferedWritesTest, RowsSetByHandKeepTheirHeightAndOtherRowsFitWhatTheyHold) {
  const std::string saved = "C:\\Saved\\rows.xlsx";
  excel::Application app;
  excel::Workbook book = app.Workbooks().Open(kTemplate);
  app.SetCalculation(excel::XlCalculation::Manual);
  excel::Worksheet tmpl = book.Worksheets("Template");
  book.SaveCopyAs("C:\\Saved\\before.xlsx");
  const auto before = RowHeights("C:\\Saved\\before.xlsx");
  ASSERT_TRUE(before.count(40) && before.count(42));
  excel::Worksheet page = tmpl.Copy(tmpl);
  page.SetName("Page");
  const Variant text("A text long enough to take several lines of its cell");  // wrapped cells
  page.Range("B40").SetValue(text);
  page.Range("D42").SetValue(text);
  book.SaveCopyAs(saved);
  const auto after = RowHeights(saved);
  ASSERT_TRUE(after.count(40) && after.count(42));
  EXPECT_NEAR(after.at(40), before.at(40), 0.01);
  EXPECT_GT(after.at(42), 2 * before.at(42));
  EXPECT_EQ(page.Range("B40").Value(), text);
}

}  // namespace

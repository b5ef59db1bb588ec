// Against real office instances: one per test, as each script run has one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <utility>
#include <vector>

#include "excel/excel.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/testing/fault_plan.h"
#include "platform/testing/test_prefix.h"

namespace {

namespace fs = std::filesystem;
using excel::Variant;
using excel::XlCalculation;
using excel::XlSheetVisibility;

// The tests depend on what this template holds: a single sheet named Template, the rate 0.31 in
// B3, =SUM(B5:D5) in B4 and the print area A1:F6. Changing the template means changing their
// expected values too.
const std::string kTemplate = TS_EXCEL_TEST_TEMPLATE;

// Copies through the stream buffer up to the end of the file without asking for its size, so it
// also reads entries under /proc, which report a size of zero. A file that cannot be opened gives
// an empty string, the same as an empty file, so callers that need the file to exist must check
// for that.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class OfficeTest : public ::testing::Test {
 protected:
  // As a fixture member it is built before a test's body runs and destroyed after it, so an
  // Application declared in the body ends while the prefix still exists.
  plat::test::TestPrefix prefix_;
};

TEST_F(OfficeTest, TemplateOpensAsANewWorkbookAndCopiesGoBeforeTheActiveSheet) {
  // Read before the application starts, so that the comparison at the end covers everything the
  // office did with the file.
  const std::string before = FileBytes(kTemplate);
  excel::Application app;
  app.SetVisible(true);  // headless here: accepted, nothing to show
  app.SetDisplayAlerts(false);
  EXPECT_TRUE(app.Visible());
  EXPECT_FALSE(app.DisplayAlerts());
  EXPECT_EQ(app.Workbooks().Count(), 0);
  excel::Workbook book = app.Workbooks().Open(kTemplate);
  EXPECT_EQ(app.Workbooks().Count(), 1);
  EXPECT_EQ(app.Workbooks().Item(1).Title(), "");
  EXPECT_EQ(app.ActiveSheet().Name(), "Template");

  excel::Worksheet tmpl = app.Workbooks().Item(1).Worksheets("Template");
  // The argument is the sheet the copy goes in front of. The copy then becomes the active sheet,
  // so the second copy lands before the first: Template, then Week 1 and Template, then Week 2,
  // Week 1 and Template.
  excel::Worksheet first = tmpl.Copy(app.ActiveSheet());
  EXPECT_EQ(app.ActiveSheet(), first);
  EXPECT_EQ(first.Name(), "Template (2)");
  first.SetName("Week 1");
  excel::Worksheet second = tmpl.Copy(app.ActiveSheet());
  second.SetName("Week 2");
  // Each copy stands in front of the sheet that was active.
  EXPECT_EQ(book.WorksheetCount(), 3);
  EXPECT_EQ(book.Worksheets(1).Name(), "Week 2");
  EXPECT_EQ(book.Worksheets(2).Name(), "Week 1");
  EXPECT_EQ(book.Worksheets(3).Name(), "Template");
  EXPECT_EQ(book.Worksheets("week 1"), first);  // names ignore case
  EXPECT_THROW(book.Worksheets("Week 3"), excel::ExcelError);
  // Sheet numbers start at 1 and there are three sheets, so 4 is the first number out of range.
  EXPECT_THROW(book.Worksheets(4), excel::ExcelError);
  // The name is refused because the first copy already holds it.
  EXPECT_THROW(second.SetName("Week 1"), excel::ExcelError);

  book.SetTitle("Trip to Boston.txt");
  EXPECT_EQ(app.ActiveWorkbook().Title(), "Trip to Boston.txt");
  app.ActiveWindow().SetWindowState(excel::XlWindowState::Maximized);
  EXPECT_EQ(app.ActiveWindow().WindowState(), excel::XlWindowState::Maximized);

  // The two hidden states are not told apart on reading: a sheet set to VeryHidden answers Hidden.
  tmpl.SetVisible(XlSheetVisibility::VeryHidden);
  EXPECT_EQ(tmpl.Visible(), XlSheetVisibility::Hidden);
  EXPECT_EQ(first.Visible(), XlSheetVisibility::Visible);
  EXPECT_EQ(FileBytes(kTemplate), before);  // the template file is untouched
}

// A copy is made in the office when it is named, or before anything else
// touches the sheets: either way it is the sheet as it was when copied.
TEST_F(OfficeTest, ACopyIsTheSheetAsCopiedWhenEverItIsNamed) {
  excel::Application app;
  excel::Workbook book = app.Workbooks().Open(kTemplate);
  excel::Worksheet tmpl = book.Worksheets("Template");
  // B3 is the witness here: it holds this value when the first copy is taken and 7 afterwards, so
  // reading it in a copy tells which state of the sheet was copied.
  const Variant original = tmpl.Range("B3").Value();

  excel::Worksheet named = tmpl.Copy(tmpl);
  tmpl.Range("B3").SetValue(7.0);  // after the copy, before its name
  named.SetName("Named");
  EXPECT_EQ(named.Range("B3").Value(), original);
  EXPECT_EQ(tmpl.Range("B3").Value(), Variant(7.0));

  // Names the office refuses or another sheet has: the copy keeps the
  // application's name for it.
  excel::Worksheet refused = tmpl.Copy(tmpl);
  EXPECT_THROW(refused.SetName("a/b"), excel::ExcelError);
  EXPECT_EQ(refused.Name(), "Template (2)");
  excel::Worksheet taken = tmpl.Copy(tmpl);
  // Differs from the existing Named only in case, which is enough to clash. The copy falls back to
  // number 3 because the refused copy above still holds Template (2).
  EXPECT_THROW(taken.SetName("named"), excel::ExcelError);
  EXPECT_EQ(taken.Name(), "Template (3)");
  // Each copy was put directly before Template and not before the active sheet, so the copies
  // stand in the order they were made, with Template last.
  EXPECT_EQ(book.WorksheetCount(), 4);
  EXPECT_EQ(book.Worksheets(1).Name(), "Named");
  EXPECT_EQ(book.Worksheets(2).Name(), "Template (2)");
  EXPECT_EQ(book.Worksheets(3).Name(), "Template (3)");
  EXPECT_EQ(book.Worksheets(4).Name(), "Template");
  EXPECT_EQ(taken.Range("B3").Value(), Variant(7.0));  // copied after the write
}

TEST_F(OfficeTest, ValuesAreTakenAsTypingThemDoes) {
  excel::Application app;
  app.Workbooks().Open(kTemplate);
  excel::Worksheet sheet = app.ActiveSheet();
  // A date is a count of days held in a double, so a fraction adds a time of day: 0.75 further
  // down means 18:00.
  const double christmas = excel::DateSerial({2026, 12, 25});

  sheet.Range("E1").SetValue("12/25/26");                   // General cell
  sheet.Range("E2").SetValue("Friday, December 25, 2026");  // long date, General cell
  sheet.Range("C2").SetValue("Friday, December 25, 2026");  // long date format kept
  sheet.Range("E3").SetValue("1,234.5");
  // Text goes in as Windows-1252 bytes: E9 is an accented e and 80 the euro sign. The space after
  // 80 also ends the escape, which would otherwise take the digits 12 into itself.
  sheet.Range("E4").SetValue("Lunch at Caf\xe9 \x80 12");
  // A leading apostrophe marks the entry as text and is not part of the value, so the cell reads
  // back as the string 42 and not as a number.
  sheet.Range("E5").SetValue("'42");
  sheet.Range("E6").SetValue("=E3*2");
  sheet.Range("E7").SetValue(Variant::Date(christmas + 0.75));
  sheet.Range("E8").SetValue(7);
  sheet.Range("A1").SetValue(Variant());  // clears the caption

  EXPECT_EQ(sheet.Range("E1").Value(), Variant::Date(christmas));
  EXPECT_EQ(sheet.Range("E1").NumberFormat(), "m/d/yy");
  EXPECT_EQ(sheet.Range("E2").Value(), Variant::Date(christmas));
  EXPECT_EQ(sheet.Range("E2").NumberFormat(), "m/d/yy");
  EXPECT_EQ(sheet.Range("C2").Value(), Variant::Date(christmas));
  EXPECT_EQ(sheet.Range("C2").NumberFormat(), "dddd, mmmm dd, yyyy");
  EXPECT_EQ(sheet.Range("E3").Value(), Variant(1234.5));
  EXPECT_EQ(sheet.Range("E4").Value(), Variant("Lunch at Caf\xe9 \x80 12"));
  EXPECT_EQ(sheet.Range("E5").Value(), Variant("42"));
  EXPECT_EQ(sheet.Range("E6").Formula(), "=E3*2");
  // 1234.5 * 2 = 2469, which also shows that the typed thousands separator in E3 did not leave the
  // cell as text.
  EXPECT_EQ(sheet.Range("E6").Value(), Variant(2469.0));
  EXPECT_EQ(sheet.Range("E7").Value(), Variant::Date(christmas + 0.75));
  EXPECT_EQ(sheet.Range("E7").NumberFormat(), "m/d/yy h:mm AM/PM");
  EXPECT_EQ(sheet.Range("E8").Formula(), "7");
  EXPECT_TRUE(sheet.Range("A1").Value().IsEmpty());
  EXPECT_EQ(sheet.Range("A1").Formula(), "");
  EXPECT_TRUE(sheet.Range("F9").Value().IsEmpty());
}

// The five bytes Windows-1252 leaves undefined are the C1 controls of the
// same value in cells and sheet names, as in file names, and come back as
// they went in from a saved workbook.
TEST_F(OfficeTest, UndefinedCodePageBytesAreTheirC1Controls) {
  const std::string bytes = "\x81\x8D\x8F\x90\x9D";
  const std::string saved = "C:\\saved " + bytes + ".xlsx";
  {
    // The block ends the first application before the second one opens the saved file, so what is
    // read back comes from the file and not from the office that wrote it.
    excel::Application app;
    excel::Workbook book = app.Workbooks().Open(kTemplate);
    excel::Worksheet sheet = app.ActiveSheet();
    sheet.Range("E1").SetValue(bytes);
    // Fills E2 to I2 with formulas that let the office itself report the code point of each
    // character. For i = 1, F2 gets =UNICODE(MID(E1,2,1)) and must give 141, the value of byte 8D.
    // Comparing E1 alone would not notice two conversions that are wrong in opposite ways.
    for (std::size_t i = 0; i < bytes.size(); ++i)
      sheet.Cells(2, static_cast<long>(i) + 5).SetValue("=UNICODE(MID(E1," + std::to_string(i + 1) + ",1))");
    sheet.SetName("Week " + bytes);
    // The cast to unsigned char matters where char is signed: byte 81 would otherwise be expected
    // as -127 instead of 129.
    for (std::size_t i = 0; i < bytes.size(); ++i)
      EXPECT_EQ(sheet.Cells(2, static_cast<long>(i) + 5).Value(),
                Variant(static_cast<double>(static_cast<unsigned char>(bytes[i]))))
          << i;
    book.SaveCopyAs(saved);
  }
  EXPECT_TRUE(std::filesystem::exists(plat::HostPath(saved)));
  // Host paths are UTF-8, where a C1 control takes two bytes: U+0081 becomes C2 81.
  EXPECT_NE(plat::HostPath(saved).find("\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"), std::string::npos);
  excel::Application app;
  excel::Workbook book = app.Workbooks().Open(saved);
  EXPECT_EQ(book.Worksheets(1).Name(), "Week " + bytes);
  EXPECT_EQ(book.Worksheets(1).Range("E1").Value(), Variant(bytes));
}

TEST_F(OfficeTest, DatesFollowTheRegionalShortDateOrder) {
  ASSERT_TRUE(
      plat::RegSetString(plat::RegRoot::CurrentUser, "Control Panel\\International", "sShortDate", "dd/MM/yyyy"));
  excel::Application app;
  app.Workbooks().Open(kTemplate);
  excel::Worksheet sheet = app.ActiveSheet();
  // Both readings of this text are valid dates, so only the order decides: day first gives April
  // 5, month first would give May 4.
  sheet.Range("E1").SetValue("05/04/2026");
  EXPECT_EQ(sheet.Range("E1").Value(), Variant::Date(excel::DateSerial({2026, 4, 5})));
  EXPECT_EQ(sheet.Range("E1").NumberFormat(), "dd/mm/yyyy");
}

TEST_F(OfficeTest, NumberFormatsNamesAndRejectedReferences) {
  excel::Application app;
  app.Workbooks().Open(kTemplate);
  excel::Worksheet tmpl = app.ActiveSheet();
  EXPECT_EQ(tmpl.Range("A1").NumberFormat(), "General");
  EXPECT_EQ(tmpl.Range("B2").NumberFormat(), "m/d/yy");
  EXPECT_EQ(tmpl.Range("$C$2").NumberFormat(), "dddd, mmmm dd, yyyy");
  EXPECT_EQ(tmpl.Range("B3").NumberFormat(), "0.00");
  tmpl.Cells(6, 1).SetNumberFormat("0.000");
  EXPECT_EQ(tmpl.Range("A6").NumberFormat(), "0.000");
  tmpl.Rows(6).Columns(2).SetNumberFormat("dddd, mmmm dd, yyyy");
  EXPECT_EQ(tmpl.Range("B6").NumberFormat(), "dddd, mmmm dd, yyyy");
  // Caught by hand and not with EXPECT_THROW because the wording is checked as well. The format is
  // broken by its unclosed bracket.
  try {
    tmpl.Range("B6").SetNumberFormat("[>5");
    ADD_FAILURE() << "a broken format was accepted";
  } catch (const excel::ExcelError& e) {
    EXPECT_EQ(e.Description(), "Unable to set the NumberFormat property of the Range class");
  }

  // A sheet's own name, and a workbook name, follow the sheet into its copy.
  EXPECT_EQ(tmpl.Range("Rate").Value(), Variant(0.31));
  // Names are found whatever their case, and the address comes back in absolute form.
  EXPECT_EQ(tmpl.Range("rate").Address(), "$B$3");
  excel::Worksheet copy = tmpl.Copy(tmpl);
  // In the copy, Rate means the copy's own B3 and TotalCell its own B4. Writing through them must
  // leave the template's 0.31 and its sum formula alone, which the checks below confirm.
  copy.Range("Rate").SetValue(0.5);
  copy.Range("TotalCell").SetValue("Copy's own");
  EXPECT_EQ(copy.Range("B3").Value(), Variant(0.5));
  EXPECT_EQ(tmpl.Range("Rate").Value(), Variant(0.31));
  EXPECT_EQ(copy.Range("B4").Value(), Variant("Copy's own"));
  EXPECT_EQ(tmpl.Range("TotalCell").Formula(), "=SUM(B5:D5)");

  // Formulas in the application's syntax: separators, other sheets, names.
  copy.Range("E1").SetValue("=IF(B3>0,B3*2,0)");
  copy.Range("E2").SetValue("=Template!B3*10");
  copy.Range("E3").SetValue("=Rate+1");
  copy.Range("E4").SetValue("=SUM(B3,B3,1)");
  EXPECT_EQ(copy.Range("E1").Formula(), "=IF(B3>0,B3*2,0)");
  EXPECT_EQ(copy.Range("E2").Formula(), "=Template!B3*10");
  EXPECT_EQ(copy.Range("E3").Formula(), "=Rate+1");
  // The copy's B3 is 0.5 by now, so E1 is 0.5 * 2 = 1, E3 is 0.5 + 1 = 1.5 and E4 is 0.5 + 0.5 + 1
  // = 2. E2 reads the template's B3 instead and gives 3.1.
  EXPECT_EQ(copy.Range("E1").Value(), Variant(1.0));
  // Compared with a tolerance because 0.31 has no exact binary form, so ten times it need not be
  // the double nearest to 3.1.
  EXPECT_NEAR(copy.Range("E2").Value().Number(), 3.1, 1e-12);
  EXPECT_EQ(copy.Range("E3").Value(), Variant(1.5));
  EXPECT_EQ(copy.Range("E4").Value(), Variant(2.0));

  // In order: an unknown name, a column past the last one, row zero, nothing at all, a range
  // without its end, and two cells with only a space between them.
  for (const char* bad : {"NoSuchName", "ZZZZ1", "A0", "", "A1:", "B2 C3"}) {
    try {
      // Resolving the reference is what must throw; no value is read from the result.
      tmpl.Range(bad);
      ADD_FAILURE() << bad << " was accepted";
    } catch (const excel::ExcelError& e) {
      EXPECT_EQ(e.Description(), "Method 'Range' of object '_Worksheet' failed");
    }
  }
}

TEST_F(OfficeTest, ManualCalculationWaitsForCalculate) {
  excel::Application app;
  app.Workbooks().Open(kTemplate);
  app.SetCalculation(XlCalculation::Manual);
  EXPECT_EQ(app.Calculation(), XlCalculation::Manual);
  excel::Worksheet sheet = app.ActiveSheet();
  // Row 5 feeds the sum in B4, and Rows(5).Columns(2) is B5. The 3 is given as text to show that
  // it is taken as a number: 1 + 2 + 3 = 6 after Calculate.
  sheet.Rows(5).Columns(2).SetValue(1);
  sheet.Rows(5).Columns(3).SetValue(2);
  sheet.Rows(5).Columns(4).SetValue("3");
  EXPECT_EQ(sheet.Range("B4").Value(), Variant(0.0));  // not recalculated yet
  app.Calculate();
  EXPECT_EQ(sheet.Range("B4").Value(), Variant(6.0));
  app.SetCalculation(XlCalculation::Automatic);
  // With automatic calculation back on, the write alone updates B4: 1 + 2 + 10 = 13.
  sheet.Range("D5").SetValue(10);
  EXPECT_EQ(sheet.Range("B4").Value(), Variant(13.0));
}

TEST_F(OfficeTest, BlocksAndCellWritesLandWhereAddressed) {
  excel::Application app;
  app.Workbooks().Open(kTemplate);
  excel::Worksheet sheet = app.ActiveSheet();
  // The outer list holds rows, so this fills A10:C10 and A11:C11. Block values are read as typed
  // entries too: C10 becomes a formula giving 3, C11 a date, and the empty Variant leaves A11
  // empty.
  app.Range(app.Cells(10, 1), app.Cells(11, 3))
      .SetValues({{Variant(1), Variant("two"), Variant("=A10*3")}, {Variant(), Variant(5.5), Variant("12/25/26")}});
  // Many single writes, interleaved with a formula and rewrites.
  for (long r = 20; r < 60; ++r)
    for (long c = 1; c <= 6; ++c) app.Cells(r, c).SetValue(static_cast<double>(r * 10 + c));
  // Replaces the 303 written by the loop. Its result, 301 + 302 = 603, depends on A30 and B30
  // having arrived as well.
  app.Cells(30, 3).SetValue("=A30+B30");
  app.Cells(40, 4).SetValue("rewritten");
  EXPECT_EQ(app.Cells(10, 2).Value(), Variant("two"));
  EXPECT_EQ(app.Cells(10, 3).Value(), Variant(3.0));
  EXPECT_TRUE(app.Cells(11, 1).Value().IsEmpty());
  EXPECT_EQ(app.Cells(11, 3).Value(), Variant::Date(excel::DateSerial({2026, 12, 25})));
  EXPECT_EQ(sheet.Range("F59").Value(), Variant(596.0));
  EXPECT_EQ(sheet.Range("C30").Value(), Variant(301.0 + 302.0));
  EXPECT_EQ(sheet.Range("D40").Value(), Variant("rewritten"));
  // Cells of a range counts from the range's first cell, which is 1, 1; two down and three across
  // from A20 is C21.
  EXPECT_EQ(sheet.Range("A20").Cells(2, 3).Address(), "$C$21");
  // Rows count from 1, so row 0 is refused when the cell is asked for, before any read or write.
  EXPECT_THROW(app.Cells(0, 1), excel::ExcelError);
}

TEST_F(OfficeTest, SavedWorkbookReadsBackWithTheOffice) {
  // The host directory behind C:\Expense Reports, which the script side names further down.
  const std::string folder = prefix_.Host("drive_c/Expense Reports");
  fs::create_directories(folder);
  {
    excel::Application app;
    excel::Workbook book = app.Workbooks().Open(kTemplate);
    // The page is filled with calculation off, as a report script would do it, so the Calculate
    // call before saving is what brings B4 up to date: 12.5 + 7.25 = 19.75.
    app.SetCalculation(XlCalculation::Manual);
    excel::Worksheet tmpl = book.Worksheets("Template");
    excel::Worksheet page = tmpl.Copy(app.ActiveSheet());
    page.SetName("Page 1");
    page.Range("B2").SetValue("12/25/26");
    page.Range("C2").SetValue("12/25/26");
    page.Range("C3").SetValue(1.5);  // its block takes the template's B3 along, as it is
    page.Range("B5").SetValue(12.5);
    page.Range("C5").SetValue("7.25");
    page.Range("A6").SetValue("Dinner, Caf\xe9");
    tmpl.SetVisible(XlSheetVisibility::VeryHidden);
    app.Calculate();
    app.SetCalculation(XlCalculation::Automatic);
    // Takes a folder and a name without extension, and writes both an .xlsx and a .pdf under that
    // name.
    book.SaveReport("C:\\Expense Reports", "Trip - Monthly");
  }
  const std::string xlsx = folder + "/Trip - Monthly.xlsx";
  const std::string pdf = folder + "/Trip - Monthly.pdf";
  ASSERT_TRUE(fs::exists(xlsx));
  ASSERT_TRUE(fs::exists(pdf));
  const std::string pdfBytes = FileBytes(pdf);
  EXPECT_EQ(pdfBytes.substr(0, 5), "%PDF-");
  // One page: the hidden template prints nothing, print range or not.
  static const std::regex kPage("/Type\\s*/Page[^s]");
  // The last part of the pattern keeps the page tree's own /Pages object out of the count, which
  // would otherwise be at least 2 for a single page.
  EXPECT_EQ(std::distance(std::sregex_iterator(pdfBytes.begin(), pdfBytes.end(), kPage), std::sregex_iterator()), 1);

  excel::Application app;
  excel::Workbook saved = app.Workbooks().Open("C:\\Expense Reports\\Trip - Monthly.xlsx");
  excel::Worksheet page = saved.Worksheets("Page 1");
  EXPECT_EQ(page.Range("B2").Value(), Variant::Date(excel::DateSerial({2026, 12, 25})));
  EXPECT_EQ(page.Range("B2").NumberFormat(), "m/d/yy");
  EXPECT_EQ(page.Range("C2").NumberFormat(), "dddd, mmmm dd, yyyy");
  EXPECT_EQ(page.Range("B3").Value(), Variant(0.31));
  EXPECT_EQ(page.Range("B3").NumberFormat(), "0.00");
  EXPECT_EQ(page.Range("C3").Value(), Variant(1.5));
  EXPECT_EQ(page.Range("A3").Value(), Variant("Rate"));
  EXPECT_EQ(page.Range("B4").Value(), Variant(19.75));
  EXPECT_EQ(page.Range("B4").Formula(), "=SUM(B5:D5)");
  EXPECT_EQ(page.Range("A6").Value(), Variant("Dinner, Caf\xe9"));
  EXPECT_EQ(saved.Worksheets("Template").Visible(), XlSheetVisibility::Hidden);
  EXPECT_EQ(saved.Worksheets(1).Name(), "Page 1");
}

// The paper of each page of a PDF, in points, as pdfinfo reads it.
std::vector<std::pair<double, double>> PdfPaper(const std::string& pdf) {
  std::vector<std::pair<double, double>> pages;
  // With -l, pdfinfo gives a numbered size line for each page, which is the form the pattern
  // needs. The path is put in single quotes for the shell, so it may hold spaces but no single
  // quote. If the tool is missing the list stays empty, and the caller's page count check fails.
  FILE* out = popen(("pdfinfo -l 9999 '" + pdf + "' 2>/dev/null").c_str(), "r");
  if (!out) return pages;
  char line[512];
  static const std::regex kSize("^Page +[0-9]+ size: +([0-9.]+) x ([0-9.]+) pts");
  // The matches point into the line buffer, so the numbers must be converted before the next fgets
  // overwrites it.
  std::cmatch m;
  while (std::fgets(line, sizeof line, out))
    if (std::regex_search(line, m, kSize)) pages.emplace_back(std::stod(m[1]), std::stod(m[2]));
  pclose(out);
  return pages;
}

// A workbook made from a template prints on the paper of the regional
// settings; a sheet's print area may name several rectangles, each printing
// on paper of its own.
TEST_F(OfficeTest, ATemplatesWorkbookPrintsOnTheUsersPaperAndItsPrintAreas) {
  const std::string folder = prefix_.Host("drive_c/Expense Reports");
  fs::create_directories(folder);
  // The case without a setting must come first: the later ones write iPaperSize and nothing
  // removes it again. Sizes are in points, 72 to the inch, so 612 by 792 is 8.5 by 11 inches, and
  // 595.3 by 841.9 is A4.
  const struct {
    const char* iPaperSize;
    double width, height;
  } cases[] = {{nullptr, 612, 792}, {"1", 612, 792}, {"9", 595.3, 841.9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.iPaperSize ? c.iPaperSize : "none");
    if (c.iPaperSize) {
      ASSERT_TRUE(
          plat::RegSetString(plat::RegRoot::CurrentUser, "Control Panel\\International", "iPaperSize", c.iPaperSize));
    }
    excel::Application app;
    excel::Workbook book = app.Workbooks().Open(kTemplate);
    excel::Worksheet tmpl = book.Worksheets("Template");
    excel::Worksheet page = tmpl.Copy(app.ActiveSheet());
    page.SetName("Page 1");
    EXPECT_EQ(page.PageSetup().PrintArea(), "$A$1:$F$6");  // the template's, copied
    // Gives the second rectangle something to print, well outside the template's own area.
    page.Range("H40").SetValue("far away");
    page.PageSetup().SetPrintArea("A1:F6,$H$40:$H$40");
    EXPECT_EQ(page.PageSetup().PrintArea(), "$A$1:$F$6,$H$40:$H$40");
    // One bad reference refuses the whole list and leaves the earlier area in force, as the two
    // pages of the PDF below confirm.
    EXPECT_THROW(page.PageSetup().SetPrintArea("A1:F6,nowhere"), excel::ExcelError);
    tmpl.SetVisible(XlSheetVisibility::Hidden);
    // The extension chooses the format, so the same call that saves workbooks elsewhere writes a
    // PDF here.
    book.SaveCopyAs("C:\\Expense Reports\\Paper.pdf");
    const auto pages = PdfPaper(folder + "/Paper.pdf");
    // One page for each rectangle of the print area. This is an assertion that stops the test,
    // because with an empty list the loop below would check nothing.
    ASSERT_EQ(pages.size(), 2u);
    for (const auto& [width, height] : pages) {
      EXPECT_NEAR(width, c.width, 0.5);
      EXPECT_NEAR(height, c.height, 0.5);
    }
    // An empty string removes the print area.
    page.PageSetup().SetPrintArea("");
    EXPECT_EQ(page.PageSetup().PrintArea(), "");
  }
}

// The office writes a saved workbook under a temporary name; its sync or
// its rename failing leaves the older file of that name and no temporary.
TEST_F(OfficeTest, ASaveFailingBeforeItsFileIsInPlaceLeavesTheOlderFile) {
  const std::string folder = prefix_.Host("drive_c/Saved");
  fs::create_directories(folder);
  excel::Application app;
  excel::Workbook book = app.Workbooks().Open(kTemplate);
  book.SaveCopyAs("C:\\Saved\\book.xlsx");
  const std::string older = FileBytes(folder + "/book.xlsx");
  ASSERT_FALSE(older.empty());
  // Makes the next save differ from the older file; otherwise the comparisons below could not tell
  // a kept file from a replaced one.
  book.Worksheets("Template").Range("A1").SetValue("changed");
  for (const char* rule : {"open 1", "sync 1", "rename 1"}) {
    // Lives for one pass of the loop, so that each rule acts alone and the final save runs with no
    // fault planned.
    plat::test::FaultPlan plan(rule);
    EXPECT_THROW(book.SaveCopyAs("C:\\Saved\\book.xlsx"), excel::ExcelError) << rule;
    EXPECT_EQ(FileBytes(folder + "/book.xlsx"), older) << rule;
    // The single entry is book.xlsx itself; a temporary left behind would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << rule;
  }
  // The same workbook must still save after three failed attempts, and this time its change
  // reaches the file.
  book.SaveCopyAs("C:\\Saved\\book.xlsx");
  EXPECT_NE(FileBytes(folder + "/book.xlsx"), older);
}

TEST_F(OfficeTest, TheSaveDialogsProposalIsHeldByTheOfficeAndSavesNothing) {
  const std::string folder = prefix_.Host("drive_c/Expense Reports");
  fs::create_directories(folder);
  excel::Application app;
  excel::Workbook book = app.Workbooks().Open(kTemplate);
  // Before anything has been proposed the name is empty, not an error.
  EXPECT_EQ(book.ProposedSave().name, "");
  book.ProposeSave({"C:\\Expense Reports", "Caf\xe9 trip - Monthly.xlsx"});
  const excel::Workbook::SaveProposal held = book.ProposedSave();
  EXPECT_EQ(held.folder, "C:\\Expense Reports");
  EXPECT_EQ(held.name, "Caf\xe9 trip - Monthly.xlsx");
  // Still a new workbook made from the template, with its sheet, unsaved.
  EXPECT_EQ(book.Worksheets("Template").Name(), "Template");
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(OfficeTest, TheOfficeEndsWithTheApplicationAndHandlesThenFail) {
  // Declared outside the block so that the handle outlives its application.
  std::optional<excel::Workbook> kept;
  {
    excel::Application app;
    kept = app.Workbooks().Open(kTemplate);
    // Shows that a running office does put something here, without which the emptiness check after
    // the block would prove nothing.
    EXPECT_FALSE(fs::is_empty(prefix_.Host("office")));
  }
  // Unattended, the office and its user installation are gone.
  EXPECT_TRUE(fs::is_empty(prefix_.Host("office")));
  try {
    kept->Title();
    ADD_FAILURE() << "a handle outlived its application";
  } catch (const excel::ExcelError& e) {
    EXPECT_EQ(e.Description(), "The spreadsheet application has ended.");
  }
}

// On screen, an application that never opened a workbook (a script that
// failed before its template opened) ends its office with it instead of
// leaving one nobody sees.
TEST(OnScreenOfficeTest, WithoutAWorkbookTheOfficeEndsWithTheApplication) {
  if (!plat::HasDisplay()) GTEST_SKIP() << "needs a display";
  // Stands outside the fixture because it builds its prefix with an argument of its own instead of
  // the default.
  plat::test::TestPrefix prefix(false);
  {
    excel::Application app;
    EXPECT_FALSE(fs::is_empty(prefix.Host("office")));
  }
  EXPECT_TRUE(fs::is_empty(prefix.Host("office")));
}

TEST_F(OfficeTest, AnApplicationInAGlobalEndsCleanlyAfterMain) {
  const std::string command = std::string("'") + TS_EXCEL_GLOBAL_APPLICATION + "' '" + kTemplate + "'";
  // The helper never resets its global, so the application ends during static destruction. A crash
  // there, after main has returned 0, would still make this status non-zero.
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_TRUE(fs::is_empty(prefix_.Host("office")));
}

// Host processes whose command line mentions `text`.
int ProcessesMentioning(const std::string& text) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Only directories with purely numeric names are processes; the rest of /proc is skipped.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process that ends between the listing and this read gives an empty string and is not
    // counted. Arguments are separated by zero bytes, so the text must lie within a single
    // argument.
    if (FileBytes(entry.path().string() + "/cmdline").find(text) != std::string::npos) ++count;
  }
  return count;
}

TEST_F(OfficeTest, AnUnattendedOfficeEndsWhenItsScriptDies) {
  const std::string command = std::string("'") + TS_EXCEL_GLOBAL_APPLICATION + "' '" + kTemplate + "' crash";
  // The helper kills itself with SIGKILL, which runs no destructors, so its office has to notice
  // the death on its own.
  EXPECT_NE(std::system(command.c_str()), 0);
  const std::string marker = prefix_.Host("office");
  bool gone = false;
  // The office ends some time after its script, so this polls up to 200 times, 0.1 seconds apart,
  // for about 20 seconds at most, and stops as soon as no process is left.
  for (int i = 0; i < 200 && !gone; ++i) {
    gone = ProcessesMentioning(marker) == 0;
    if (!gone) std::system("sleep 0.1");
  }
  EXPECT_TRUE(gone) << "an office outlived its script";
}

TEST_F(OfficeTest, OpeningAMissingFileNamesIt) {
  excel::Application app;
  try {
    app.Workbooks().Open("C:\\Program Files\\Tallystrand\\Scripts\\Missing.xlt");
    ADD_FAILURE();
  } catch (const excel::ExcelError& e) {
    // The message must name the path as the script gave it, not the host path it was translated
    // to.
    EXPECT_NE(e.Description().find("'C:\\Program Files\\Tallystrand\\Scripts\\Missing.xlt' could not be found"),
              std::string::npos);
  }
  EXPECT_EQ(app.Workbooks().Count(), 0);
}

TEST_F(OfficeTest, AnOfficeThatNeverAnswersFailsWithinTheBound) {
  const std::string fake = prefix_.Host("fake-office.sh");
  {
    std::ofstream out(fake);
    // The exec keeps the shell's process id, so the number written to fake.pid is that of the
    // sleep itself, which lasts far longer than the one second allowed for connecting.
    out << "#!/bin/sh\necho $$ > \"" << prefix_.Host("fake.pid") << "\"\nexec sleep 60\n";
  }
  fs::permissions(fake, fs::perms::owner_all);
  setenv("TALLYSTRAND_OFFICE_PROGRAM", fake.c_str(), 1);
  setenv("TALLYSTRAND_OFFICE_CONNECT_SECONDS", "1", 1);
  try {
    excel::Application app;
    ADD_FAILURE() << "connected to nothing";
  } catch (const excel::ExcelError& e) {
    EXPECT_NE(e.Description().find("did not answer within 1 seconds"), std::string::npos) << e.Description();
  }
  // The process was ended, not left behind.
  const std::string pid = FileBytes(prefix_.Host("fake.pid"));
  // Needed before the next check: an empty id would make it look at /proc/ itself, which exists.
  ASSERT_FALSE(pid.empty());
  // The id is cut at the newline that echo added. An ended process that nobody has waited for
  // keeps its entry here, so this also checks that it was reaped.
  EXPECT_FALSE(fs::exists("/proc/" + pid.substr(0, pid.find('\n'))));

  // This program exits at once, which must be reported as an early end and not as a timeout.
  setenv("TALLYSTRAND_OFFICE_PROGRAM", "/bin/false", 1);
  try {
    excel::Application app;
    ADD_FAILURE();
  } catch (const excel::ExcelError& e) {
    EXPECT_NE(e.Description().find("ended before it answered"), std::string::npos) << e.Description();
  }
  unsetenv("TALLYSTRAND_OFFICE_PROGRAM");
  unsetenv("TALLYSTRAND_OFFICE_CONNECT_SECONDS");
}

}  // namespace

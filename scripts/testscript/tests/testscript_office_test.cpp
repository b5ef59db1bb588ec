// The runtime against real office instances, one per script run, on the
// test script's own template.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "platform/message_box.h"
#include "platform/process.h"
#include "report_builder.h"
#include "script_fixture.h"
#include "variant_printer.h"
#include "scripts/common/report_reader.h"
#include "scripts/common/run_script.h"
#include "scripts/common/workbook.h"
#include "testscript_work.h"

namespace script::test {
namespace {

const char* const kOptions =
    "' Test script cell map\r\n"
    "UseExpenseType=ALL\r\n"
    "UserName=B3\r\n"
    "Location=TripPlace\r\n"
    "CashAdvance=B5\r\n"
    "EarliestDate=B6\r\n"
    "LatestDate=B7\r\n"
    "Purpose=B8\r\n"
    "Department=B9\r\n"
    "MileageReimbursementRate=B10\r\n"
    "Email=NoSuchPlace\r\n";  // a reference the spreadsheet rejects

class OfficeTest : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    WriteScriptsFile("Testscript.xlt", plat::test::ReadHostFile(TESTSCRIPT_TEMPLATE_PATH));
    gState.scriptName = testscript::Info().name;
    gState.appTitle = testscript::Info().appTitle;
  }
  void TearDown() override {
    ReleaseExcelApp();
    ScriptFixture::TearDown();
  }

  // Seven expenses from 1 to 7 March 1999: two pages of the test layout.
  static ReportText SevenExpenses() {
    ReportText report;
    report.headerValues[3] = "\"   \"";  // Purpose: blanks only
    report.headerValues[15] = "";        // Department: no value at all
    report.headerValues[24] = "\"ann@acme.example\"";
    report.headerValues[36] = "0.450000";
    const char* categories[] = {"Lunch", "Taxi", "Mileage", "Dinner", "Parking", "Lodging", "Fares"};
    for (int i = 0; i < 7; ++i) {
      ExpenseLine e;
      e.date = "#3/" + std::to_string(i + 1) + "/99 10:00:00 AM#";
      e.category = categories[i];
      e.amount = std::to_string(10 + i) + ".250000";
      if (i == 2) e.miles = "120.000000";
      if (i == 4) e.rate = "1.600000";  // 14.25 / 1.6 = 8.90625 -> 8.9063 -> 8.91
      report.expenses.push_back(e.Build());
    }
    return report;
  }

  std::string ReportsFolder() const { return gState.BaseFolder + "Expense Reports"; }
};

}  // namespace
}  // namespace script::test

namespace script::test {
namespace {

double DateOf(int y, int m, int d) { return excel::DateSerial({y, m, d}); }

TEST_F(OfficeTest, FillsPagesAndSavesWhatTheWorkbookShows) {
  WriteScriptsFile("Testscript.dat", kOptions);
  WriteReportFile("Boston trip", SevenExpenses().Build());
  ReadCommandLine({"Boston trip"});
  ReadOptions("Testscript.dat");
  OpenExcel("Testscript.xlt");
  testscript::FillWorkbook();
  CloseReportFile();
  FinishWorkbook();

  excel::Application& app = ExcelApp();
  EXPECT_EQ(app.Calculation(), excel::XlCalculation::Automatic);
  EXPECT_TRUE(app.DisplayAlerts());
  excel::Workbook book = ReportWorkbook();
  EXPECT_EQ(book.Title(), "Boston trip.txt");
  ASSERT_EQ(book.WorksheetCount(), 3);
  EXPECT_EQ(book.Worksheets(1).Name(), "Page 2");  // each copy goes in front of the one before
  EXPECT_EQ(book.Worksheets(2).Name(), "Page 1");
  EXPECT_NE(TemplateSheet().Visible(), excel::XlSheetVisibility::Visible);

  excel::Worksheet page1 = book.Worksheets("Page 1"), page2 = book.Worksheets("Page 2");
  for (const excel::Worksheet& page : {page1, page2}) {
    EXPECT_EQ(page.Range("B3").Value(), excel::Variant("Ann Smith"));
    EXPECT_EQ(page.Range("B4").Value(), excel::Variant("Boston"));  // through the sheet's own name
    EXPECT_EQ(page.Range("B6").Value(), excel::Variant::Date(DateOf(1999, 3, 1)));
    EXPECT_EQ(page.Range("B8").Value(), excel::Variant("(purpose of the trip)"));   // blanks leave the template's text
    EXPECT_TRUE(page.Range("B9").Value().IsEmpty()) << page.Range("B9").Formula();  // no value clears it
    EXPECT_EQ(page.Range("B10").Value(), excel::Variant(0.45));
  }
  EXPECT_TRUE(gState.RateFromReport);
  EXPECT_EQ(page1.Range("B5").Value(), excel::Variant(250.0));
  EXPECT_TRUE(page2.Range("B5").Value().IsEmpty());  // the cash advance stands on the first page only
  EXPECT_EQ(page1.Range("B7").Value(), excel::Variant::Date(DateOf(1999, 3, 5)));  // latest date of each page
  EXPECT_EQ(page2.Range("B7").Value(), excel::Variant::Date(DateOf(1999, 3, 7)));
  EXPECT_EQ(page1.Range("B6").NumberFormat(), "m/d/yy");
  EXPECT_GE(page1.Range("B7").NumberFormat().size(), 12u);

  EXPECT_EQ(page1.Range("A14").Value(), excel::Variant::Date(DateOf(1999, 3, 1)));
  EXPECT_EQ(page1.Range("B16").Value(), excel::Variant("Mileage"));
  EXPECT_EQ(page1.Range("D16").Value(), excel::Variant(120.0));
  EXPECT_TRUE(page1.Range("D15").Value().IsEmpty());  // PutRowValue writes no zero
  EXPECT_EQ(page1.Range("C18").Value(), excel::Variant(8.91));
  EXPECT_EQ(page1.Range("C20").Formula(), "=SUM(C14:C18)");
  EXPECT_NEAR(page1.Range("C20").Value().Number(), 10.25 + 11.25 + 12.25 + 13.25 + 8.91, 1e-9);
  EXPECT_NEAR(page1.Range("C21").Value().Number(), 55.91 - 250, 1e-9);
  EXPECT_NEAR(page2.Range("C20").Value().Number(), 15.25 + 16.25, 1e-9);
  EXPECT_EQ(TemplateSheet().Range("B3").Value(), excel::Variant());  // the template itself stays blank

  // What the user would hand in: the saved workbook, read back.
  book.SaveReport(ReportsFolder(), "Boston trip - Testscript");
  const std::string saved = ReportsFolder() + "\\Boston trip - Testscript";
  ASSERT_TRUE(plat::FileExists(saved + ".xlsx"));
  ASSERT_TRUE(plat::FileExists(saved + ".pdf"));
  excel::Workbook copy = app.Workbooks().Open(saved + ".xlsx");
  excel::Worksheet back = copy.Worksheets("Page 1");
  EXPECT_EQ(back.Range("B3").Value(), excel::Variant("Ann Smith"));
  EXPECT_EQ(back.Range("B6").Value(), excel::Variant::Date(DateOf(1999, 3, 1)));
  EXPECT_EQ(back.Range("B6").NumberFormat(), "m/d/yy");
  EXPECT_EQ(back.Range("A14").NumberFormat(), "m/d/yy");
  EXPECT_GE(back.Range("B7").NumberFormat().size(), 12u);
  EXPECT_EQ(back.Range("C18").Value(), excel::Variant(8.91));
  EXPECT_NEAR(back.Range("C20").Value().Number(), 55.91, 1e-9);
  EXPECT_NEAR(copy.Worksheets("Page 2").Range("C21").Value().Number(), 31.5, 1e-9);
  EXPECT_NE(copy.Worksheets("Template").Visible(), excel::XlSheetVisibility::Visible);
}

TEST_F(OfficeTest, RateCellCasesAndDateForms) {
  ReportText report = SevenExpenses();
  WriteReportFile("Rates", report.Build());
  gState.ReportFileName = "Rates.txt";
  OpenExcel("Testscript.xlt");
  OpenReportFile();

  struct RateCase {
    std::optional<std::string> cell;
    double b10, b11;
    bool fromReport;
  };
  const std::vector<RateCase> cases = {
      {"B11", 0, 0.31, false},       // the template's rate stays in force
      {"B10", 0.45, 0.31, true},     // an empty cell gets the report's rate
      {std::nullopt, 0, 0.31, true}  // no cell: nothing written
  };
  for (const RateCase& c : cases) {
    gState.HeaderCells[kSlotMileageRate] = c.cell;
    excel::Worksheet page = CopyTemplateSheet();
    WriteHeaderFields(page);
    EXPECT_EQ(gState.RateFromReport, c.fromReport) << c.cell.value_or("(none)");
    EXPECT_EQ(page.Range("B10").Value().Number(), c.b10) << c.cell.value_or("(none)");
    EXPECT_EQ(page.Range("B11").Value(), excel::Variant(c.b11));
  }

  // A rate cell the spreadsheet rejects is a failure of the script.
  gState.HeaderCells[kSlotMileageRate] = "NoSuchPlace";
  EXPECT_THROW(WriteHeaderFields(CopyTemplateSheet()), excel::ExcelError);

  // The number format decides form A's date text; form B always writes the
  // short date. Either way the cell receives the date.
  excel::Worksheet page = CopyTemplateSheet();
  const ScriptDate day{2000, 7, 11};
  EXPECT_EQ(DateCellText(day, DateCellForm::ByNumberFormat, page.Range("B6").NumberFormat()), "7/11/00");
  EXPECT_EQ(DateCellText(day, DateCellForm::ByNumberFormat, page.Range("B7").NumberFormat()), "Tuesday, July 11, 2000");
  for (DateCellForm form : {DateCellForm::ByNumberFormat, DateCellForm::ShortDateOnly}) {
    gState.dateForm = form;
    for (const char* cell : {"B6", "B7", "B3"}) {
      WriteCell(cell, Value(day), page);
      EXPECT_EQ(page.Range(cell).Value(), excel::Variant::Date(DateOf(2000, 7, 11))) << cell;
    }
  }
  EXPECT_EQ(page.Range("B3").NumberFormat(), "m/d/yy");  // a General cell gets the short date format

  // Which text went in shows with a year past 2069: the short date "3/15/75"
  // types as 1975, the long date keeps 2075.
  struct FormCase {
    DateCellForm form;
    const char* cell;
    int year;
  };
  for (const FormCase& c :
       {FormCase{DateCellForm::ByNumberFormat, "B7", 2075}, FormCase{DateCellForm::ByNumberFormat, "B6", 1975},
        FormCase{DateCellForm::ShortDateOnly, "B7", 1975}}) {
    gState.dateForm = c.form;
    WriteCell(c.cell, Value(ScriptDate{2075, 3, 15}), page);
    EXPECT_EQ(page.Range(c.cell).Value(), excel::Variant::Date(DateOf(c.year, 3, 15)))
        << c.cell << (c.form == DateCellForm::ByNumberFormat ? " form A" : " form B");
  }
  gState.dateForm = DateCellForm::ByNumberFormat;

  // Writes the spreadsheet rejects are ignored; unset cells and values do nothing.
  WriteCell("NoSuchPlace", Value(std::string("x")), page);
  WriteCell(std::nullopt, Value(std::string("x")), page);
  WriteCell("B8", std::nullopt, page);
  EXPECT_EQ(page.Range("B8").Value(), excel::Variant("(purpose of the trip)"));
  WriteCell("B8", Value(std::string(" \t ")), page);  // not blanks only: a tab is written
  EXPECT_EQ(page.Range("B8").Value(), excel::Variant(" \t "));

  // PutRowValue on the active sheet: zero and empty text write nothing.
  page.Activate();
  EXPECT_EQ(PutRowValue(Value(0.0), 14, 3, 0), 15);
  EXPECT_EQ(PutRowValue(Value(std::string()), 15, 3, 0), 16);
  EXPECT_EQ(PutRowValue(Value(std::string("kept")), 16, 2, 0), 17);
  EXPECT_EQ(PutRowValue(Value(7.5), 17, 3, 1), 18);
  EXPECT_EQ(PutRowValue(Value(ScriptDate{}), 18, 3, 0), 19);  // the zero date is 0
  EXPECT_EQ(PutRowValue(Value(ScriptDate{2000, 7, 11}), 19, 3, 0), 20);
  EXPECT_EQ(PutRowValue(Value(EmptyValue{}), 20, 3, 0), 21);
  EXPECT_TRUE(page.Range("C14").Value().IsEmpty());
  EXPECT_TRUE(page.Range("C15").Value().IsEmpty());
  EXPECT_EQ(page.Range("B16").Value(), excel::Variant("kept"));
  EXPECT_EQ(page.Range("D17").Value(), excel::Variant(7.5));
  EXPECT_TRUE(page.Range("C18").Value().IsEmpty());
  EXPECT_EQ(page.Range("C19").Value(), excel::Variant::Date(DateOf(2000, 7, 11)));
  EXPECT_EQ(page.Range("C20").Formula(), "=SUM(C14:C18)");  // the template's total stays
}

// A text of the report is the text it is, whatever typing it would make of
// it; only a date value becomes a date.
TEST_F(OfficeTest, ReportTextsStayTexts) {
  WriteReportFile("Texts", SevenExpenses().Build());
  gState.ReportFileName = "Texts.txt";
  OpenExcel("Testscript.xlt");
  excel::Worksheet page = CopyTemplateSheet();
  page.Activate();
  const char* const texts[] = {"#1/1/99#", "12/25/26", "1/1/99 10:00", "Tuesday, July 11, 2000",
                               "00123",    "1,234.5",  "(5)",          "50%",
                               "1e3",      "=1+2",     "'quoted",      "TRUE",
                               "-",        " 42 "};
  std::int16_t row = 30;
  for (const char* text : texts) {
    const std::string cell = "B" + std::to_string(row);
    WriteCell(cell, Value(std::string(text)), page);
    row = PutRowValue(Value(std::string(text)), row, 3, 0);
    EXPECT_EQ(page.Range(cell).Value(), excel::Variant(text)) << text;
    EXPECT_EQ(page.Cells(row - 1, 3).Value(), excel::Variant(text)) << text;
  }
  WriteCell("B29", Value(ScriptDate{1999, 1, 1}), page);
  EXPECT_EQ(page.Range("B29").Value(), excel::Variant::Date(DateOf(1999, 1, 1)));
}

class UnattendedRunTest : public OfficeTest {
 protected:
  int RunScript(std::vector<std::string> args) {
    std::vector<char*> argv;
    static std::string program = "Testscript.exe";
    argv.push_back(program.data());
    for (auto& a : args) argv.push_back(a.data());
    return RunReportScript(static_cast<int>(argv.size()), argv.data(), testscript::Info(), testscript::FillWorkbook);
  }
};

TEST_F(UnattendedRunTest, CompletedRunSavesWorkbookAndPdfAndBeeps) {
  WriteScriptsFile("Testscript.dat", kOptions);
  WriteReportFile("Boston trip", SevenExpenses().Build());
  EXPECT_EQ(RunScript({"Boston", "trip"}), 0);
  EXPECT_FALSE(HasExcelApp());
  EXPECT_TRUE(plat::FileExists(ReportsFolder() + "\\Boston trip - Testscript.xlsx"));
  EXPECT_TRUE(plat::FileExists(ReportsFolder() + "\\Boston trip - Testscript.pdf"));
  EXPECT_TRUE(MessageTexts().empty());
  int beeps = 0;
  for (const auto& e : plat::test::ReadMessageLog()) beeps += e.kind == "beep";
  EXPECT_EQ(beeps, 1);
}

TEST_F(UnattendedRunTest, TheProgramRunsFromTheScriptsFolder) {
  WriteScriptsFile("Testscript.dat", kOptions);
  WriteReportFile("Boston trip", SevenExpenses().Build());
  const std::string command =
      "cd '" + plat::HostPath(kInstallFolder + "Scripts") + "' && '" + TESTSCRIPT_PROGRAM_PATH + "' Boston trip";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_TRUE(plat::FileExists(ReportsFolder() + "\\Boston trip - Testscript.xlsx"));
  EXPECT_TRUE(plat::FileExists(ReportsFolder() + "\\Boston trip - Testscript.pdf"));
  const auto log = plat::test::ReadMessageLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, "beep");
  EXPECT_EQ(log[0].program, "Testscript");
}

TEST_F(UnattendedRunTest, FailurePartWayIsShownAndWhatWasWrittenIsSaved) {
  // The rate cell is read unguarded: a rejected reference ends the run.
  WriteScriptsFile("Testscript.dat", "UserName=B3\r\nMileageReimbursementRate=NoSuchPlace\r\n");
  WriteReportFile("Half done", SevenExpenses().Build());
  EXPECT_EQ(RunScript({"Half done"}), 1);
  const auto boxes = plat::test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Error sending to Excel");
  EXPECT_FALSE(boxes[0].text.empty());
  EXPECT_TRUE(plat::FileExists(ReportsFolder() + "\\Half done - Testscript.xlsx"));
  EXPECT_TRUE(plat::FileExists(ReportsFolder() + "\\Half done - Testscript.pdf"));
  for (const auto& e : plat::test::ReadMessageLog()) EXPECT_NE(e.kind, "beep");

  // The saved workbook holds what was written before the failure.
  excel::Application office;
  excel::Workbook saved = office.Workbooks().Open(ReportsFolder() + "\\Half done - Testscript.xlsx");
  EXPECT_EQ(saved.Worksheets("Page 1").Range("B3").Value(), excel::Variant("Ann Smith"));
  // The template sheet is hidden in it, as in a workbook of a whole run.
  EXPECT_NE(saved.Worksheets("Template").Visible(), excel::XlSheetVisibility::Visible);
}

// The files of a folder by name, with their bytes.
std::map<std::string, std::string> FolderContents(const std::string& hostFolder) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(hostFolder))
    files[e.path().filename().string()] = plat::test::ReadHostFile(e.path().string());
  return files;
}

// A save that cannot be done ends the run with a failure and leaves the
// folder as it was: an older workbook of that name untouched, no empty or
// partial file. Cases: a full disk (a small memory file system on the
// reports folder, where the machine lets the test mount one) and a title
// whose workbook name is longer than a file name may be.
TEST_F(UnattendedRunTest, AFailedSaveFailsTheRunAndLeavesTheFolderAsItWas) {
  struct Case {
    const char* what;
    std::string title;
    bool fullDisk;
  };
  const Case cases[] = {{"full disk", "Boston trip", true}, {"name too long", std::string(250, 'T'), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t boxesBefore = plat::test::MessageBoxes().size();
    const std::string folder = plat::HostPath(ReportsFolder());
    struct Unmount {
      std::string path;
      ~Unmount() {
        if (!path.empty()) umount2(path.c_str(), MNT_DETACH);
      }
    } unmount;
    if (c.fullDisk) {
      if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") != 0) {
        std::printf("[  SKIPPED ] full disk: cannot mount a small file system here (%s)\n", std::strerror(errno));
        continue;
      }
      unmount.path = folder;
    }
    WriteScriptsFile("Testscript.dat", kOptions);
    WriteReportFile(c.title, SevenExpenses().Build());
    if (c.fullDisk) {
      plat::test::WriteHostFile(folder + "/" + c.title + " - Testscript.xlsx", "an older workbook");
      // Fill what is left.
      FILE* filler = std::fopen((folder + "/filler").c_str(), "wb");
      ASSERT_NE(filler, nullptr);
      const std::string chunk(4096, 'x');
      while (std::fwrite(chunk.data(), 1, chunk.size(), filler) == chunk.size() && std::fflush(filler) == 0) {}
      std::fclose(filler);
    }
    const auto before = FolderContents(folder);

    EXPECT_EQ(RunScript({c.title}), 1);
    EXPECT_EQ(FolderContents(folder), before);
    const auto boxes = plat::test::MessageBoxes();
    ASSERT_EQ(boxes.size(), boxesBefore + 1);
    EXPECT_EQ(boxes.back().caption, "Error sending to Excel");
    EXPECT_EQ(boxes.back().text.rfind("Method 'SaveCopyAs' of object '_Workbook' failed", 0), 0u) << boxes.back().text;
  }
}

// Every entry under a host folder, as paths relative to it.
std::set<std::string> TreeOf(const std::string& hostFolder) {
  std::set<std::string> entries;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(hostFolder, ec), end; !ec && it != end; it.increment(ec))
    entries.insert(std::filesystem::relative(it->path(), hostFolder).string());
  return entries;
}

// A workbook and its PDF are put in place together or not at all: when the
// PDF cannot take its place, the older workbook stays as it was, not a new
// one beside an older PDF.
TEST_F(UnattendedRunTest, TheWorkbookAndItsPdfReplaceTheOlderOnesTogetherOrNotAtAll) {
  WriteScriptsFile("Testscript.dat", kOptions);
  WriteReportFile("Boston trip", SevenExpenses().Build());
  const std::string folder = plat::HostPath(ReportsFolder());
  plat::test::WriteHostFile(folder + "/Boston trip - Testscript.xlsx", "an older workbook");
  // Something in the PDF's way that a rename cannot replace.
  std::filesystem::create_directories(folder + "/Boston trip - Testscript.pdf/in the way");

  EXPECT_EQ(RunScript({"Boston trip"}), 1);
  EXPECT_EQ(plat::test::ReadHostFile(folder + "/Boston trip - Testscript.xlsx"), "an older workbook");
  EXPECT_EQ(TreeOf(folder),
            (std::set<std::string>{"Boston trip - Testscript.pdf", "Boston trip - Testscript.pdf/in the way",
                                   "Boston trip - Testscript.xlsx", "Boston trip.txt"}));
  const auto boxes = plat::test::MessageBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text.rfind("Method 'SaveCopyAs' of object '_Workbook' failed", 0), 0u) << boxes.back().text;

  // With the way clear, both are replaced.
  std::filesystem::remove_all(folder + "/Boston trip - Testscript.pdf");
  EXPECT_EQ(RunScript({"Boston trip"}), 0);
  EXPECT_NE(plat::test::ReadHostFile(folder + "/Boston trip - Testscript.xlsx"), "an older workbook");
  EXPECT_TRUE(plat::FileExists(ReportsFolder() + "\\Boston trip - Testscript.pdf"));
}

// Failures before the report reached a sheet: the failure's message and a
// line saying that nothing was saved, and no workbook or PDF at all.
TEST_F(UnattendedRunTest, AnEarlyFailureSavesNoWorkbookAndTheLogSaysWhy) {
  enum class Fault { TemplateMissing, ReportFileMissing, ReportFileShort, OfficeNotStarting };
  struct Case {
    Fault fault;
    const char* what;
    std::string caption;  // of the failure's message
  };
  const Case cases[] = {
      {Fault::TemplateMissing, "template missing", "Error sending to Excel"},
      {Fault::ReportFileMissing, "report file missing", "Error opening Expense Report file: "},
      {Fault::ReportFileShort, "report file cut short", "Error opening Expense Report file: "},
      {Fault::OfficeNotStarting, "office not starting", "Error sending to Excel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::test::TestPrefix prefix;  // a fresh installation for each case
    SetUp();
    WriteScriptsFile("Testscript.dat", kOptions);
    const bool withReport = c.fault != Fault::ReportFileMissing;
    const std::string report = SevenExpenses().Build();
    // Cut inside its last expense line: fewer expenses than its header says.
    if (c.fault == Fault::ReportFileShort)
      WriteReportFile("Boston trip", report.substr(0, report.size() - 40));
    else if (withReport)
      WriteReportFile("Boston trip", report);
    if (c.fault == Fault::TemplateMissing) {
      ASSERT_TRUE(plat::RemoveFile(kInstallFolder + "Scripts\\Testscript.xlt"));
    }
    if (c.fault == Fault::OfficeNotStarting) {
      plat::SetEnv("TALLYSTRAND_OFFICE_PROGRAM", std::string("/nonexistent/soffice"));
      plat::SetEnv("TALLYSTRAND_OFFICE_CONNECT_SECONDS", std::string("2"));
    }
    EXPECT_EQ(RunScript({"Boston trip"}), 1);
    plat::SetEnv("TALLYSTRAND_OFFICE_PROGRAM", std::nullopt);
    plat::SetEnv("TALLYSTRAND_OFFICE_CONNECT_SECONDS", std::nullopt);

    std::vector<std::string> log;
    for (const auto& e : plat::test::ReadMessageLog())
      log.push_back(e.kind == "message" ? "message " + e.caption : e.kind + " " + e.text);
    EXPECT_EQ(log, (std::vector<std::string>{"message " + c.caption, std::string("activity ") + kNothingSaved}));
    std::vector<std::string> reports;
    for (const auto& f : plat::FindEntries(ReportsFolder(), "*")) reports.push_back(f.name);
    EXPECT_EQ(reports, withReport ? std::vector<std::string>{"Boston trip.txt"} : std::vector<std::string>{});
    TearDown();
  }
}

// The host folder of this run's office, under the prefix's office folder.
std::string OfficeFolder() {
  for (const auto& e : std::filesystem::directory_iterator(plat::PrefixHostPath() + "/office"))
    if (e.is_directory()) return e.path().string();
  return {};
}

// The process of the office using `userInstallation`, found by its command
// line: this run's office alone.
pid_t OfficeOf(const std::string& userInstallation) {
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string cmdline = plat::test::ReadHostFile(e.path().string() + "/cmdline");
    if (cmdline.find("soffice") != std::string::npos && cmdline.find(userInstallation) != std::string::npos)
      return static_cast<pid_t>(std::atol(e.path().filename().c_str()));
  }
  return -1;
}

// A run that ends whole, one that fails part way and one whose office is
// killed under it each leave the system's temporary folder as it was (the
// office's pipes and temporary files gone with it) and the prefix as it was
// but for the saved workbook, its PDF and the message log.
TEST_F(UnattendedRunTest, RunsLeaveTheTemporaryFolderAndThePrefixAsTheyWere) {
  enum class Ending { Whole, FailsPartWay, OfficeKilled };
  const struct {
    const char* what;
    Ending ending;
    int status;
  } cases[] = {
      {"whole", Ending::Whole, 0},
      {"failing part way", Ending::FailsPartWay, 1},
      {"office killed", Ending::OfficeKilled, 1},
  };
  // The system's temporary folder, as this run's programs see it.
  const std::string temp = plat::PrefixHostPath() + "-tmp";
  std::filesystem::create_directories(temp);
  const std::optional<std::string> savedTemp = plat::GetEnv("TMPDIR");
  plat::SetEnv("TMPDIR", temp);
  WriteScriptsFile("Testscript.dat", kOptions);
  WriteReportFile("Boston trip", SevenExpenses().Build());
  ASSERT_EQ(RunScript({"Boston trip"}), 0);  // the prefix's first office start, once
  const std::set<std::string> allowed = {
      "messages.log", "drive_c/Program Files/Tallystrand/Expense Reports/Boston trip - Testscript.xlsx",
      "drive_c/Program Files/Tallystrand/Expense Reports/Boston trip - Testscript.pdf"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : allowed) std::filesystem::remove(plat::PrefixHostPath() + "/" + name);
    const std::set<std::string> before = TreeOf(plat::PrefixHostPath());
    std::vector<std::string> pipes;
    const Ending ending = c.ending;
    std::vector<char*> argv;
    static std::string program = "Testscript.exe", title = "Boston trip";
    argv = {program.data(), title.data()};
    const int status = RunReportScript(2, argv.data(), testscript::Info(), [&] {
      const std::string office = OfficeFolder();
      std::istringstream record(plat::test::ReadHostFile(office + "/pipes"));
      for (std::string line; std::getline(record, line);) pipes.push_back(line);
      testscript::FillWorkbook();
      if (ending == Ending::OfficeKilled) {
        const pid_t pid = OfficeOf(office);
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        for (int i = 0; i < 200 && ::kill(pid, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (ending != Ending::Whole) (void)ExcelApp().ActiveSheet().Range("NoSuchPlace").Value();
    });
    EXPECT_EQ(status, c.status);
    // Its accept pipe and its single-instance pipe.
    EXPECT_GE(pipes.size(), 2u);
    for (const std::string& pipe : pipes) EXPECT_FALSE(std::filesystem::exists(pipe)) << pipe;
    for (const std::string& left : TreeOf(temp)) ADD_FAILURE() << "left in the temporary folder: " << left;
    std::set<std::string> after = TreeOf(plat::PrefixHostPath());
    for (const std::string& name : allowed) after.erase(name);
    EXPECT_EQ(after, before);
  }
  plat::SetEnv("TMPDIR", savedTemp);
  std::filesystem::remove_all(temp);
}

// What runs killed part way left is removed by the next run's start: their
// office's user installation and pipes, a first office start's unfinished
// preparation, a save's temporary beside the workbooks. A live run's stay.
TEST_F(UnattendedRunTest, WhatDeadRunsLeftGoesAtTheNextStart) {
  WriteScriptsFile("Testscript.dat", kOptions);
  WriteReportFile("Boston trip", SevenExpenses().Build());
  ASSERT_EQ(RunScript({"Boston trip"}), 0);
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const std::string prefix = plat::PrefixHostPath(), reports = plat::HostPath(ReportsFolder());
  const std::string deadName = "tallystrand_" + std::to_string(dead) + "_0_0badf00d";
  const std::string liveName = "tallystrand_" + std::to_string(::getpid()) + "_9_0badf00d";
  // A dead office's pipe: a named socket nobody listens on.
  const std::string pipe = prefix + "-OSL_PIPE_dead";
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", pipe.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  plat::test::WriteHostFile(prefix + "/office/" + deadName + "/pipes", pipe + "\n");
  plat::test::WriteHostFile(prefix + "/office/" + deadName + ".lock", "");
  plat::test::WriteHostFile(prefix + "/office-profile." + deadName + "/user/x", "");
  plat::test::WriteHostFile(prefix + "/office-profile." + liveName + "/user/x", "");
  plat::test::WriteHostFile(reports + "/.~" + std::to_string(dead) + "-0badf00d.xlsx", "half");
  plat::test::WriteHostFile(reports + "/.~" + std::to_string(::getpid()) + "-0badf00d.xlsx", "being written");

  ASSERT_EQ(RunScript({"Boston trip"}), 0);
  EXPECT_FALSE(std::filesystem::exists(pipe));
  EXPECT_FALSE(std::filesystem::exists(prefix + "/office/" + deadName));
  EXPECT_FALSE(std::filesystem::exists(prefix + "/office/" + deadName + ".lock"));
  EXPECT_FALSE(std::filesystem::exists(prefix + "/office-profile." + deadName));
  EXPECT_TRUE(std::filesystem::exists(prefix + "/office-profile." + liveName));
  EXPECT_FALSE(std::filesystem::exists(reports + "/.~" + std::to_string(dead) + "-0badf00d.xlsx"));
  EXPECT_TRUE(std::filesystem::exists(reports + "/.~" + std::to_string(::getpid()) + "-0badf00d.xlsx"));
}

TEST_F(UnattendedRunTest, MissingReportFileNamesTheFileInItsMessage) {
  WriteScriptsFile("Testscript.dat", kOptions);
  EXPECT_EQ(RunScript({"No such: report?"}), 1);
  const auto boxes = plat::test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, plat::SystemErrorText(ENOENT) + "\r\n" + kInstallFolder +
                               "Scripts\\..\\Expense Reports\\No such: report?.txt");
}

}  // namespace
}  // namespace script::test

// A list script run as the receiver runs it (from the Scripts folder of a
// private installation, the report title on its command line, unattended),
// and the workbook it saved opened again through a second office. Each test
// is a case of a table: the report, the settings, the checks on the saved
// workbook and on its printed pages.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "excel/excel.h"
#include "platform/registry.h"
#include "legible_pdf.h"
#include "report_builder.h"
#include "saved_workbook.h"
#include "script_fixture.h"
#include "variant_printer.h"

namespace script::test {

inline excel::Variant Text(const char* t) { return excel::Variant(t); }

inline void ExpectNumber(const excel::Worksheet& sheet, const char* cell, double expected) {
  const excel::Variant v = sheet.Range(cell).Value();
  ASSERT_TRUE(v.IsNumber()) << cell << " holds " << ::testing::PrintToString(v);
  EXPECT_NEAR(v.Number(), expected, 1e-9) << cell;
}

// An expense of the report on `date` (the file's date text) of `category`.
inline ExpenseLine Expense(const std::string& date, const std::string& category, const std::string& amount) {
  ExpenseLine e;
  e.date = "#" + date + " 10:00:00 AM#";
  e.category = category;
  e.amount = amount;
  return e;
}

// What one printed page of the saved PDF shows and must not show.
struct PrintedPage {
  int number;
  std::vector<std::string> shows, lacks = {};
};

struct ListRunCase {
  const char* name;
  std::function<ReportText()> report;
  std::function<void(const excel::Workbook&)> check;
  std::vector<std::pair<const char*, const char*>> regional = {};  // values of the regional settings
  std::string optionsFirstLines = "";                              // put in front of the installed options
  int printedPages = 0;                                            // checked when not 0
  std::vector<PrintedPage> printed = {};
};

// Failure messages and test names name the case.
inline void PrintTo(const ListRunCase& c, std::ostream* os) { *os << c.name; }
inline std::string CaseName(const ::testing::TestParamInfo<ListRunCase>& info) { return info.param.name; }

class ListRunFixture : public ScriptFixture, public ::testing::WithParamInterface<ListRunCase> {
 protected:
  // The program, its script name, its template and options as installed.
  ListRunFixture(std::string program, std::string scriptName, std::string templateName, std::string templatePath,
                 std::string optionsName, std::string optionsPath)
      : program_(std::move(program)),
        scriptName_(std::move(scriptName)),
        templateName_(std::move(templateName)),
        templatePath_(std::move(templatePath)),
        optionsName_(std::move(optionsName)),
        optionsPath_(std::move(optionsPath)) {}

  void SetUp() override {
    ScriptFixture::SetUp();
    WriteScriptsFile(templateName_, plat::test::ReadHostFile(templatePath_));
  }
  void TearDown() override {
    reader_.reset();
    ScriptFixture::TearDown();
  }

  // Runs the case's report with its settings and applies its checks.
  void RunCase(const ListRunCase& c) {
    for (const auto& [name, value] : c.regional)
      ASSERT_TRUE(plat::RegSetString(plat::RegRoot::CurrentUser, "Control Panel\\International", name, value));
    WriteScriptsFile(optionsName_, c.optionsFirstLines + plat::test::ReadHostFile(optionsPath_));
    c.check(Run(c.report()));
    if (c.printedPages) ExpectPrinted(c.printedPages, c.printed);
    // Every case's printout is legible on the paper its settings name.
    const bool a4 = std::any_of(c.regional.begin(), c.regional.end(),
                                [](const auto& v) { return v.first == "iPaperSize" && v.second == "9"; });
    ExpectLegiblePdf(pdf_, a4 ? plat::PaperSize::A4 : plat::PaperSize::Letter);
  }

 private:
  // Writes the report, runs the program on it, checks that it ended well
  // without a message, and opens what it saved.
  excel::Workbook Run(const ReportText& report) {
    const std::string title = "Spring trip";
    WriteReportFile(title, report.Build());
    const std::string command =
        "cd '" + plat::HostPath(kInstallFolder + "Scripts") + "' && '" + program_ + "' " + title;
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    for (const std::string& text : MessageTexts()) ADD_FAILURE() << "message shown: " << text;
    const std::string saved = gState.BaseFolder + "Expense Reports\\" + title + " - " + scriptName_;
    pdf_ = saved + ".pdf";
    EXPECT_TRUE(plat::FileExists(pdf_));
    reader_ = std::make_unique<excel::Application>();
    return reader_->Workbooks().Open(saved + ".xlsx");
  }

  // The saved PDF has `pageCount` pages, with the texts given on them.
  void ExpectPrinted(int pageCount, const std::vector<PrintedPage>& pages) const {
    EXPECT_FALSE(PdfPageText(pdf_, pageCount).empty()) << "page " << pageCount << " missing";
    EXPECT_TRUE(PdfPageText(pdf_, pageCount + 1).empty()) << "more than " << pageCount << " pages";
    for (const PrintedPage& page : pages) {
      const std::string text = PdfPageText(pdf_, page.number);
      for (const std::string& t : page.shows) EXPECT_NE(text.find(t), std::string::npos) << t << " on page " << page.number;
      for (const std::string& t : page.lacks) EXPECT_EQ(text.find(t), std::string::npos) << t << " on page " << page.number;
    }
  }

  std::string program_, scriptName_, templateName_, templatePath_, optionsName_, optionsPath_;
  std::string pdf_;
  std::unique_ptr<excel::Application> reader_;
};

}  // namespace script::test

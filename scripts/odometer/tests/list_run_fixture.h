// A list script run as the receiver runs it (from the Scripts folder of a
// private installation, the report title on its command line, unattended),
// and the workbook it saved opened again through a second office.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "excel/excel.h"
#include "platform/registry.h"
#include "report_builder.h"
#include "script_fixture.h"
#include "variant_printer.h"

namespace script::test {

inline excel::Variant Day(int y, int m, int d) { return excel::Variant::Date(excel::DateSerial({y, m, d})); }

// Sheet names of a workbook, in tab order.
inline std::vector<std::string> SheetNames(const excel::Workbook& book) {
  std::vector<std::string> names;
  for (long i = 1; i <= book.WorksheetCount(); ++i) names.push_back(book.Worksheets(i).Name());
  return names;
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

class ListRunFixture : public ScriptFixture {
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
    WriteScriptsFile(optionsName_, plat::test::ReadHostFile(optionsPath_));
  }
  void TearDown() override {
    reader_.reset();
    ScriptFixture::TearDown();
  }

  static void SetRegional(const char* name, const char* value) {
    ASSERT_TRUE(plat::RegSetString(plat::RegRoot::CurrentUser, "Control Panel\\International", name, value));
  }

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
    EXPECT_FALSE(PdfPageText(pageCount).empty()) << "page " << pageCount << " missing";
    EXPECT_TRUE(PdfPageText(pageCount + 1).empty()) << "more than " << pageCount << " pages";
    for (const PrintedPage& page : pages) {
      const std::string text = PdfPageText(page.number);
      for (const std::string& t : page.shows) EXPECT_NE(text.find(t), std::string::npos) << t << " on page " << page.number;
      for (const std::string& t : page.lacks) EXPECT_EQ(text.find(t), std::string::npos) << t << " on page " << page.number;
    }
  }

  // The text of one page of the saved PDF ("" when there is no such page).
  std::string PdfPageText(int page) const {
    const std::string command = "pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                " '" + plat::HostPath(pdf_) + "' - 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string text;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
    return text;
  }

 private:
  std::string pdf_;
  std::string program_, scriptName_, templateName_, templatePath_, optionsName_, optionsPath_;
  std::unique_ptr<excel::Application> reader_;
};

}  // namespace script::test

// A list script run as the receiver runs it (ScriptRunFixture), each test
// a case of a table: the report, the settings, the checks on the saved
// workbook and on its printed pages.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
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
#include "script_run.h"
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
  return ExpenseOn(date, category, amount);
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

class ListRunFixture : public ScriptRunFixture, public ::testing::WithParamInterface<ListRunCase> {
 protected:
  // The program, its script name (its template is installed as
  // "<scriptName>.xlt"), its template and options as installed.
  ListRunFixture(std::string program, std::string scriptName, std::string templatePath, std::string optionsName,
                 std::string optionsPath)
      : program_(std::move(program)),
        scriptName_(std::move(scriptName)),
        templatePath_(std::move(templatePath)),
        optionsName_(std::move(optionsName)),
        optionsPath_(std::move(optionsPath)) {}

  void SetUp() override {
    ScriptRunFixture::SetUp();
    InstallShipped(scriptName_, templatePath_, optionsPath_, optionsName_);
  }

  // Runs the case's report with its settings and applies its checks.
  void RunCase(const ListRunCase& c) {
    for (const auto& [name, value] : c.regional)
      ASSERT_TRUE(plat::RegSetString(plat::RegRoot::CurrentUser, "Control Panel\\International", name, value));
    UseOptions(c.optionsFirstLines);
    c.check(RunProgram(program_, scriptName_, "Spring trip", c.report()));
    if (c.printedPages) ExpectPrinted(c.printedPages, c.printed);
    // Every case's printout is legible on the paper its settings name.
    const bool a4 = std::any_of(c.regional.begin(), c.regional.end(),
                                [](const auto& v) { return v.first == "iPaperSize" && v.second == "9"; });
    script::test::ExpectLegiblePdf(SavedPdf(), a4 ? plat::PaperSize::A4 : plat::PaperSize::Letter);
  }

  // A report none of whose expenses the options select: the run says so and
  // saves nothing (ScriptFixture::ExpectNothingSelected).
  void RunSelectingNothing(const ReportText& report, const std::string& optionsFirstLines, const std::string& caption,
                           const std::string& text) {
    WriteScriptsFile(optionsName_, optionsFirstLines + plat::test::ReadHostFile(optionsPath_));
    ExpectNothingSelected(program_, "Spring trip", report.Build(), caption, text);
  }

 private:
  // The saved PDF has `pageCount` pages, with the texts given on them.
  void ExpectPrinted(int pageCount, const std::vector<PrintedPage>& pages) const {
    const std::string& pdf = SavedPdf();
    EXPECT_FALSE(PdfPageText(pdf, pageCount).empty()) << "page " << pageCount << " missing";
    EXPECT_TRUE(PdfPageText(pdf, pageCount + 1).empty()) << "more than " << pageCount << " pages";
    for (const PrintedPage& page : pages) {
      const std::string text = PdfPageText(pdf, page.number);
      for (const std::string& t : page.shows)
        EXPECT_NE(text.find(t), std::string::npos) << t << " on page " << page.number;
      for (const std::string& t : page.lacks)
        EXPECT_EQ(text.find(t), std::string::npos) << t << " on page " << page.number;
    }
  }

  std::string program_, scriptName_, templatePath_, optionsName_, optionsPath_;
};

}  // namespace script::test

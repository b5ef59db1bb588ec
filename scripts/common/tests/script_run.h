// A report script's program run as the receiver runs it (from the Scripts
// folder, the report title on its command line, unattended), and what it
// saved opened again through a second office, for tests that check the
// saved workbook. The one such fixture: the list scripts' table of cases
// (list_run_fixture.h) is built on it.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "excel/excel.h"
#include "platform/regional.h"
#include "platform/registry.h"
#include "platform/testing/test_prefix.h"
#include "legible_pdf.h"
#include "report_builder.h"
#include "saved_workbook.h"
#include "script_fixture.h"

namespace script::test {

// A plain business expense at 10 AM of a date in the report's short date.
inline ExpenseLine ExpenseOn(const std::string& date, const std::string& category, const std::string& amount) {
  ExpenseLine e;
  e.date = "#" + date + " 10:00:00 AM#";
  e.category = category;
  e.amount = amount;
  return e;
}

class ScriptRunFixture : public ScriptFixture {
 protected:
  // Puts the script's staged template and its shipped options file into the
  // Scripts folder as "<name>.xlt" and `optionsFile` (default "<name>.dat").
  void InstallShipped(const std::string& name, const std::string& templatePath, const std::string& optionsPath,
                      const std::string& optionsFile = "") {
    optionsFile_ = optionsFile.empty() ? name + ".dat" : optionsFile;
    shippedOptions_ = plat::test::ReadHostFile(optionsPath);
    WriteScriptsFile(name + ".xlt", plat::test::ReadHostFile(templatePath));
    UseOptions("");
  }

  // The shipped options file with `firstLines` in front (the first valid
  // line for an option wins).
  void UseOptions(const std::string& firstLines) { WriteScriptsFile(optionsFile_, firstLines + shippedOptions_); }

  void TearDown() override {
    reader_.reset();
    ScriptFixture::TearDown();
  }

  // Writes the report under `title`, runs `program` on it, expects its exit
  // status (0: a completed run that showed no message) and opens the
  // "<title> - <scriptName>.xlsx" it saved.
  excel::Workbook RunProgram(const std::string& program, const std::string& scriptName, const std::string& title,
                             const ReportText& report, bool expectFailure = false) {
    WriteReportFile(title, report.Build());
    const std::string command = "cd '" + plat::HostPath(kInstallFolder + "Scripts") + "' && '" + program + "' " + title;
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), expectFailure ? 1 : 0) << command;
    if (!expectFailure) {
      EXPECT_TRUE(MessageTexts().empty()) << MessageTexts().front();
    }
    const std::string saved = gState.BaseFolder + "Expense Reports\\" + title + " - " + scriptName;
    savedPdf_ = saved + ".pdf";
    EXPECT_TRUE(plat::FileExists(savedPdf_));
    reader_ = std::make_unique<excel::Application>();
    return reader_->Workbooks().Open(saved + ".xlsx");
  }

  // Pages of the "<title> - <scriptName>.pdf" the run saved.
  static long SavedPdfPages(const std::string& scriptName, const std::string& title) {
    const std::string saved = gState.BaseFolder + "Expense Reports\\" + title + " - " + scriptName + ".pdf";
    const std::string pdf = plat::test::ReadHostFile(plat::HostPath(saved));
    static const std::regex kPage("/Type\\s*/Page[^s]");
    return std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), kPage), std::sregex_iterator());
  }

  // The "<title> - <scriptName>.pdf" the run saved prints legibly on `paper`.
  static void ExpectLegiblePdf(const std::string& scriptName, const std::string& title, plat::PaperSize paper) {
    script::test::ExpectLegiblePdf(gState.BaseFolder + "Expense Reports\\" + title + " - " + scriptName + ".pdf",
                                   paper);
  }

  // The ".pdf" the last run saved.
  const std::string& SavedPdf() const { return savedPdf_; }

  std::unique_ptr<excel::Application> reader_;

 private:
  std::string optionsFile_, shippedOptions_, savedPdf_;
};

}  // namespace script::test

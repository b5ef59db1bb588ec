// tallystrand-report: runs report scripts on expense report files from the
// command line, as the receiver runs its selected script after a HotSync,
// and writes reports as CSV tables. See tallystrand-report.1.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "excel/excel.h"
#include "excel/shared_office.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "receiver/app/script_list.h"
#include "receiver/report/csv_file.h"
#include "receiver/report/report_request.h"
#include "receiver/report/report_targets.h"
#include "receiver/report/script_run.h"
#include "scripts/common/saved_name.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgram = "tallystrand-report";

void Fail(const std::string& utf8) { std::fprintf(stderr, "%s: %s\n", kProgram, utf8.c_str()); }

// Takes Windows-1252 text; a string that is already UTF-8 would be converted twice.
std::string Quoted(const std::string& cp1252) { return "\"" + plat::Cp1252ToUtf8(cp1252) + "\""; }

// Moves a file a run saved into the output folder (replacing one of that
// name), or removes it when its format was not asked for.
bool Deliver(const std::string& savedHost, bool wanted, const std::string& outHost, std::string& where,
             std::string& failure) {
  std::error_code ec;
  // `where` stays empty for an unwanted format, and the caller reads that as "not delivered". The
  // script saves both files whatever was asked for, so the extra one is removed here.
  if (!wanted) {
    fs::remove(savedHost, ec);
    return true;
  }
  const fs::path target = fs::path(outHost) / fs::path(savedHost).filename();
  where = target.string();
  // When the output folder is the one the script saved into, the file is already in place, and
  // `where` has been set.
  if (fs::equivalent(fs::path(savedHost).parent_path(), outHost, ec)) return true;
  fs::rename(savedHost, target, ec);
  if (ec) {  // another file system: a copy under a temporary name first
    // The copy is made beside the target so that the last rename stays within one file system, and
    // an older file of that name remains until the copy is complete.
    const fs::path part = target.string() + ".part";
    // The comma expression runs the rename only after a good copy and then tests the error code it
    // set.
    if (!fs::copy_file(savedHost, part, fs::copy_options::overwrite_existing, ec) ||
        (fs::rename(part, target, ec), ec)) {
      // The message is built before the clean-up, which overwrites `ec`.
      failure = "cannot put " + target.string() + ": " + ec.message();
      fs::remove(part, ec);
      return false;
    }
    fs::remove(savedHost, ec);
  }
  return true;
}

// Checks the installation, the reports, the output folder and the scripts before it starts any
// work, then takes the reports one by one. A failed CSV or run is noted in allDone and the rest go
// on.
int Run(const rcvr::ReportRequest& request) {
  // The scripts run unattended, as the receiver's cycle runs them: they save
  // their workbooks and log their messages instead of showing them; so does
  // this program.
  plat::SetEnv("TALLYSTRAND_UNATTENDED", std::string("1"));
  plat::SetProgramName(kProgram);

  const std::string install = rcvr::InstalledReceiverFolder();
  const std::string reportsFolder = install + "\\Expense Reports";
  const std::string reportsHost = plat::HostPath(reportsFolder);
  if (!plat::FolderExists(install)) {
    Fail("Tallystrand is not installed in the prefix " + plat::PrefixHostPath() + " (no " + plat::HostPath(install) +
         "); install it with tallystrand-setup");
    return 1;
  }

  // Reports first: a relative path is the caller's, not the installation's.
  std::vector<rcvr::ReportTarget> reports;
  // Remembers a bad argument instead of returning at once, so that one call names all of them.
  bool missing = false;
  for (const std::string& argument : request.reports) {
    std::string error;
    if (auto report = rcvr::FindReport(argument, reportsHost, error)) {
      // The scripts are given only a title and look in the reports folder themselves. A CSV is
      // made from the file's own path, so a report from elsewhere is fine when only csv is asked
      // for.
      if (request.RunsScripts() && !report->inReportsFolder) {
        Fail(report->fileHost + " is not in " + reportsHost + ", where the scripts read reports");
        missing = true;
      }
      reports.push_back(std::move(*report));
    } else {
      Fail(error);
      missing = true;
    }
  }
  std::string outHost = reportsHost;
  if (request.outFolder) {
    std::error_code ec;
    fs::create_directories(*request.outFolder, ec);
    // Made absolute now, because the working folder changes below and a relative --out belongs to
    // the caller's folder.
    outHost = fs::absolute(*request.outFolder, ec).string();
    // This test decides instead of the error from creating the folder; it also catches a plain
    // file of that name.
    if (!fs::is_directory(outHost, ec)) {
      Fail("cannot make the folder " + *request.outFolder);
      return 1;
    }
  }
  if (missing) return 1;

  // From here on the installation's folder is the working folder, as the
  // receiver's.
  plat::SetCurrentFolder(install);
  std::vector<std::string> scripts;
  // For csv alone the list stays empty, so `runs` is 0 and the script loop below does nothing.
  if (request.RunsScripts()) {
    std::string error;
    auto chosen = rcvr::ChooseScripts(request.scripts, request.allScripts, error);
    if (!chosen) {
      Fail(error);
      return 1;
    }
    scripts = std::move(*chosen);
  }
  const std::string scriptsFolder = install + "\\" + std::string(rcvr::kScriptsFolder);

  bool allDone = true;
  const std::size_t runs = reports.size() * scripts.size();
  std::size_t run = 0, saved = 0;
  const auto started = std::chrono::steady_clock::now();
  // The runs share one office, started for the first and ended at the end.
  excel::SharedOffice office;
  for (const rcvr::ReportTarget& report : reports) {
    if (request.csv) {
      const rcvr::CsvFileResult csv = rcvr::WriteReportCsv(report, outHost, request.range);
      if (csv.written) {
        // A date range can leave expenses out: 12 rows from 40 expenses print as "12 of 40", while
        // equal counts print one number.
        const std::string count = csv.rows == csv.expenses
                                      ? std::to_string(csv.rows)
                                      : std::to_string(csv.rows) + " of " + std::to_string(csv.expenses);
        std::printf("CSV of %s: wrote %s (%s expenses)\n", Quoted(report.title).c_str(), csv.path.c_str(),
                    count.c_str());
      } else {
        std::printf("CSV of %s: failed: %s\n", Quoted(report.title).c_str(), csv.failure.c_str());
        allDone = false;
      }
      // Flushed so that the result lines keep their place among the progress lines on standard
      // error, even when standard output is buffered.
      std::fflush(stdout);
    }
    for (const std::string& script : scripts) {
      ++run;
      if (runs > 1) {
        std::fprintf(stderr, "%s: run %zu of %zu: %s on %s\n", kProgram, run, runs, plat::Cp1252ToUtf8(script).c_str(),
                     Quoted(report.title).c_str());
      }
      // Scripts save into the reports folder whatever --out says; Deliver moves the files
      // afterwards. The name has no extension yet, as the workbook and the PDF share it.
      const std::string savedBase = reportsFolder + "\\" + script::SavedReportName(report.title, script);
      rcvr::ScriptRunResult result;
      try {
        office.BeforeRun();
        result = rcvr::RunScriptOnReport(scriptsFolder, script, report.title, savedBase + ".xlsx");
      } catch (const excel::ExcelError& e) {
        // `saved` keeps its default of false, so an office error counts as a failed run and the
        // loop goes on with the next script.
        result.failure = plat::Cp1252ToUtf8(e.Description());
      }
      // Reached after an ExcelError too, so each BeforeRun is followed by an AfterRun that learns
      // whether the run saved.
      office.AfterRun(result.saved);
      std::string line = plat::Cp1252ToUtf8(script) + " on " + Quoted(report.title) + ": ";
      if (result.saved) {
        std::string xlsx, pdf, failure;
        // The PDF is handled only if the workbook went through; after a failure there it stays
        // where the script saved it.
        const bool delivered = Deliver(plat::HostPath(savedBase + ".xlsx"), request.xlsx, outHost, xlsx, failure) &&
                               Deliver(plat::HostPath(savedBase + ".pdf"), request.pdf, outHost, pdf, failure);
        if (delivered) {
          ++saved;
          const std::string name = plat::Cp1252ToUtf8(script::SavedReportName(report.title, script));
          // An empty path marks a format that was not asked for. Scripts run only when xlsx or pdf
          // is wanted, so at least one path is filled and can name the folder.
          line += "saved " + name +
                  (xlsx.empty()  ? ".pdf"
                   : pdf.empty() ? ".xlsx"
                                 : ".xlsx and .pdf") +
                  " in " + fs::path(xlsx.empty() ? pdf : xlsx).parent_path().string();
        } else {
          line += "failed: " + failure;
          allDone = false;
        }
      } else if (result.nothingSelected) {
        // allDone is left alone, so a run without matching expenses does not make the exit status
        // 1.
        line += "nothing to save";  // the message says why
      } else {
        line += "failed: " + result.failure;
        allDone = false;
      }
      std::printf("%s\n", line.c_str());
      // Messages are printed after good runs too, indented under the run's line.
      for (const std::string& message : result.messages) std::printf("    %s\n", message.c_str());
      std::fflush(stdout);
    }
  }
  // The summary goes to standard error and is left out for a single run, like the progress lines.
  if (runs > 1) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "%s: %zu runs, %zu saved, on %d office%s in %.1f s\n", kProgram, runs, saved, office.Starts(),
                 office.Starts() == 1 ? "" : "s", seconds);
  }
  return allDone ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  auto request = rcvr::ReadReportRequest(argc, argv);
  // An int in the variant means the command line has already been dealt with, so the program ends
  // before it touches the installation.
  if (const int* status = std::get_if<int>(&request)) return *status;
  return Run(std::get<rcvr::ReportRequest>(request));
}

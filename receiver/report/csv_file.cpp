/*
 * Converts one report file to CSV by reading it whole, running it through the script library's
 * table export and replacing the target file. Each step that can fail fills in `failure` and
 * returns early. The counts and `written` are set only once the new file is in place.
 */
#include "receiver/report/csv_file.h"

#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/host_file.h"

namespace rcvr {

CsvFileResult WriteReportCsv(const ReportTarget& report, const std::string& folderHost,
                             const script::DateRange& range) {
  CsvFileResult result;
  result.path = folderHost + "/" + plat::Cp1252ToUtf8(report.title) + ".csv";
  std::string content;
  int err = 0;
  if (!plat::ReadWholeHostFile(report.fileHost, content, &err)) {
    result.failure = "cannot read " + report.fileHost + ": " + plat::Cp1252ToUtf8(plat::SystemErrorText(err));
    return result;
  }
  script::CsvTable table;
  try {
    // Several reports can be exported in one process, so the state is reset before each
    // conversion.
    script::ResetScriptState();
    table = script::ReportToCsv(std::move(content), range);
  } catch (const script::ScriptError& e) {
    result.failure = report.fileHost + ": " + plat::Cp1252ToUtf8(e.what());
    return result;
  }
  if (!plat::ReplaceWholeHostFile(result.path, table.text, &err)) {
    result.failure = "cannot write " + result.path + ": " + plat::Cp1252ToUtf8(plat::SystemErrorText(err));
    return result;
  }
  result.written = true;
  result.rows = table.rows;
  result.expenses = table.expenses;
  return result;
}

}  // namespace rcvr

/*
 * Turns the command line into a ReportRequest or an exit status. The program description gives
 * plat::CommandLine the options and operand limits; ReadReportRequest then copies the values over
 * and checks the combinations. The formats are read first because the later checks depend on csv
 * and on RunsScripts. Report and script names pass through unchecked, as looking them up is the
 * caller's work.
 */
#include "receiver/report/report_request.h"

#include <cstdint>
#include <string_view>

#include "platform/command_line.h"

namespace rcvr {

namespace {

const plat::CliProgram kProgram{
    .name = "tallystrand-report",
    .synopsis = {"[--script NAME]... [--all-scripts] [--format xlsx,pdf,csv] [--out DIR]\n"
                 "                          [--from DATE] [--to DATE] REPORT..."},
    .summary =
        "Runs report scripts on expense report files, as the receiver runs its selected\n"
        "script after a HotSync (unattended: each saves \"<title> - <script>.xlsx\" and\n"
        ".pdf), and writes a report's expenses as a CSV table. REPORT is a report title\n"
        "or a report file. The runs of one call share one office.",
    .options = {{"script", "NAME", "run this installed script (again for more); default: the receiver's"},
                {"all-scripts", "", "run every installed script"},
                {"format", "LIST", "what to make: xlsx, pdf, csv (default xlsx,pdf; csv alone: no script)"},
                {"out", "DIR", "put it in DIR (default: the installation's \"Expense Reports\")"},
                {"from", "DATE", "the CSV's first day (YYYY-MM-DD), included"},
                {"to", "DATE", "the CSV's last day (YYYY-MM-DD), included"}},
    .minOperands = 1,
    .maxOperands = SIZE_MAX,
    .exitStatus =
        "0 when every run saved its workbook and every CSV was written, 1 when one\n"
        "did not (or a report or script named does not exist), 2 for a wrong command\n"
        "line.",
};

// Cuts the list at its commas. "csv,pdf" sets two flags; "xlsx,,pdf" fails on the empty item in
// the middle, while "xlsx," passes because nothing is left after the last comma.
bool ReadFormats(std::string_view list, ReportRequest& request) {
  // The defaults have xlsx and pdf on, so they are cleared first; otherwise "csv" alone would
  // still run scripts.
  request.xlsx = request.pdf = request.csv = false;
  while (!list.empty()) {
    const auto comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    if (item == "xlsx")
      request.xlsx = true;
    else if (item == "pdf")
      request.pdf = true;
    else if (item == "csv")
      request.csv = true;
    else
      return false;
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  // False here means the list was empty, since an unknown item has already returned.
  return request.xlsx || request.pdf || request.csv;
}

}  // namespace

std::variant<ReportRequest, int> ReadReportRequest(int argc, char** argv) {
  const plat::CommandLine cli(kProgram, argc, argv);
  if (auto status = cli.Finished()) return *status;
  ReportRequest request;
  request.scripts = cli.Values("script");
  request.allScripts = cli.Has("all-scripts");
  // Without --format the request keeps its defaults. A failed list may leave flags half set, but
  // the request is then dropped.
  if (auto formats = cli.Value("format"); formats && !ReadFormats(*formats, request))
    return cli.UsageError("--format takes a list of xlsx, pdf and csv, not '" + *formats + "'");
  request.outFolder = cli.Value("out");
  for (const char* end : {"from", "to"}) {
    const auto text = cli.Value(end);
    if (!text) continue;
    const auto date = script::ParseIsoDate(*text);
    if (!date) return cli.UsageError("--" + std::string(end) + " takes a date as YYYY-MM-DD, not '" + *text + "'");
    (std::string_view(end) == "from" ? request.range.from : request.range.to) = date;
  }
  request.reports = cli.Operands();
  if ((request.range.from || request.range.to) && !request.csv)
    return cli.UsageError("--from and --to choose the CSV's rows: add csv to --format");
  // Serial numbers make the two dates comparable. Equal dates pass and choose a single day, as
  // both ends are included.
  if (request.range.from && request.range.to &&
      script::DateToSerial(*request.range.to) < script::DateToSerial(*request.range.from))
    return cli.UsageError("--to is before --from");
  if ((!request.scripts.empty() || request.allScripts) && !request.RunsScripts())
    return cli.UsageError("--script and --all-scripts need xlsx or pdf in --format");
  if (!request.scripts.empty() && request.allScripts)
    return cli.UsageError("--script and --all-scripts do not go together");
  return request;
}

}  // namespace rcvr

#include "receiver/report/report_request.h"

#include <cstdio>
#include <string_view>

namespace rcvr {

namespace {

constexpr std::string_view kProgram = "tallystrand-report";

struct OptionSpec {
  std::string_view name;
  bool takesValue;
};
constexpr OptionSpec kOptions[] = {{"script", true}, {"all-scripts", false}, {"format", true}, {"out", true},
                                   {"from", true},   {"to", true},           {"help", false},  {"version", false}};

constexpr std::string_view kHelp =
    "Usage: tallystrand-report [--script NAME]... [--all-scripts] [--format xlsx,pdf,csv]\n"
    "                          [--out DIR] [--from DATE] [--to DATE] REPORT...\n"
    "\n"
    "Runs report scripts on expense report files, as the receiver runs its selected\n"
    "script after a HotSync (unattended: each saves \"<title> - <script>.xlsx\" and\n"
    ".pdf), and writes a report's expenses as a CSV table. REPORT is a report title\n"
    "or a report file.\n"
    "\n"
    "Options:\n"
    "  --script NAME        run this installed script (again for more scripts);\n"
    "                       without it, the script the receiver has selected\n"
    "  --all-scripts        run every installed script\n"
    "  --format LIST        what to make, of xlsx, pdf and csv (default xlsx,pdf);\n"
    "                       csv alone runs no script\n"
    "  --out DIR            put what is made in DIR (default: the installation's\n"
    "                       \"Expense Reports\" folder)\n"
    "  --from DATE          the CSV's first day (YYYY-MM-DD), included\n"
    "  --to DATE            the CSV's last day (YYYY-MM-DD), included\n"
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "Exit status: 0 when every run saved its workbook and every CSV was written,\n"
    "1 when one did not, 2 for a wrong command line.\n";

int UsageError(const std::string& reason) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram.data(), reason.c_str(),
               kProgram.data());
  return 2;
}

// The option a long name (or a unique abbreviation of one) names.
const OptionSpec* FindOption(std::string_view name) {
  const OptionSpec* found = nullptr;
  for (const OptionSpec& option : kOptions) {
    if (option.name == name) return &option;
    if (option.name.starts_with(name)) {
      if (found) return nullptr;
      found = &option;
    }
  }
  return found;
}

bool ReadFormats(std::string_view list, ReportRequest& request) {
  request.xlsx = request.pdf = request.csv = false;
  while (!list.empty()) {
    const auto comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    if (item == "xlsx") request.xlsx = true;
    else if (item == "pdf") request.pdf = true;
    else if (item == "csv") request.csv = true;
    else return false;
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return request.xlsx || request.pdf || request.csv;
}

}  // namespace

std::variant<ReportRequest, int> ReadReportRequest(int argc, char** argv) {
  ReportRequest request;
  bool sawFrom = false, sawTo = false, sawScript = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (optionsEnded || !arg.starts_with("--") || arg == "-") {
      if (!optionsEnded && arg.size() > 1 && arg[0] == '-') return UsageError("unknown option '" + std::string(arg) + "'");
      request.reports.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const auto equals = arg.find('=');
    const std::string_view name = arg.substr(2, equals == std::string_view::npos ? std::string_view::npos : equals - 2);
    const OptionSpec* option = FindOption(name);
    if (!option) return UsageError("unknown or ambiguous option '--" + std::string(name) + "'");
    std::string value;
    if (option->takesValue) {
      if (equals != std::string_view::npos) value = std::string(arg.substr(equals + 1));
      else if (i + 1 < argc) value = argv[++i];
      else return UsageError("option '--" + std::string(option->name) + "' needs an argument");
    } else if (equals != std::string_view::npos) {
      return UsageError("option '--" + std::string(option->name) + "' takes no argument");
    }
    const std::string_view o = option->name;
    if (o == "help") {
      std::fputs(kHelp.data(), stdout);
      return 0;
    }
    if (o == "version") {
      std::printf("%s (Tallystrand) %s\n", kProgram.data(), TS_VERSION);
      return 0;
    }
    if (o == "script") {
      request.scripts.push_back(value);
      sawScript = true;
    } else if (o == "all-scripts") {
      request.allScripts = true;
    } else if (o == "format") {
      if (!ReadFormats(value, request)) return UsageError("--format takes a list of xlsx, pdf and csv, not '" + value + "'");
    } else if (o == "out") {
      request.outFolder = value;
    } else if (o == "from" || o == "to") {
      const auto date = script::ParseIsoDate(value);
      if (!date) return UsageError("--" + std::string(o) + " takes a date as YYYY-MM-DD, not '" + value + "'");
      (o == "from" ? request.range.from : request.range.to) = date;
      (o == "from" ? sawFrom : sawTo) = true;
    }
  }
  if (request.reports.empty()) return UsageError("name at least one report");
  if ((sawFrom || sawTo) && !request.csv) return UsageError("--from and --to choose the CSV's rows: add csv to --format");
  if (request.range.from && request.range.to &&
      script::DateToSerial(*request.range.to) < script::DateToSerial(*request.range.from))
    return UsageError("--to is before --from");
  if ((sawScript || request.allScripts) && !request.RunsScripts())
    return UsageError("--script and --all-scripts need xlsx or pdf in --format");
  if (sawScript && request.allScripts) return UsageError("--script and --all-scripts do not go together");
  return request;
}

}  // namespace rcvr

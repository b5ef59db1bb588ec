// Times report scripts run one by one, each started alone as the receiver
// starts it (an office of its own), against the same runs as one call of
// tallystrand-report (one office for all): the sample's reports with every
// installed script, and six scripts on a report of 2,500 expenses.
//
// usage: report-bench [--stage DIR] [--sample DIR] [--runs N]
//   DIR of --stage: a staged installation (build/release/stage); --sample:
//   a folder of report files, the sample's as the main job leaves them
//   (default ./tallystrand-run/prefix/drive_c/Program Files/Tallystrand/
//   Expense Reports; those marked submitted are left out, as the receiver
//   runs no script on them). Medians of N rounds (default 3), separate and
//   batch in turn.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_report.h"
#include "bench_support.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/testing/test_prefix.h"

namespace fs = std::filesystem;

namespace {

using bench::Median;
using bench::Now;

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

bool Submitted(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("Submitted, ", 0) == 0) return line.size() > 11 && line[11] != '0';
  return false;
}

struct Row {
  std::string what;
  std::vector<std::string> titles, scripts;
  std::vector<double> separate, batch;
};

}  // namespace

int main(int argc, char** argv) {
  std::string stage = TS_BENCH_STAGE_DIR;
  std::string sample = "tallystrand-run/prefix/drive_c/Program Files/Tallystrand/Expense Reports";
  int rounds = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--stage" && i + 1 < argc)
      stage = argv[++i];
    else if (a == "--sample" && i + 1 < argc)
      sample = argv[++i];
    else if (a == "--runs" && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else {
      std::fprintf(stderr, "usage: %s [--stage DIR] [--sample DIR] [--runs N]\n", argv[0]);
      return a == "--help" ? 0 : 2;
    }
  }
  sample = fs::absolute(sample).string();
  plat::test::TestPrefix prefix;  // unattended, removed at the end
  const std::string install = prefix.Host("drive_c/Program Files/Tallystrand");
  const std::string scripts = install + "/Scripts", reports = install + "/Expense Reports";
  fs::create_directories(scripts);
  fs::create_directories(reports);
  std::vector<std::string> installed;
  for (const auto& entry : fs::directory_iterator(fs::path(stage) / "Scripts")) {
    fs::copy_file(entry.path(), fs::path(scripts) / entry.path().filename());
    if (entry.path().extension() == ".exe") installed.push_back(entry.path().stem().string());
  }
  std::sort(installed.begin(), installed.end());

  std::vector<Row> rows;
  Row sampleRow{"the sample's reports, every script", {}, installed, {}, {}};
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(sample, ec)) {
    if (entry.path().extension() != ".txt" || Submitted(entry.path().string())) continue;
    fs::copy_file(entry.path(), fs::path(reports) / entry.path().filename());
    sampleRow.titles.push_back(entry.path().stem().string());
  }
  if (sampleRow.titles.empty())
    std::fprintf(stderr, "no report files in %s: run the main job first\n", sample.c_str());
  else
    rows.push_back(sampleRow);
  std::ofstream(reports + "/Bench 2500.txt", std::ios::binary) << bench::MakeReport(2500, "Mixed");
  rows.push_back({"2,500 expenses, six scripts", {"Bench 2500"}, installed, {}, {}});

  const std::string tool = (fs::path(stage).parent_path() / "bin" / "tallystrand-report").string();
  const std::string out = prefix.Host("batch");
  for (int round = 0; round < rounds; ++round) {
    for (Row& row : rows) {
      double t = Now();
      for (const auto& title : row.titles)
        for (const auto& name : row.scripts) {
          const auto run = plat::RunProgram(plat::PlatformPath(scripts + "/" + name + ".exe"), {title},
                                            plat::PlatformPath(scripts), 600);
          if (run.exitStatus != 0)
            std::fprintf(stderr, "%s on %s: status %d\n", name.c_str(), title.c_str(), run.exitStatus);
        }
      row.separate.push_back(Now() - t);
      std::string command = Quote(tool) + " --out " + Quote(out);
      for (const auto& name : row.scripts) command += " --script " + Quote(name);
      for (const auto& title : row.titles) command += " " + Quote(title);
      t = Now();
      const int status = std::system((command + " >/dev/null 2>" + Quote(prefix.Host("batch.err"))).c_str());
      row.batch.push_back(Now() - t);
      if (status != 0)
        std::fprintf(stderr, "tallystrand-report failed (%d), see %s\n", status, prefix.Host("batch.err").c_str());
    }
  }
  std::printf("%-36s %5s | %9s %7s | %9s %7s | %6s\n", "reports", "runs", "separate", "per run", "batch", "per run",
              "x");
  for (const Row& row : rows) {
    const double runs = static_cast<double>(row.titles.size() * row.scripts.size());
    const double s = Median(row.separate), b = Median(row.batch);
    std::printf("%-36s %5.0f | %8.2fs %6.2fs | %8.2fs %6.2fs | %6.2f\n", row.what.c_str(), runs, s, s / runs, b,
                b / runs, b / s);
  }
  std::printf(
      "separate: each script started alone, one after the other (an office each); batch: one call of\n"
      "tallystrand-report (one office for its runs); x: batch over separate; medians of %d rounds\n",
      rounds);
  return 0;
}

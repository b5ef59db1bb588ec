// Times each installed report script on reports of 250 and 2,500 expenses
// against the office's own floor for the same workbook, and against a
// pipeline a user might script instead (openpyxl fills the template as .xlsx,
// the office exports the .pdf), with and without the template's print layout
// on openpyxl's copies; prints the layer's remote-call counts.
//
// usage: script-bench [--stage DIR] [--sizes 250,2500] [--runs N]
//   DIR is a staged installation (build/release/stage): every Scripts/*.exe
//   in it is measured, with its template and options file.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "excel/excel.h"
#include "platform/paths.h"
#include "platform/testing/test_prefix.h"
#include "bench_report.h"
#include "bench_support.h"

namespace fs = std::filesystem;

namespace {

using bench::kInstall;
using bench::Median;
using bench::Now;

// Last line of the layer's counts that a run appended to `statsFile`.
std::map<std::string, double> LastStats(const std::string& statsFile, std::string* raw = nullptr) {
  // A file that can't be opened or holds no text leaves `last` empty, so the map comes back empty
  // and counts looked up in it read as 0.
  std::ifstream in(statsFile);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  // The unparsed line goes out too, since Bench prints it word for word below the table.
  if (raw) *raw = last;
  std::map<std::string, double> out;
  std::istringstream words(last);
  std::string word;
  while (words >> word) {
    // Words are `key=number`: "calls=120" has its `=` at 5, so the key is the first five
    // characters and atof starts at offset 6. Words without `=` are skipped, and so is `program`.
    const auto eq = word.find('=');
    if (eq != std::string::npos && word.substr(0, eq) != "program")
      out[word.substr(0, eq)] = std::atof(word.c_str() + eq + 1);
  }
  return out;
}

int Run(const std::string& command) {
  // std::system returns a wait status, not an exit code, so it has to be unpacked. A command ended
  // by a signal comes back as 128, which callers see as one more nonzero failure.
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// The quotes keep a path such as one under "Program Files" a single word for the shell that Run
// starts.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Seconds for each phase of one office session. Total leaves out the time spent in Quit.
struct Floor {
  double start = 0, load = 0, xlsx = 0, pdf = 0;
  double Total() const { return start + load + xlsx + pdf; }
};

// The office alone: its own user installation, the finished workbook loaded
// and saved as .xlsx and .pdf, nothing written.
Floor MeasureFloor(const std::string& finishedPlatform, const std::string& outPlatformBase) {
  Floor f;
  double t = Now();
  // Constructing the Application is the phase being timed, so nothing else may come between the
  // two clock readings.
  excel::Application app;
  f.start = Now() - t;
  t = Now();
  excel::Workbook book = app.Workbooks().Open(finishedPlatform);
  f.load = Now() - t;
  t = Now();
  book.SaveCopyAs(outPlatformBase + ".xlsx");
  f.xlsx = Now() - t;
  t = Now();
  book.SaveCopyAs(outPlatformBase + ".pdf");
  f.pdf = Now() - t;
  // Quit comes after the last reading, so the shutdown is in none of the four phases.
  app.Quit();
  return f;
}

// The office's .pdf export of an .xlsx, start and load included.
double ExportPdf(const std::string& xlsxPlatform, const std::string& pdfPlatform) {
  // Unlike MeasureFloor, this clock runs until Quit has returned, so the shutdown counts towards
  // the pipeline's time.
  const double t = Now();
  excel::Application app;
  app.Workbooks().Open(xlsxPlatform).SaveCopyAs(pdfPlatform);
  app.Quit();
  return Now() - t;
}

// openpyxl reads .xlsx but not the old binary .xlt, so the office converts each template once,
// outside all timings.
void ConvertTemplate(const std::string& xltPlatform, const std::string& xlsxPlatform) {
  excel::Application app;
  app.Workbooks().Open(xltPlatform).SaveCopyAs(xlsxPlatform);
  app.Quit();
}

}  // namespace

int Bench(int argc, char** argv) {
  std::string stage = TS_BENCH_STAGE_DIR;
  std::vector<int> sizes = {250, 2500};
  int runs = 3;
  // An option counts only when a value follows it. A trailing `--runs`, like an unknown word,
  // falls through to the usage text and status 2.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--stage" && i + 1 < argc) {
      stage = argv[++i];
    } else if (a == "--sizes" && i + 1 < argc) {
      // A given list replaces the default sizes instead of adding to them.
      sizes.clear();
      std::istringstream list(argv[++i]);
      std::string n;
      while (std::getline(list, n, ',')) sizes.push_back(std::atoi(n.c_str()));
    } else if (a == "--runs" && i + 1 < argc) {
      // atoi gives 0 for text that is no number; raising it to 1 keeps at least one run behind
      // every median.
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--stage DIR] [--sizes 250,2500] [--runs N]\n", argv[0]);
      return 2;
    }
  }

  // The prefix has to exist before the HostPath calls: the folder made below as `drive_c/bench` is
  // the one later addressed as `C:\bench\`.
  plat::test::TestPrefix prefix;  // unattended, removed at the end
  const std::string scripts = plat::HostPath(kInstall + "Scripts");
  const std::string reports = plat::HostPath(kInstall + "Expense Reports");
  fs::create_directories(scripts);
  fs::create_directories(reports);
  fs::create_directories(prefix.Host("drive_c/bench"));
  std::vector<std::string> programs;
  for (const auto& entry : fs::directory_iterator(fs::path(stage) / "Scripts")) {
    // Everything in the folder is copied, since a script needs its template and options file
    // beside it; only the .exe stems become programs to measure.
    fs::copy(entry.path(), fs::path(scripts) / entry.path().filename(), fs::copy_options::overwrite_existing);
    if (entry.path().extension() == ".exe") programs.push_back(entry.path().stem().string());
  }
  // directory_iterator gives no set order; sorting keeps the table's rows in the same order from
  // one run to the next.
  std::sort(programs.begin(), programs.end());
  if (programs.empty()) {
    std::fprintf(stderr, "no Scripts/*.exe in %s\n", stage.c_str());
    return 1;
  }
  const std::string statsFile = prefix.Host("bench-stats.txt");
  // Set before the first script starts, because child processes inherit the environment as it is
  // at their start.
  setenv("TALLYSTRAND_OFFICE_STATS", statsFile.c_str(), 1);
  const std::string pipeline = std::string(TS_BENCH_SOURCE_DIR) + "/openpyxl_pipeline.py";

  std::vector<std::string> details;  // the layer's own line of each script run
  std::printf("%-10s %6s | %7s | %7s %6s %6s %6s %6s | %5s | %8s %7s %7s | %5s | %8s %5s | %6s %6s %5s %8s %6s %6s\n",
              "script", "exp.", "script", "floor", "start", "load", "xlsx", "pdf", "x", "openpyxl", "python", "pdf",
              "x", "copied", "x", "calls", "fixed", "pages", "calls/pg", "blocks", "cells");
  for (const auto& name : programs) {
    const std::string templatePlatform = kInstall + "Scripts\\" + name + ".xlt";
    const std::string templateXlsx = "C:\\bench\\" + name + "-template.xlsx";
    // A script without an .xlt skips the openpyxl steps, and its columns for them print as 0.
    const bool haveTemplate = fs::exists(plat::HostPath(templatePlatform));
    if (haveTemplate) ConvertTemplate(templatePlatform, templateXlsx);
    for (const int size : sizes) {
      const std::string title = name + " " + std::to_string(size);
      // The temporary stream closes at the end of this statement, so the report is completely on
      // disk before the script opens it.
      std::ofstream(plat::HostPath(kInstall + "Expense Reports\\" + title + ".txt"), std::ios::binary)
          << bench::MakeReport(size, name == "Personal" ? "Personal" : "Business");
      // The base name under which the script saves its workbook: "Personal 250 - Personal" for the
      // Personal script at 250 expenses.
      const std::string saved = kInstall + "Expense Reports\\" + title + " - " + name;
      std::vector<double> scriptTimes, floorTimes, pipeTimes, pythonTimes, pdfTimes, copiedTimes;
      std::vector<Floor> floors;
      // Overwritten in each round, so the counts printed are those of the last run, while the
      // times are medians of all runs.
      std::map<std::string, double> stats;
      std::string statsLine;
      for (int r = 0; r < runs; ++r) {
        const double t = Now();
        const int rc = Run("cd " + Quote(scripts) + " && " + Quote(scripts + "/" + name + ".exe") + " " + title);
        scriptTimes.push_back(Now() - t);
        // A failed run is reported but its time still counts. If it left no workbook, the
        // copy_file below throws and ends the benchmark.
        if (rc != 0) std::fprintf(stderr, "%s exited with %d\n", name.c_str(), rc);
        // Read before this program drives the office itself, so that the file's last line is still
        // the script's.
        stats = LastStats(statsFile, &statsLine);
        const std::string finished = "C:\\bench\\" + title + ".xlsx";
        fs::copy_file(plat::HostPath(saved + ".xlsx"), plat::HostPath(finished), fs::copy_options::overwrite_existing);
        // The floor is taken in the same round as the script, on the workbook just saved, so both
        // meet similar machine conditions.
        floors.push_back(MeasureFloor(finished, "C:\\bench\\" + title + " floor"));
        floorTimes.push_back(floors.back().Total());
        if (haveTemplate) {
          const std::string cells = plat::HostPath("C:\\bench\\" + title + ".json");
          const std::string out = "C:\\bench\\" + title + " openpyxl.xlsx";
          // The extraction runs in the first round only and is not timed; later rounds fill from
          // the same .json.
          if (r == 0 && Run("/usr/bin/python3 " + Quote(pipeline) + " extract " + Quote(plat::HostPath(templateXlsx)) +
                            " " + Quote(plat::HostPath(finished)) + " " + Quote(cells)) != 0)
            std::fprintf(stderr, "openpyxl extract failed\n");
          // `option` is appended directly to the command, so it must bring its own leading space.
          // Each call writes the same `out` file.
          auto fill = [&](const std::string& option) {
            const double p = Now();
            if (Run("/usr/bin/python3 " + Quote(pipeline) + " fill " + Quote(plat::HostPath(templateXlsx)) + " " +
                    Quote(cells) + " " + Quote(plat::HostPath(out)) + option) != 0)
              std::fprintf(stderr, "openpyxl fill failed\n");
            return Now() - p;
          };
          pythonTimes.push_back(fill(""));
          pdfTimes.push_back(ExportPdf(out, "C:\\bench\\" + title + " openpyxl.pdf"));
          pipeTimes.push_back(pythonTimes.back() + pdfTimes.back());
          // The same without the template's print layout on the copies.
          const double python = fill(" --as-copied");
          copiedTimes.push_back(python + ExportPdf(out, "C:\\bench\\" + title + " openpyxl.pdf"));
        }
      }
      // Each phase gets a median of its own, so the phases need not add up to the floor column.
      // With starts of 1, 2, 3 and loads of 1, 3, 2 seconds, the medians are 2 and 2, but the
      // totals 2, 5, 5 have the median 5.
      auto phase = [&](double Floor::*member) {
        std::vector<double> v;
        for (const auto& f : floors) v.push_back(f.*member);
        return Median(v);
      };
      // Median returns 0 for an empty list, so without a template p and c are 0; the ratios below
      // test for that before dividing.
      const double s = Median(scriptTimes), f = Median(floorTimes), p = Median(pipeTimes), c = Median(copiedTimes);
      // A count absent from the line reads as 0 here, and calls/pg then prints 0 instead of
      // dividing by it. As an example, 10 copies with 25 copy calls, 5 of them learning, 10
      // renames and 10 flushes make 40 page calls, 4 per page; of 100 calls in all, 60 are fixed.
      const double pages = stats["copies"];
      // What the pages cost: their copies (less the one reading of the
      // template they share), their names and the blocks of their cells.
      const double pageCalls =
          stats["calls_copy"] - stats["calls_learn"] + stats["calls_rename"] + stats["calls_flush"];
      details.push_back(name + " " + std::to_string(size) + ": " + statsLine);
      std::printf(
          "%-10s %6d | %6.2fs | %6.2fs %5.2fs %5.2fs %5.2fs %5.2fs | %5.2f | %7.2fs %6.2fs %6.2fs | %5.2f | %7.2fs "
          "%5.2f | %6.0f %6.0f %5.0f %8.1f %6.0f %6.0f\n",
          name.c_str(), size, s, f, phase(&Floor::start), phase(&Floor::load), phase(&Floor::xlsx), phase(&Floor::pdf),
          s / f, p, Median(pythonTimes), Median(pdfTimes), p > 0 ? s / p : 0, c, c > 0 ? s / c : 0, stats["calls"],
          stats["calls"] - pageCalls, pages, pages > 0 ? pageCalls / pages : 0, stats["blocks"], stats["cells"]);
      // Output to a pipe or file is buffered in blocks; flushing shows each row as soon as its
      // long measurement is done.
      std::fflush(stdout);
    }
  }
  // Held back until now so that these long lines don't break up the table.
  for (const auto& d : details) std::printf("layer, %s\n", d.c_str());
  std::printf(
      "script: the installed program, unattended, from start to exit (its .xlsx and .pdf saved)\n"
      "floor: the office with its own user installation loading the script's workbook, saving .xlsx and .pdf\n"
      "openpyxl: the template filled by openpyxl and saved as .xlsx, then the office's .pdf export\n"
      "  (each copy given the template's print area, header and footer, as the office's copies have them)\n"
      "copied: the same with the copies as openpyxl's sheet copy leaves them (no print area, header, footer)\n"
      "x: script time over floor, and over openpyxl; medians of %d runs\n"
      "calls: messages to the office in the script's run; calls/pg: those its pages cost (sheet copies,\n"
      "names, blocks of cells), per page; fixed: the rest (start, template, header names, saves)\n",
      runs);
  return 0;
}

// Filesystem and office errors arrive as exceptions. Catching them here also guarantees that the
// stack unwinds, so the prefix's destructor runs.
int main(int argc, char** argv) {
  try {
    return Bench(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "script-bench: %s\n", e.what());
    return 1;
  }
}

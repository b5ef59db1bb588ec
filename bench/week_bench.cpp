// Times the weekly report scripts on reports that span many weeks, one
// expense in each, so that every week is a sheet of its own: what a sheet
// costs as the workbook grows, in time and in the office's memory.
//
// usage: week-bench [--stage DIR] [--weeks 50,200,1000] [--runs N] [--scripts Septora,Heptora]
//   DIR is a staged installation (build/release/stage).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "platform/testing/test_prefix.h"
#include "bench_support.h"
#include "report_builder.h"

namespace fs = std::filesystem;

namespace {

using bench::kInstall;
using bench::Median;
using bench::Now;

// Empty text gives an empty list. An empty item between two commas is kept, while a trailing comma
// adds none.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream list(text);
  std::string item;
  while (std::getline(list, item, ',')) out.push_back(item);
  return out;
}

// One business lunch a week from Monday 4 January 1999 on, `weeks` of them.
std::string MakeReport(int weeks) {
  script::test::ReportText report;
  report.categories = {"0, \"Breakfast\", \"\"", "1, \"Lunch\", \"\""};
  // Noon keeps the date steady: tm_isdst stays 0, so in summer mktime may move the time by an
  // hour, which from 12:00 can't cross midnight.
  std::tm day{};
  day.tm_year = 99;
  day.tm_mon = 0;
  day.tm_mday = 4;
  day.tm_hour = 12;
  for (int i = 0; i < weeks; ++i) {
    // Each date starts from a fresh copy of the first one, and mktime carries the excess days
    // over: for i = 4 the day is 4 + 28 = 32 January, which becomes 1 February.
    std::tm t = day;
    t.tm_mday += 7 * i;
    std::mktime(&t);
    script::test::ExpenseLine e;
    // tm_year counts from 1900, and adding 100 keeps the leading zero of a two-digit year: 99
    // gives "199" and then "99", 100 gives "200" and then "00".
    e.date = "#" + std::to_string(t.tm_mon + 1) + "/" + std::to_string(t.tm_mday) + "/" +
             std::to_string(100 + t.tm_year).substr(1) + " 12:30:00 PM#";
    // Amounts run from 5.25 to 204.25. As 37 and 200 share no factor, one repeats only after 200
    // weeks.
    e.amount = std::to_string(5 + (i * 37) % 200) + ".250000";
    e.description = "Week " + std::to_string(i + 1);
    report.expenses.push_back(e.Build());
  }
  // The first expense's text up to its first comma is reused as it stands. With no weeks the list
  // is empty and front() must not be called.
  report.headerValues[7] =
      report.expenses.empty() ? "" : report.expenses.front().substr(0, report.expenses.front().find(','));
  report.headerValues[12] = std::to_string(weeks);
  return report.Build();
}

// A number field of /proc/<pid>/status ("VmHWM:" in kB, "PPid:"); 0 when the
// process is gone.
long StatusField(const std::string& pid, const std::string& field) {
  // The colon in `field` keeps a longer name from matching. atol skips the blanks and stops at the
  // unit, so "VmHWM:   5120 kB" gives 5120.
  std::ifstream status("/proc/" + pid + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + field.size());
  return 0;
}

// Climbs the parent links. A process that has gone reads as parent 0, which ends the loop, and the
// depth limit bounds the walk while processes come and go. A pid counts as its own descendant, so
// the caller leaves out the script itself.
bool DescendsFrom(long pid, long ancestor) {
  for (int depth = 0; pid > 1 && depth < 16; ++depth) {
    if (pid == ancestor) return true;
    pid = StatusField(std::to_string(pid), "PPid:");
  }
  return false;
}

// officePeakKb is the peak of the largest single process, not a sum over the office's processes.
struct RunResult {
  double seconds = 0;
  long officePeakKb = 0;
  int status = 0;
};

// Runs the script as the receiver starts it and watches its processes: the
// office is every descendant but the script itself.
RunResult RunScript(const std::string& scriptsHost, const std::string& name, const std::string& title) {
  RunResult r;
  const double start = Now();
  const pid_t child = fork();
  if (child == 0) {
    // The child leaves by _exit, not exit, so the output buffers it inherited are not written a
    // second time. 127 is the shell's own status for a command that can't be started.
    if (chdir(scriptsHost.c_str()) != 0) _exit(127);
    const std::string program = scriptsHost + "/" + name + ".exe";
    execl(program.c_str(), program.c_str(), title.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  for (;;) {
    // WNOHANG makes waitpid return 0 while the script still runs, which leaves time to sample
    // /proc between checks.
    if (waitpid(child, &status, WNOHANG) == child) break;
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string pid = entry.path().filename().string();
      // Only all-digit names in /proc are processes.
      if (pid.find_first_not_of("0123456789") != std::string::npos || std::atol(pid.c_str()) == child) continue;
      if (DescendsFrom(std::atol(pid.c_str()), child))
        r.officePeakKb = std::max(r.officePeakKb, StatusField(pid, "VmHWM:"));
    }
    // The script's end is noticed only after this sleep and the next check, so the measured time
    // can run over by about one interval.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  r.seconds = Now() - start;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  return r;
}

int Bench(int argc, char** argv) {
  std::string stage = TS_BENCH_STAGE_DIR;
  // The week counts stay text until they are used, so that SplitList serves both list options.
  std::vector<std::string> weekLists = {"50", "200", "1000"}, scripts = {"Septora", "Heptora"};
  int runs = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--stage" && i + 1 < argc) {
      stage = argv[++i];
    } else if (a == "--weeks" && i + 1 < argc) {
      weekLists = SplitList(argv[++i]);
    } else if (a == "--scripts" && i + 1 < argc) {
      scripts = SplitList(argv[++i]);
    } else if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--stage DIR] [--weeks 50,200,1000] [--runs N] [--scripts Septora,Heptora]\n",
                   argv[0]);
      return 2;
    }
  }

  // Set up before any HostPath call, so that the folders made below lie in the temporary prefix.
  plat::test::TestPrefix prefix;  // unattended, removed at the end
  const std::string scriptsHost = plat::HostPath(kInstall + "Scripts");
  fs::create_directories(scriptsHost);
  fs::create_directories(plat::HostPath(kInstall + "Expense Reports"));
  for (const auto& entry : fs::directory_iterator(fs::path(stage) / "Scripts"))
    fs::copy(entry.path(), fs::path(scriptsHost) / entry.path().filename(), fs::copy_options::overwrite_existing);

  std::printf("%-8s %6s | %8s %9s | %10s %10s\n", "script", "weeks", "time", "per sheet", "office MB", "MB/sheet");
  for (const auto& name : scripts) {
    // A script that isn't in the stage ends the whole benchmark with status 1; rows already
    // printed stand.
    if (!fs::exists(fs::path(scriptsHost) / (name + ".exe"))) {
      std::fprintf(stderr, "no %s.exe in %s/Scripts\n", name.c_str(), stage.c_str());
      return 1;
    }
    for (const auto& weeksText : weekLists) {
      const int weeks = std::atoi(weeksText.c_str());
      const std::string title = name + " " + std::to_string(weeks) + " weeks";
      // The stream is a temporary, closed at the end of the statement, so the script finds a
      // complete report.
      std::ofstream(plat::HostPath(kInstall + "Expense Reports\\" + title + ".txt"), std::ios::binary)
          << MakeReport(weeks);
      std::vector<double> times, peaks;
      for (int r = 0; r < runs; ++r) {
        const RunResult result = RunScript(scriptsHost, name, title);
        if (result.status != 0) std::fprintf(stderr, "%s exited with %d\n", name.c_str(), result.status);
        times.push_back(result.seconds);
        // /proc gives kB; dividing by 1024 makes it the MB of the table.
        peaks.push_back(static_cast<double>(result.officePeakKb) / 1024);
      }
      const double t = Median(times), m = Median(peaks);
      // Both per-sheet figures divide the whole run by the weeks, start-up included: 10 s and 500
      // MB for 50 weeks print as 200.0 ms and 10.00 MB. Fixed costs therefore weigh most on the
      // short reports.
      std::printf("%-8s %6d | %7.2fs %7.1fms | %10.0f %10.2f\n", name.c_str(), weeks, t, 1000 * t / weeks, m,
                  m / weeks);
      std::fflush(stdout);
    }
  }
  std::printf(
      "time: the installed program, unattended, from start to exit (its .xlsx and .pdf saved);\n"
      "office MB: the office's peak resident memory; medians of %d runs\n",
      runs);
  return 0;
}

}  // namespace

// Catching here makes the stack unwind, so the temporary prefix is destroyed even when a step
// throws.
int main(int argc, char** argv) {
  try {
    return Bench(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "week-bench: %s\n", e.what());
    return 1;
  }
}

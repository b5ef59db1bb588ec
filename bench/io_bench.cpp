// io-bench: the HotSync and the import against plain file I/O of the same
// bytes, at 250, 2,500 and 25,000 expenses (the last in ten reports).
//
//   io-bench [RUNS]
//
// For each size it writes a handheld with make-handheld into a private
// prefix (unattended, the receiver not launched), then times, as whole
// processes (median of RUNS, default 9):
//   - hotsync --handheld with the built conduit, against a copy of the
//     handheld's database files into new files, made as durable as the
//     HotSync makes its own files: the same number of fsync calls (counted
//     once with strace);
//   - transfer-to-report on each transfer file the HotSync wrote, against
//     reading that transfer file and writing a file of the report file's
//     size.
// The baselines run as child processes of this program (`io-bench --copy`,
// `io-bench --read-write`), so both sides pay for a process start.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string g_self;  // this program's host path
fs::path g_bin;      // the build's bin folder

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Runs argv with stdout/stderr to /dev/null; returns the exit status.
int Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double Milliseconds(const std::vector<std::vector<std::string>>& commands) {
  const auto start = std::chrono::steady_clock::now();
  for (const auto& c : commands) {
    if (Run(c) != 0) {
      std::fprintf(stderr, "io-bench: %s failed\n", c[0].c_str());
      std::exit(1);
    }
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// --copy COUNT DEST SRC...: copies each SRC into DEST, then makes COUNT
// fsync calls spread over the copies, the last ones on DEST itself.
int CopyDurably(int argc, char** argv) {
  const int fsyncs = std::atoi(argv[2]);
  const fs::path dest = argv[3];
  std::vector<int> fds;
  for (int i = 4; i < argc; ++i) {
    const std::string bytes = ReadFile(argv[i]);
    const fs::path to = dest / fs::path(argv[i]).filename();
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || !WriteAll(fd, bytes.data(), bytes.size())) return 1;
    fds.push_back(fd);
  }
  const int dfd = ::open(dest.c_str(), O_RDONLY | O_DIRECTORY);
  for (int k = 0; k < fsyncs; ++k) ::fsync(k < static_cast<int>(fds.size()) ? fds[static_cast<std::size_t>(k)] : dfd);
  for (int fd : fds) ::close(fd);
  ::close(dfd);
  return 0;
}

// --read-write SRC DEST SIZE: reads SRC whole and writes SIZE bytes to DEST.
int ReadWrite(char** argv) {
  const std::string bytes = ReadFile(argv[2]);
  const std::size_t size = std::strtoul(argv[4], nullptr, 10);
  const std::string out(size, bytes.empty() ? ' ' : bytes[0]);
  const int fd = ::open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const bool ok = fd >= 0 && WriteAll(fd, out.data(), out.size());
  if (fd >= 0) ::close(fd);
  return ok ? 0 : 1;
}

std::string ExpenseJson(int i) {
  static const char* kCategories[] = {"Lunch", "Dinner", "Taxi", "Lodging", "Fares", "Parking", "Team Offsite"};
  char date[16];
  std::snprintf(date, sizeof date, "2026-%02d-%02d", 1 + i % 12, 1 + i % 28);
  char buf[512];
  std::snprintf(buf, sizeof buf,
                R"({"date":"%s","time":"%02d:%02d","category":"%s","amount":"%d.%02d",)"
                R"("payment":"Credit Card","folder":"Bench","description":"Expense number %d",)"
                R"("detail":{"name":"Client %d","location":"Hartford"},"receipt":%s})",
                date, i % 24, i % 60, kCategories[i % 7], 5 + i % 400, i % 100, i, i % 50, i % 2 ? "true" : "false");
  return buf;
}

std::string Description(int reports, int perReport) {
  std::string j = R"({"user":{"name":"Bench User","company":"Harrow & Lyle","mileageRate":"0.325",)"
                  R"("homeCurrency":{"name":"US Dollar","prefix":"$"}},"reports":[)";
  for (int r = 0; r < reports; ++r) {
    if (r) j += ",";
    j += R"({"title":"Bench report )" + std::to_string(r) + R"(","location":"Hartford","purpose":"Bench","expenses":[)";
    for (int i = 0; i < perReport; ++i) {
      if (i) j += ",";
      j += ExpenseJson(i);
    }
    j += "]}";
  }
  return j + "]}";
}

// Number of fsync and fdatasync calls of one HotSync, counted by strace.
int CountFsyncs(const std::string& handheld, const fs::path& work) {
  const fs::path trace = work / "fsync.trace";
  if (Run({"/usr/bin/strace", "-f", "-qq", "-e", "trace=fsync,fdatasync", "-o", trace.string(),
           (g_bin / "hotsync").string(), "--handheld", handheld}) != 0)
    return -1;
  std::ifstream in(trace);
  int count = 0;
  for (std::string line; std::getline(in, line);)
    if (line.find("fsync(") != std::string::npos || line.find("fdatasync(") != std::string::npos) ++count;
  return count;
}

struct Row {
  int expenses = 0, reports = 0, fsyncs = 0;
  double hotsync = 0, copy = 0, import = 0, readWrite = 0;
};

Row Measure(int reports, int perReport, int runs) {
  Row row;
  row.expenses = reports * perReport;
  row.reports = reports;
  char pattern[] = "/tmp/io-bench-XXXXXX";
  const fs::path work = ::mkdtemp(pattern);
  const fs::path prefix = work / "prefix", handheld = work / "handheld", copies = work / "copies";
  fs::create_directories(copies);
  ::setenv("TALLYSTRAND_PREFIX", prefix.c_str(), 1);
  ::setenv("TALLYSTRAND_UNATTENDED", "1", 1);
  // A prefix with the conduit registered and the receiver not launched, as
  // the installer's registry values would have it.
  fs::create_directories(prefix / "drive_c/WINDOWS");
  std::ofstream(prefix / "system.reg")
      << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\HotSync Manager\\Conduits\\Tallystrand]\n"
      << "\"Library\"=\"" << (g_bin.parent_path() / "lib/libTallyCond.so").string() << "\"\n";
  std::ofstream(prefix / "user.reg") << "REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\Brightfold\\Tallystrand]\n"
                                     << "\"LaunchReceiver\"=dword:00000000\n\"ExitReceiver\"=dword:00000000\n";
  std::ofstream(work / "handheld.json") << Description(reports, perReport);
  if (Run({(g_bin / "make-handheld").string(), (work / "handheld.json").string(), handheld.string()}) != 0) {
    std::fprintf(stderr, "io-bench: make-handheld failed\n");
    std::exit(1);
  }
  // Every HotSync starts from the handheld as make-handheld wrote it (its
  // records dirty), as a real HotSync after a day's expenses would.
  const fs::path pristine = work / "pristine";
  fs::copy(handheld, pristine);
  auto restore = [&] {
    for (const auto& e : fs::directory_iterator(pristine))
      fs::copy_file(e.path(), handheld / e.path().filename(), fs::copy_options::overwrite_existing);
  };
  row.fsyncs = CountFsyncs(handheld.string(), work);

  std::vector<std::string> copy = {g_self, "--copy", std::to_string(std::max(row.fsyncs, 0)), copies.string()};
  for (const auto& e : fs::directory_iterator(handheld))
    if (e.path().extension() == ".pdb") copy.push_back(e.path().string());
  const std::vector<std::vector<std::string>> sync = {{(g_bin / "hotsync").string(), "--handheld", handheld.string()}};

  std::vector<double> hs, cp, im, rw;
  for (int k = 0; k < runs; ++k) {
    restore();
    hs.push_back(Milliseconds(sync));
    // Each copy makes new files, as the HotSync makes its transfer files.
    for (const auto& e : fs::directory_iterator(copies)) fs::remove(e.path());
    cp.push_back(Milliseconds({copy}));
  }
  // The transfer files of the last HotSync, each imported into a report
  // folder of its own, so the report's size pairs with its transfer file.
  const fs::path drop = prefix / "drive_c/WINDOWS/TEMP/ToTallystRcvr";
  std::vector<std::vector<std::string>> imports, reads;
  int n = 0;
  for (const auto& e : fs::directory_iterator(drop)) {
    const std::string name = "out" + std::to_string(n++);
    const fs::path out = prefix / "drive_c" / name;
    fs::create_directories(out);
    imports.push_back({(g_bin / "transfer-to-report").string(), e.path().string(), "C:\\" + name});
    Milliseconds({imports.back()});
    std::uintmax_t reportBytes = 0;
    for (const auto& f : fs::recursive_directory_iterator(out))
      if (f.is_regular_file()) reportBytes += f.file_size();
    reads.push_back(
        {g_self, "--read-write", e.path().string(), (work / "plain.out").string(), std::to_string(reportBytes)});
  }
  for (int k = 0; k < runs; ++k) {
    im.push_back(Milliseconds(imports));
    rw.push_back(Milliseconds(reads));
  }
  row.hotsync = Median(hs);
  row.copy = Median(cp);
  row.import = Median(im);
  row.readWrite = Median(rw);
  fs::remove_all(work);
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--copy") == 0) return CopyDurably(argc, argv);
  if (argc == 5 && std::strcmp(argv[1], "--read-write") == 0) return ReadWrite(argv);
  int runs = 9;
  if (argc > 2 || (argc == 2 && (std::sscanf(argv[1], "%d", &runs) != 1 || runs < 1))) {
    const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    std::fprintf(help ? stdout : stderr,
                 "usage: io-bench [RUNS]\n"
                 "Times hotsync and transfer-to-report against plain file I/O of the same bytes,\n"
                 "the median of RUNS runs (default 9) at each size.\n");
    return help ? 0 : 2;
  }
  g_self = fs::read_symlink("/proc/self/exe").string();
  g_bin = fs::path(g_self).parent_path();

  std::printf("%-9s %-7s %-7s | %-12s %-13s %-6s | %-12s %-13s %-6s\n", "expenses", "reports", "fsyncs", "hotsync ms",
              "durable cp ms", "ratio", "import ms", "read+write ms", "ratio");
  const struct { int reports, perReport; } sizes[] = {{1, 250}, {1, 2500}, {10, 2500}};
  for (const auto& s : sizes) {
    const Row r = Measure(s.reports, s.perReport, runs);
    std::printf("%-9d %-7d %-7d | %-12.1f %-13.1f %-6.2f | %-12.1f %-13.1f %-6.2f\n", r.expenses, r.reports, r.fsyncs,
                r.hotsync, r.copy, r.hotsync / r.copy, r.import, r.readWrite, r.import / r.readWrite);
    std::fflush(stdout);
  }
  return 0;
}

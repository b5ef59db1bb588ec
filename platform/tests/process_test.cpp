/*
 * Starts real programs and checks what they receive, what their starter learns, and that nothing
 * is left over. A small probe program writes its folder, environment, descriptors and arguments to
 * a report file, which the tests wait for, since a plain start returns before the program has
 * ended. Other cases use sleep and the shell to test waiting, time limits and exit statuses.
 * Folder, environment and standard streams belong to the whole process, so tests that change them
 * put them back before their checks.
 */
#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/testing/fault_plan.h"
#include "platform/testing/test_prefix.h"

namespace {

// PauseAndProgramFolder also uses the address of this function, as a place known to lie within the
// test program.
std::string ProbeHostPath() { return TS_PROBE_PATH; }

// Waits for a file another process writes; empty after the timeout.
std::string WaitForFile(const std::string& host, double seconds = 20) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    // Existing means complete here: the probe writes under a temporary name and renames it at the
    // end.
    if (std::filesystem::exists(host)) return plat::test::ReadHostFile(host);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

// Children of this process that have ended but were not reaped.
int ZombieChildren() {
  int zombies = 0;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return 0;
  while (dirent* e = readdir(proc)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    // A process may vanish between the listing and this open. The line is then empty, has no
    // bracket, and is skipped.
    std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
    std::string line;
    std::getline(stat, line);
    // The second field is the command name in brackets, which may itself hold blanks and brackets,
    // so the fields are read from after the last one. In "12 (a) b) Z 7" the state is Z and the
    // parent 7.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == getpid() && state == 'Z')
      ++zombies;
  }
  closedir(proc);
  return zombies;
}

TEST(Process, StartedProgramGetsFolderEnvironmentStreamsAndNothingElse) {
  plat::test::TestPrefix prefix;
  // The program installed in the prefix, started by its platform text.
  const std::string installed = prefix.Host("drive_c/Program Files/Tallystrand/Scripts/Probe.exe");
  std::filesystem::create_directories(std::filesystem::path(installed).parent_path());
  std::filesystem::copy_file(ProbeHostPath(), installed);
  const std::string report = prefix.Host("report.txt");

  plat::SetEnv("TS_PROBE_VALUE", "from the starter");
  // A descriptor the child must not inherit (no close-on-exec on purpose).
  const int leak = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(leak, 3);
  // Standard output and error go to a file for the duration of the start.
  const std::string streams = prefix.Host("streams.txt");
  // Keeps the real streams for restoring. These copies and the sink lack close-on-exec too, so
  // they also test that the child gets no extra descriptors.
  const int savedOut = ::dup(1), savedErr = ::dup(2);
  const int sink = ::open(streams.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(sink, 1);
  ::dup2(sink, 2);
  const int rc =
      plat::StartProgram("C:\\Program Files\\Tallystrand\\Scripts\\Probe.exe",
                         {report, "My Trip \xE9t\xE9", "two words"}, "C:\\Program Files\\Tallystrand\\Scripts");
  ::dup2(savedOut, 1);
  ::dup2(savedErr, 2);
  ::close(savedOut);
  ::close(savedErr);
  ::close(sink);
  ::close(leak);
  plat::SetEnv("TS_PROBE_VALUE", std::nullopt);
  // Checked only after the streams are back, so that a failure message is not lost in the sink
  // file.
  ASSERT_EQ(rc, 0);

  const std::string got = WaitForFile(report);
  ASSERT_FALSE(got.empty()) << "the probe never reported";
  EXPECT_NE(got.find("cwd=" + prefix.Host("drive_c/Program Files/Tallystrand/Scripts") + "\n"), std::string::npos)
      << got;
  EXPECT_NE(got.find("env=from the starter\n"), std::string::npos) << got;
  // The child leads its own process group, so a signal sent to the starter's group, such as Ctrl+C
  // at a terminal, does not reach it.
  EXPECT_NE(got.find("pgid_is_pid=1\n"), std::string::npos) << got;
  // Reading its input gives the program an immediate end of file instead of the starter's
  // terminal.
  EXPECT_NE(got.find("stdin=/dev/null\n"), std::string::npos) << got;
  EXPECT_NE(got.find("extra_fds=\n"), std::string::npos) << got;
  // Arguments are given in the single-byte platform text and arrive as UTF-8: \xE9 becomes C3 A9.
  EXPECT_NE(got.find("arg=My Trip \xC3\xA9t\xC3\xA9\narg=two words\n"), std::string::npos) << got;
  // The markers are written before the report appears.
  const std::string out = plat::test::ReadHostFile(streams);
  EXPECT_NE(out.find("probe stdout marker"), std::string::npos) << out;
  EXPECT_NE(out.find("probe stderr marker"), std::string::npos) << out;
}

TEST(Process, StartLeavesNoZombie) {
  plat::test::TestPrefix prefix;
  const std::string report = prefix.Host("report.txt");
  ASSERT_EQ(plat::StartProgram(ProbeHostPath(), {report}, ""), 0);
  ASSERT_FALSE(WaitForFile(report).empty());
  // The report appears before the probe exits, so the child may be a zombie for a moment; this is
  // the time allowed for reaping it.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ZombieChildren() > 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ZombieChildren(), 0);
}

TEST(Process, AWatchedProgramIsSeenToEndAndOneThatRunsOnIsNot) {
  using Clock = std::chrono::steady_clock;
  plat::StartedProgram quick, slow, never;
  ASSERT_EQ(plat::StartProgram("/bin/sleep", {"0.2"}, "", &quick), 0);
  ASSERT_EQ(plat::StartProgram("/bin/sleep", {"3"}, "", &slow), 0);
  const auto start = Clock::now();
  EXPECT_TRUE(quick.WaitForEnd(10));
  const double took = std::chrono::duration<double>(Clock::now() - start).count();
  // The program takes 0.2 seconds and the wait allows 10, so this shows that the wait returns at
  // the end of the program and not at its bound.
  EXPECT_LT(took, 2.0);
  EXPECT_TRUE(quick.HasEnded());
  // A copy made after the end must know of it as well.
  const plat::StartedProgram copy = quick;
  EXPECT_TRUE(copy.HasEnded());
  // Still running: the wait ends at its bound.
  EXPECT_FALSE(slow.WaitForEnd(0.2));
  EXPECT_FALSE(slow.HasEnded());
  // A start that failed leaves its watch as it was: never ended.
  EXPECT_EQ(plat::StartProgram("/no/such/program", {}, "", &never), plat::kErrorPathNotFound);
  EXPECT_FALSE(never.WaitForEnd(0.05));
}

TEST(Process, RelativeProgramIsFoundFromTheStartersFolder) {
  plat::test::TestPrefix prefix;
  std::filesystem::create_directories(prefix.Host("drive_c/Tools"));
  std::filesystem::create_directories(prefix.Host("drive_c/Work"));
  std::filesystem::copy_file(ProbeHostPath(), prefix.Host("drive_c/Tools/Probe.exe"));
  const std::string report = prefix.Host("report.txt");
  // The current folder is shared by the whole process. It is restored before the first ASSERT that
  // follows the starts, which could leave the test early.
  const std::filesystem::path saved = std::filesystem::current_path();
  ASSERT_TRUE(plat::SetCurrentFolder("C:\\Tools"));
  // Probe.exe lies in Tools alone, so the start succeeds only if the name is looked up from the
  // starter's folder and not from Work, where the program is to run.
  const int rc = plat::StartProgram("Probe.exe", {report}, "C:\\Work");
  const int missing = plat::StartProgram("Nothing.exe", {}, "C:\\Work");
  std::filesystem::current_path(saved);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(missing, plat::kErrorFileNotFound);
  const std::string got = WaitForFile(report);
  EXPECT_NE(got.find("cwd=" + prefix.Host("drive_c/Work") + "\n"), std::string::npos) << got;
}

TEST(Process, FailuresGiveThePlatformCodes) {
  plat::test::TestPrefix prefix;
  plat::test::WriteHostFile(prefix.Host("drive_c/Scripts/NotAProgram.exe"), "just text\n");
  ::chmod(prefix.Host("drive_c/Scripts/NotAProgram.exe").c_str(), 0644);
  // Begins like an ELF file and gets execute permission below, so it fails for its format and not
  // for its mode. The literal is split because \x7f directly before E would be read as one longer
  // hexadecimal escape.
  plat::test::WriteHostFile(prefix.Host("drive_c/Scripts/Garbage.exe"), std::string("\x7f"
                                                                                    "ELF\x01junk",
                                                                                    9));
  ::chmod(prefix.Host("drive_c/Scripts/Garbage.exe").c_str(), 0755);
  // A missing file in an existing folder and a missing folder have different codes. In the last
  // case both the program and the working folder are missing, and the folder's code must win.
  const struct {
    const char* program;
    const char* folder;
    int code;
  } cases[] = {
      {"C:\\Scripts\\Missing.exe", "C:\\Scripts", plat::kErrorFileNotFound},
      {"C:\\NoFolder\\Missing.exe", "C:\\Scripts", plat::kErrorPathNotFound},
      {"C:\\Scripts\\NotAProgram.exe", "C:\\Scripts", plat::kErrorAccessDenied},
      {"C:\\Scripts\\Garbage.exe", "C:\\Scripts", plat::kErrorBadFormat},
      {"C:\\Scripts\\Missing.exe", "C:\\NoSuchFolder", plat::kErrorPathNotFound},
  };
  for (const auto& c : cases)
    EXPECT_EQ(plat::StartProgram(c.program, {}, c.folder), c.code) << c.program << " in " << c.folder;

  {
    // The plan's number comes back as the result of the start, and no program may run.
    plat::test::FaultPlan plan("start 8");
    EXPECT_EQ(plat::StartProgram(ProbeHostPath(), {prefix.Host("never.txt")}, ""), 8);
  }
  // Gives a probe started by mistake time to write its file, so that its absence means something.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(std::filesystem::exists(prefix.Host("never.txt")));
}

TEST(Process, RunToTheEndGivesStatusAndErrorOutputWithinItsBound) {
  plat::test::TestPrefix prefix;
  // A timeout of 0 sets no bound. A program ended by a signal has the status 128 plus the signal's
  // number, as in the shell: 137 for KILL, 143 for TERM.
  struct Case {
    const char* shell;
    double timeout;
    int status;
    bool timedOut;
    const char* errorOutput;
  } cases[] = {
      {"echo out; echo one >&2; echo two >&2; exit 3", 0, 3, false, "one\ntwo\n"},
      {"kill -KILL $$", 0, 128 + 9, false, ""},
      // Ended at its bound: TERM to its whole group.
      {"echo begun >&2; sleep 30", 0.3, 128 + 15, true, "begun\n"},
      // A child left behind with the pipe does not hold the run up.
      {"sleep 3 >&2 & echo parent >&2", 0, 0, false, "parent\n"},
  };
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    const plat::ProgramRun run = plat::RunProgram("/bin/sh", {"-c", c.shell}, "", c.timeout);
    // Two seconds lie below both sleeps of 30 and 3 seconds, so a run that waited for either would
    // fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.shell;
    EXPECT_EQ(run.startCode, 0) << c.shell;
    EXPECT_EQ(run.exitStatus, c.status) << c.shell;
    EXPECT_EQ(run.timedOut, c.timedOut) << c.shell;
    EXPECT_EQ(run.errorOutput, c.errorOutput) << c.shell;
  }
  EXPECT_EQ(plat::RunProgram("C:\\Nothing\\There.exe", {}, "", 0).startCode, plat::kErrorPathNotFound);
  // The sleep left behind above is a child of the shell, not of this process, and is not counted.
  EXPECT_EQ(ZombieChildren(), 0);
}

TEST(Process, PauseAndProgramFolder) {
  plat::SetEnv("TALLYSTRAND_SCRIPT_PAUSE", std::nullopt);
  EXPECT_EQ(plat::ScriptPauseSeconds(), 26);
  plat::SetEnv("TALLYSTRAND_SCRIPT_PAUSE", "0.5");
  EXPECT_EQ(plat::ScriptPauseSeconds(), 0.5);
  // A value that is not a number counts as unset and gives the default of 26.
  plat::SetEnv("TALLYSTRAND_SCRIPT_PAUSE", "soon");
  EXPECT_EQ(plat::ScriptPauseSeconds(), 26);
  plat::SetEnv("TALLYSTRAND_SCRIPT_PAUSE", std::nullopt);

  const auto start = std::chrono::steady_clock::now();
  plat::SleepSeconds(0.05);
  // Only the lower bound is checked, as a busy machine may sleep longer.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));

  plat::test::TestPrefix prefix;
  char exe[4096] = {};
  // readlink writes no terminating NUL; the zeroed buffer and the byte held back supply it.
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  EXPECT_EQ(plat::ExecutableFolder(), std::filesystem::path(exe).parent_path().string());
  // The function is linked into the test program itself, so the module that holds its address is
  // the executable.
  EXPECT_EQ(plat::ModuleFolder(reinterpret_cast<const void*>(&ProbeHostPath)), plat::ExecutableFolder());
}

}  // namespace

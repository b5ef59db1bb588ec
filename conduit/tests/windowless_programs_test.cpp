// Programs that show no window load no window toolkit: each run's loaded
// libraries, as the dynamic loader reports them (LD_DEBUG=files), hold no
// wxWidgets, GTK or X library. The receiver, which has a window, is the
// control that the report sees the toolkit when it is there.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/testing/test_prefix.h"
#include "transfer/shared_settings.h"

namespace {

namespace fs = std::filesystem;

std::string Binary(const std::string& relative) {
  const char* dir = std::getenv("TS_BINARY_DIR");
  return std::string(dir ? dir : ".") + "/" + relative;
}

std::string Source(const std::string& relative) {
  const char* dir = std::getenv("TS_SOURCE_DIR");
  return std::string(dir ? dir : ".") + "/" + relative;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

struct TracedRun {
  int status = -1;
  std::vector<std::string> libraries;  // every file the loader mapped
};

// Runs `command` through the shell with the loader's file report written to
// files of its own; the shell's own libraries are in the report too, and
// it loads no toolkit either.
TracedRun Traced(const std::string& command, const std::string& reportFolder) {
  fs::remove_all(reportFolder);
  fs::create_directories(reportFolder);
  const std::string line =
      "LD_DEBUG=files LD_DEBUG_OUTPUT=" + Quote(reportFolder + "/ld") + " " + command + " >/dev/null 2>&1";
  const int status = std::system(line.c_str());
  TracedRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  for (const auto& e : fs::directory_iterator(reportFolder)) {
    std::ifstream in(e.path());
    for (std::string l; std::getline(in, l);) {
      const std::size_t at = l.find("file=");
      if (at != std::string::npos) run.libraries.push_back(l.substr(at + 5, l.find(' ', at) - at - 5));
    }
  }
  return run;
}

std::vector<std::string> ToolkitLibraries(const TracedRun& run) {
  std::vector<std::string> found;
  for (const auto& lib : run.libraries)
    if (lib.find("libwx_") != std::string::npos || lib.find("libgtk") != std::string::npos ||
        lib.find("libgdk") != std::string::npos || lib.find("libX11") != std::string::npos ||
        lib.find("libts_toolkit") != std::string::npos || lib.find("TallyCondDialog") != std::string::npos)
      found.push_back(lib);
  return found;
}

class Windowless : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::CreateFolderPath(plat::WindowsFolder());
    plat::RegSetString(plat::RegRoot::LocalMachine, "SOFTWARE\\HotSync Manager\\Conduits\\Tallystrand", "Library",
                       Binary("lib/libTallyCond.so"));
    ts::WriteSharedValue(ts::LaunchReceiverValue, 0);
    handheld_ = prefix_.Host("handheld");
    ASSERT_EQ(std::system((Binary("bin/make-handheld") + " " + Quote(Source("palm/sample/sample-handheld.json")) + " " +
                           Quote(handheld_) + " >/dev/null")
                              .c_str()),
              0);
  }

  std::string Reports() const { return prefix_.Host("ld-report"); }

  plat::test::TestPrefix prefix_;
  std::string handheld_;
};

TEST_F(Windowless, ProgramsWithoutAWindowLoadNoToolkit) {
  const std::string sync = Binary("bin/hotsync") + " --handheld " + Quote(handheld_);
  ASSERT_EQ(Traced(sync, Reports()).status, 0) << "a first HotSync fills the drop folder";
  const auto transfers = plat::FindEntries(ts::GetDropFolder(), "*");
  ASSERT_FALSE(transfers.empty());
  const std::string transfer = Quote(plat::HostPath(ts::GetDropFolder() + "\\" + transfers[0].name));
  plat::CreateFolderPath("C:\\out");
  // A handheld without its preferences database: message 109.
  const std::string noPrefs = prefix_.Host("no-prefs");
  fs::copy(handheld_, noPrefs);
  fs::remove(noPrefs + "/db000.pdb");

  struct Case {
    const char* what;
    std::string command;
    int status;
  };
  const Case cases[] = {
      {"make-handheld",
       Binary("bin/make-handheld") + " " + Quote(Source("palm/sample/sample-handheld.json")) + " " +
           Quote(prefix_.Host("other")),
       0},
      {"a HotSync through the conduit, unattended", sync, 0},
      // Not unattended and no screen: the failure's box goes to the log.
      {"a failed HotSync with its message box, no display",
       "env -u DISPLAY -u TALLYSTRAND_UNATTENDED " + Binary("bin/hotsync") + " --handheld " + Quote(noPrefs) +
           " && grep -q 'No expense records' " + Quote(prefix_.Host("messages.log")),
       0},
      {"hotsync --info", Binary("bin/hotsync") + " --info", 0},
      {"transfer-dump", Binary("bin/transfer-dump") + " " + transfer, 0},
      {"transfer-to-report", Binary("bin/transfer-to-report") + " " + transfer + " 'C:\\out'", 0},
  };
  for (const auto& c : cases) {
    const TracedRun run = Traced(c.command, Reports());
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_FALSE(run.libraries.empty()) << c.what << ": the loader reported nothing";
    EXPECT_EQ(ToolkitLibraries(run), std::vector<std::string>{}) << c.what;
  }
}

TEST_F(Windowless, TheReportSeesTheToolkitOfAProgramWithAWindow) {
  const TracedRun run = Traced("env -u DISPLAY " + Quote(Binary("bin/Tallystrand Receiver.exe")), Reports());
  EXPECT_NE(run.status, 0) << "no display: the receiver cannot open its window";
  EXPECT_FALSE(ToolkitLibraries(run).empty());
}

}  // namespace

// The office program as this process starts it: what it inherits, and what
// earlier runs left under the prefix. A stand-in program takes the office's
// place where the office itself is not needed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "excel/excel.h"
#include "platform/testing/test_prefix.h"

namespace {

namespace fs = std::filesystem;

class OfficeProcessTest : public ::testing::Test {
 protected:
  // Starts an application on `program` in the office's place; it never
  // answers, so the start fails.
  void StartOn(const std::string& program) {
    setenv("TALLYSTRAND_OFFICE_PROGRAM", program.c_str(), 1);
    setenv("TALLYSTRAND_OFFICE_CONNECT_SECONDS", "1", 1);
    try {
      excel::Application app;
      ADD_FAILURE() << "connected to a stand-in";
    } catch (const excel::ExcelError&) {}
    unsetenv("TALLYSTRAND_OFFICE_PROGRAM");
    unsetenv("TALLYSTRAND_OFFICE_CONNECT_SECONDS");
  }

  plat::test::TestPrefix prefix_;
};

TEST_F(OfficeProcessTest, TheOfficeInheritsNoDescriptorOfItsStarter) {
  // A descriptor the starting process holds open, not closed on exec.
  const std::string marker = prefix_.Host("held-open-by-the-script");
  const int held = open(marker.c_str(), O_CREAT | O_RDWR, 0600);
  ASSERT_GE(held, 0);
  const std::string listing = prefix_.Host("descriptors.txt");
  const std::string program = prefix_.Host("list-descriptors.sh");
  {
    std::ofstream out(program);
    out << "#!/bin/sh\nexec ls -l /proc/self/fd > '" << listing << "'\n";
  }
  fs::permissions(program, fs::perms::owner_all);
  StartOn(program);
  close(held);
  const std::string descriptors = plat::test::ReadHostFile(listing);
  ASSERT_FALSE(descriptors.empty()) << "the stand-in did not run";
  EXPECT_EQ(descriptors.find("held-open-by-the-script"), std::string::npos) << descriptors;
}

// The office starts with the allocator loaded into it, after whatever its
// starter preloads; an empty setting, or a library that is not there, adds
// nothing.
TEST_F(OfficeProcessTest, TheOfficeStartsWithItsAllocatorAfterTheStartersPreloads) {
  const std::string allocator = prefix_.Host("liballocator.so");
  std::ofstream(allocator) << "stands for the library";
  const std::string seen = prefix_.Host("preload.txt");
  const std::string program = prefix_.Host("show-preload.sh");
  {
    std::ofstream out(program);
    out << "#!/bin/sh\nprintf '%s' \"$LD_PRELOAD\" > '" << seen << "'\n";
  }
  fs::permissions(program, fs::perms::owner_all);
  const struct {
    const char* starters;  // the starter's LD_PRELOAD, or none
    std::string setting;
    std::string expected;
  } cases[] = {
      {nullptr, allocator, allocator},
      {"/opt/theirs.so", allocator, "/opt/theirs.so:" + allocator},
      {"/opt/theirs.so", "", "/opt/theirs.so"},
      {nullptr, prefix_.Host("missing.so"), ""},
  };
  for (const auto& c : cases) {
    if (c.starters)
      setenv("LD_PRELOAD", c.starters, 1);
    else
      unsetenv("LD_PRELOAD");
    setenv("TALLYSTRAND_OFFICE_ALLOCATOR", c.setting.c_str(), 1);
    fs::remove(seen);
    StartOn(program);
    unsetenv("LD_PRELOAD");
    unsetenv("TALLYSTRAND_OFFICE_ALLOCATOR");
    ASSERT_TRUE(fs::exists(seen)) << "the stand-in did not run";
    EXPECT_EQ(plat::test::ReadHostFile(seen), c.expected) << c.setting;
  }
}

// A run killed before it could tidy up leaves its user installation and its
// lock file, the lock no longer held; a live run holds its lock.
TEST_F(OfficeProcessTest, AStartRemovesWhatDeadRunsLeftAndOnlyThat) {
  struct Case {
    const char* name;
    bool live;
  };
  const Case cases[] = {{"tallystrand_1_0_dead", false}, {"tallystrand_2_0_live", true}};
  const fs::path root = prefix_.Host("office");
  std::vector<int> heldLocks;
  for (const Case& c : cases) {
    fs::create_directories(root / c.name / "user");
    std::ofstream(root / c.name / "user" / "registrymodifications.xcu") << "<items/>";
    const int fd = open((root / (std::string(c.name) + ".lock")).c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    if (c.live) {
      ASSERT_EQ(flock(fd, LOCK_EX), 0);
      heldLocks.push_back(fd);
    } else {
      close(fd);
    }
  }
  StartOn("/bin/false");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs::exists(root / c.name), c.live);
    EXPECT_EQ(fs::exists(root / (std::string(c.name) + ".lock")), c.live);
  }
  for (int fd : heldLocks) close(fd);
}

// Every run's user installation is a copy of one prepared at first use; the
// prepared one records the office's version, so that no run's office takes
// itself for one just installed and does a first start's work (it tests its
// graphics output and leaves a log of it in the user installation).
TEST_F(OfficeProcessTest, ARunsOfficeDoesNoFirstStartWork) {
  const fs::path runs = prefix_.Host("office");
  for (int run = 1; run <= 2; ++run) {  // the first prepares the installation
    SCOPED_TRACE("run " + std::to_string(run));
    excel::Application app;
    app.Workbooks().Open(TS_EXCEL_TEST_TEMPLATE);
    int installations = 0;
    for (const auto& entry : fs::directory_iterator(runs)) {
      if (!entry.is_directory()) continue;
      ++installations;
      EXPECT_TRUE(fs::exists(entry.path() / "user" / "registrymodifications.xcu"));
      EXPECT_FALSE(fs::exists(entry.path() / "user" / "GraphicsRenderTests.log")) << entry.path();
    }
    EXPECT_EQ(installations, 1);
  }
  const std::string prepared = plat::test::ReadHostFile(prefix_.Host("office-profile/user/registrymodifications.xcu"));
  EXPECT_TRUE(std::regex_search(
      prepared, std::regex("<prop oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\"><value>[0-9]+\\.[0-9]+</value>")))
      << prepared;
}

}  // namespace

// Several processes writing one hive at once, and a writer killed mid-way.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/registry.h"
#include "platform/testing/test_prefix.h"

namespace {

using plat::RegRoot;

std::string Named(std::string_view tag, int i) {
  std::string s(tag);
  s += std::to_string(i);
  return s;
}

pid_t ForkWriter(const std::string& tag, int count) {
  const pid_t pid = fork();
  if (pid == 0) {
    int failures = 0;
    for (int i = 0; count < 0 || i < count; ++i)
      if (!plat::RegSetDword(RegRoot::CurrentUser, "Load", Named(tag, i), static_cast<std::uint32_t>(i))) ++failures;
    _exit(failures == 0 ? 0 : 1);
  }
  return pid;
}

int WaitExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {}
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RegistryConcurrency, TwoProcessesWritingAtOnceLoseNothing) {
  plat::test::TestPrefix prefix;
  const pid_t a = ForkWriter("a", 500);
  const pid_t b = ForkWriter("b", 500);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_EQ(WaitExit(a), 0);
  EXPECT_EQ(WaitExit(b), 0);
  EXPECT_EQ(plat::RegValueNames(RegRoot::CurrentUser, "Load").size(), 1000u);
  for (int i = 0; i < 500; ++i) {
    EXPECT_EQ(plat::RegGetDword(RegRoot::CurrentUser, "Load", Named("a", i)), static_cast<std::uint32_t>(i));
    EXPECT_EQ(plat::RegGetDword(RegRoot::CurrentUser, "Load", Named("b", i)), static_cast<std::uint32_t>(i));
  }
}

TEST(RegistryConcurrency, KilledWriterLeavesAWholeHive) {
  plat::test::TestPrefix prefix;
  for (int round = 0; round < 8; ++round) {
    const std::string tag = Named("r", round) + "_";
    const pid_t pid = ForkWriter(tag, -1);
    ASSERT_GT(pid, 0);
    // Let it write a while, at a different moment each round.
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + 13 * round));
    kill(pid, SIGKILL);
    WaitExit(pid);

    // The hive still parses (a write would fail otherwise) and holds an
    // unbroken run of the killed writer's values: the old or the new file.
    ASSERT_TRUE(plat::RegSetDword(RegRoot::CurrentUser, "Check", "round", static_cast<std::uint32_t>(round)))
        << "round " << round;
    const auto names = plat::RegValueNames(RegRoot::CurrentUser, "Load");
    int present = 0;
    while (plat::RegGetDword(RegRoot::CurrentUser, "Load", Named(tag, present))) ++present;
    int ofThisRound = 0;
    for (const auto& n : names)
      if (n.rfind(tag, 0) == 0) ++ofThisRound;
    EXPECT_EQ(ofThisRound, present) << "round " << round;
  }
}

}  // namespace

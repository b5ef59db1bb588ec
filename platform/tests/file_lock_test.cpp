/*
 * Tests the lock files of a prefix: one holder at a time, moving and releasing a lock, waiting
 * with a notice and a limit, and a holder that is killed. Each test makes its TestPrefix first,
 * because PrefixLockPath names a file inside the current prefix.
 */
#include "platform/file_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/testing/test_prefix.h"

namespace {

using namespace std::chrono_literals;

TEST(FileLock, OneHolderAtATimeAndFreeOnceReleased) {
  plat::test::TestPrefix prefix;
  const std::string path = plat::PrefixLockPath("work");
  EXPECT_EQ(path, prefix.Host("work.lock"));

  plat::FileLock first = plat::TryLockFile(path);
  ASSERT_TRUE(first.Held());
  // The second attempt is refused although it comes from the same process.
  EXPECT_FALSE(plat::TryLockFile(path).Held());

  plat::FileLock moved = std::move(first);
  EXPECT_FALSE(first.Held());
  EXPECT_FALSE(plat::TryLockFile(path).Held()) << "a moved lock is still held";
  moved.Release();
  EXPECT_TRUE(plat::TryLockFile(path).Held());
  // A lock file that cannot be created gives a lock that is not held, not an exception.
  EXPECT_FALSE(plat::TryLockFile(prefix.Host("no such folder/x.lock")).Held());
}

TEST(FileLock, WaitSaysSoOnceAndEndsWhenFreedOrAtTheLimit) {
  plat::test::TestPrefix prefix;
  const std::string path = plat::PrefixLockPath("work");
  plat::FileLock holder = plat::TryLockFile(path);
  ASSERT_TRUE(holder.Held());

  int told = 0;
  const auto start = std::chrono::steady_clock::now();
  // The notice is due after 50 ms and the wait gives up at 200 ms, so it is told once in between.
  plat::FileLock none = plat::LockFile(path, {50ms, [&] { ++told; }, 200ms});
  EXPECT_FALSE(none.Held());
  EXPECT_EQ(told, 1);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);

  // The release after 100 ms falls well within the 10 s of patience; the wait has no limit and
  // depends on this thread.
  std::thread releaser([&] {
    std::this_thread::sleep_for(100ms);
    holder.Release();
  });
  told = 0;
  plat::FileLock got = plat::LockFile(path, {10s, [&] { ++told; }, std::nullopt});
  releaser.join();
  EXPECT_TRUE(got.Held());
  EXPECT_EQ(told, 0) << "freed within the patience: nothing said";
}

TEST(FileLock, AKilledHolderLeavesNoLock) {
  plat::test::TestPrefix prefix;
  const std::string path = plat::PrefixLockPath("work");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child keeps its lock until it is killed, so no destructor of its own releases it or
  // removes the prefix folder.
  if (child == 0) {
    plat::FileLock lock = plat::TryLockFile(path);
    const char c = lock.Held() ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    ::pause();
    ::_exit(0);
  }
  char c = 0;
  // Waits until the child has tried the lock; otherwise the parent could get there first.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(c, 'y');
  EXPECT_FALSE(plat::TryLockFile(path).Held());
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_TRUE(plat::LockFile(path, {1s, {}, 2s}).Held());
}

}  // namespace

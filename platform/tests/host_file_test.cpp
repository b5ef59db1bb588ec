/*
 * Exercises host file reading, replacement through a temporary file, the buffered writer and the
 * fault plans that make chosen system calls fail. The fixture gives its tests a fresh folder
 * inside a test prefix, and they judge a result by the bytes in the target and by the folder's
 * exact listing, which would show a leftover temporary. A FaultPlan object acts as long as it
 * lives, so its scope decides which calls can fail. The last test checks the counting rules of the
 * plans, on which the failure tests rest.
 */
#include "platform/host_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fault_plan.h"
#include "platform/testing/fault_plan.h"
#include "platform/testing/test_prefix.h"

namespace {

namespace fs = std::filesystem;
using plat::test::FaultPlan;

// Sorted, because directory_iterator gives entries in no fixed order and callers compare the whole
// list.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class HostFile : public ::testing::Test {
 protected:
  // Must stay the first member: members are built in order of declaration, and folder_ and target_
  // are computed from it.
  plat::test::TestPrefix prefix_;
  std::string folder_ = prefix_.Host("files");
  std::string target_ = folder_ + "/data.bin";
  void SetUp() override { fs::create_directories(folder_); }
};

TEST_F(HostFile, ReadsAWholeFileAndNamesWhyItCannot) {
  // The length is given because the text holds a NUL: without it the string would end after "one".
  // 3 + 1 + 3 + 2 + 5 = 14 bytes.
  const std::string bytes("one\0two\r\nthree", 14);
  plat::test::WriteHostFile(target_, bytes);
  std::string read;
  ASSERT_TRUE(plat::ReadWholeHostFile(target_, read));
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(plat::ReadWholeFile("C:\\nothing-here"), std::nullopt);
  int err = 0;
  EXPECT_FALSE(plat::ReadWholeHostFile(folder_ + "/missing", read, &err));
  EXPECT_EQ(err, ENOENT);
  // Linux lets a folder be opened read-only and fails the read instead, so an error after a
  // successful open has to reach the caller too.
  EXPECT_FALSE(plat::ReadWholeHostFile(folder_, read, &err));  // a folder
  EXPECT_EQ(err, EISDIR);
}

TEST_F(HostFile, ReplacementMakesOrdinaryPermissionsOrTheGivenOnes) {
  ASSERT_TRUE(plat::ReplaceWholeHostFile(target_, "new"));
  EXPECT_EQ(plat::test::ReadHostFile(target_), "new");
  // The mask can only be read by setting it, so it is set to 0 and put back at once. With a mask
  // of 022 the new file must come out as 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(target_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  ASSERT_TRUE(plat::ReplaceWholeHostFile(target_, "run me", nullptr, {0755}));
  ASSERT_EQ(::stat(target_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_EQ(Names(folder_), std::vector<std::string>{"data.bin"});
}

// Every call of a replacement failing in turn, and the disk filling at
// every byte: the old file stays whole, no temporary is left, the error is
// the one the disk gave.
TEST_F(HostFile, AReplacementFailingAtAnyPointLeavesTheOldFile) {
  const std::string oldBytes = "the old content";
  const std::string newBytes(200000, 'n');  // more than one buffer
  plat::test::WriteHostFile(target_, oldBytes);
  // A plan and the errno it must surface. A rule that names no error uses the default of its call:
  // EIO for open and sync, ENOSPC for write.
  struct Case {
    std::string plan;
    int err;
  };
  std::vector<Case> cases = {{"open 1", EIO}, {"write 1", ENOSPC},      {"write 2", ENOSPC}, {"write 3 EDQUOT", EDQUOT},
                             {"sync 1", EIO}, {"rename 1 EXDEV", EXDEV}};
  // Free space in bytes: none, one, one short of 64 KiB, exactly 64 KiB, one past 128 KiB, and one
  // byte too few for the whole content.
  for (std::size_t space : {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{65536}, std::size_t{131073},
                            newBytes.size() - 1})
    cases.push_back({"space " + std::to_string(space), ENOSPC});
  for (const Case& c : cases) {
    // With a buffer of one byte each 1000-byte piece is larger than the buffer and goes out by
    // itself; the default buffer gathers pieces, so the same rule strikes at another place.
    for (std::size_t buffer : {std::size_t{1}, plat::FileWriter::kDefaultBuffer}) {
      SCOPED_TRACE(c.plan + " buffer " + std::to_string(buffer));
      // Built anew for each run, since a plan counts calls from its own construction.
      FaultPlan plan(c.plan);
      plat::FileReplacement r(target_, {}, buffer);
      bool ok = r.Begin();
      // Stops at the first failed piece, and Commit is then skipped, so Error() must still hold
      // the first cause.
      for (std::size_t at = 0; ok && at < newBytes.size(); at += 1000)
        ok = r.Write(std::string_view(newBytes).substr(at, 1000));
      ok = ok && r.Commit();
      EXPECT_FALSE(ok);
      EXPECT_EQ(r.Error(), c.err);
      EXPECT_EQ(plat::test::ReadHostFile(target_), oldBytes);
      // Checked while r is still alive: the temporary has to be gone once the failure is reported,
      // not only after the destructor.
      EXPECT_EQ(Names(folder_), std::vector<std::string>{"data.bin"});
    }
  }
  // The same replacement without a plan succeeds.
  ASSERT_TRUE(plat::ReplaceWholeHostFile(target_, newBytes));
  EXPECT_EQ(plat::test::ReadHostFile(target_), newBytes);
}

TEST_F(HostFile, ADeadWritersTemporaryGoesALivingOnesStays) {
  plat::test::WriteHostFile(target_, "old");
  // A temporary is the target's name plus a dot and six characters. The last name has eight after
  // the dot, so no cleanup may touch it.
  const std::string dead = target_ + ".a1B2c3", living = target_ + ".Zz9Yy8", other = folder_ + "/other.bin.q1w2e3",
                    notOurs = target_ + ".toolong7";
  for (const std::string& p : {dead, living, other, notOurs}) plat::test::WriteHostFile(p, "x");
  // The test plays the living writer. A flock lock belongs to the open file description, so
  // another open of the file conflicts with it even within this process.
  const int held = ::open(living.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ASSERT_TRUE(plat::ReplaceWholeHostFile(target_, "new"));
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(living));
  EXPECT_TRUE(fs::exists(other)) << "another file's temporary is its writer's business";
  EXPECT_TRUE(fs::exists(notOurs));
  ::close(held);
  // Closing the descriptor dropped the lock. The dead one is not counted, as the replacement above
  // already removed it.
  EXPECT_EQ(plat::RemoveDeadTemporaries(folder_, ".bin"), 2);  // living, now dead, and other
  EXPECT_EQ(Names(folder_), (std::vector<std::string>{"data.bin", "data.bin.toolong7"}));
}

TEST_F(HostFile, TheWriterBuffersAndKeepsItsFirstError) {
  plat::FileWriter w(8);
  ASSERT_TRUE(w.Open(target_));
  EXPECT_TRUE(w.Write("1234"));
  EXPECT_EQ(plat::test::ReadHostFile(target_), "") << "still in the buffer";
  EXPECT_TRUE(w.Write("5678"));  // fills it: out in one call
  EXPECT_EQ(plat::test::ReadHostFile(target_), "1234");
  EXPECT_TRUE(w.Write("a long piece"));  // larger than the buffer: at once
  EXPECT_EQ(plat::test::ReadHostFile(target_), "12345678a long piece");
  {
    // Two bytes fit the buffer, so Write makes no system call and succeeds; the planned failure
    // appears only at Flush.
    FaultPlan plan("write 1");
    EXPECT_TRUE(w.Write("xy"));
    EXPECT_FALSE(w.Flush());
    EXPECT_EQ(w.Error(), ENOSPC);
  }
  // The plan has ended, yet the writer still refuses: the first error sticks, and "xy" never
  // reaches the file.
  EXPECT_FALSE(w.Write("z"));
  EXPECT_FALSE(w.Close());
  EXPECT_EQ(plat::test::ReadHostFile(target_), "12345678a long piece");

  plat::FileWriter append;
  ASSERT_TRUE(append.Open(target_, plat::FileWriter::Mode::kAppend));
  EXPECT_TRUE(append.Write("+"));
  EXPECT_TRUE(append.Close());
  EXPECT_EQ(plat::test::ReadHostFile(target_), "12345678a long piece+");
  plat::FileWriter unopened;
  EXPECT_FALSE(unopened.Write("x"));
  EXPECT_EQ(unopened.Error(), EBADF);
}

TEST(FaultPlanRules, CountFromThePlanAndNameTheirErrors) {
  {
    // Rules are split by a semicolon or a newline. "2+" means the second call and all later ones,
    // a bare "3" the third call alone.
    FaultPlan plan("write 2+ EIO; alloc 3\nfree-bytes 42; start 8");
    EXPECT_EQ(plat::PlannedFault(plat::FaultCall::kWrite), 0);
    EXPECT_EQ(plat::PlannedFault(plat::FaultCall::kWrite), EIO);
    EXPECT_EQ(plat::PlannedFault(plat::FaultCall::kWrite), EIO);
    EXPECT_EQ(plat::PlannedFault(plat::FaultCall::kSync), 0);
    EXPECT_TRUE(plat::AllocationsPlanned());
    void* a = plat::TryAllocate(8);
    void* b = plat::TryAllocate(8);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(plat::TryAllocate(8), nullptr);
    void* d = plat::TryAllocate(8);
    EXPECT_NE(d, nullptr) << "the third only";
    for (void* p : {a, b, d}) std::free(p);
    EXPECT_EQ(plat::PlannedFreeBytes(), 42u);
    EXPECT_EQ(plat::PlannedStartError(), 8);
  }
  {
    FaultPlan plan("write 2+ EIO");  // the same rule again counts anew
    EXPECT_EQ(plat::PlannedFault(plat::FaultCall::kWrite), 0);
    EXPECT_FALSE(plat::AllocationsPlanned());
    EXPECT_EQ(plat::PlannedFreeBytes(), std::nullopt);
  }
  EXPECT_EQ(plat::PlannedFault(plat::FaultCall::kWrite), 0);
  EXPECT_EQ(plat::PlannedStartError(), std::nullopt);
  int err = 0;
  // Five bytes of room: the first 3 fit, the next 3 are cut to the 2 left without an error, and
  // only a write that finds no room reports ENOSPC.
  FaultPlan plan("space 5");
  EXPECT_EQ(plat::PlannedWrite(3, err), 3u);
  EXPECT_EQ(plat::PlannedWrite(3, err), 2u);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(plat::PlannedWrite(3, err), 0u);
  EXPECT_EQ(err, ENOSPC);
}

}  // namespace

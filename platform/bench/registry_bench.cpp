// Prints what a registry write and read cost as the hive grows. Each write is
// a locked read-modify-write with fsync, so the figures include the disk.
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/registry.h"
#include "platform/testing/test_prefix.h"

int main() {
  plat::test::TestPrefix prefix;
  using Clock = std::chrono::steady_clock;
  int written = 0;
  for (int target : {10, 100, 1000}) {
    const auto start = Clock::now();
    const int batch = target - written;
    for (; written < target; ++written)
      plat::RegSetDword(plat::RegRoot::CurrentUser, "Bench", "Value" + std::to_string(written), 1);
    const double writeMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / batch;

    const auto readStart = Clock::now();
    constexpr int reads = 200;
    for (int i = 0; i < reads; ++i) plat::RegGetDword(plat::RegRoot::CurrentUser, "Bench", "Value0");
    const double readMs = std::chrono::duration<double, std::milli>(Clock::now() - readStart).count() / reads;
    std::printf("hive of %4d values: write %.3f ms, read %.3f ms\n", target, writeMs, readMs);
  }
  return 0;
}

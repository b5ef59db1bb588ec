#include "platform/testing/fuzz_prefix.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace plat::test {
namespace {

// Targets that write files per input run many times faster on a memory file
// system; the prefix goes there when the host has one.
TestPrefix* MakeInMemory() {
  const char* old = std::getenv("TMPDIR");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec)) ::setenv("TMPDIR", "/dev/shm", 1);
  auto* prefix = new TestPrefix;
  if (saved)
    ::setenv("TMPDIR", saved->c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  return prefix;
}

}  // namespace

const TestPrefix& QuietFuzzPrefix() {
  // Destroyed at exit, which removes the folder.
  static const std::unique_ptr<TestPrefix> prefix(MakeInMemory());
  static const bool linked = [] {
    std::error_code ec;
    std::filesystem::create_symlink("/dev/null", prefix->Host("messages.log"), ec);
    return !ec;
  }();
  (void)linked;
  return *prefix;
}

}  // namespace plat::test

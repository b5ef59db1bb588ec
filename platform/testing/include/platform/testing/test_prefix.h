// Test support: a private prefix per test and the message log read back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::test {

// Makes a fresh temporary folder, points TALLYSTRAND_PREFIX at it and sets
// TALLYSTRAND_UNATTENDED=1 (unless `unattended` is false); the destructor
// puts both variables back and removes the folder (kept when
// TS_KEEP_TEST_PREFIX=1, for looking at a failure).
class TestPrefix {
 public:
  explicit TestPrefix(bool unattended = true);
  ~TestPrefix();
  TestPrefix(const TestPrefix&) = delete;
  TestPrefix& operator=(const TestPrefix&) = delete;

  // Host path of the prefix, no trailing slash.
  const std::string& Host() const { return host_; }
  // Host path of something inside it: Host() + "/" + relative.
  std::string Host(std::string_view relative) const;

 private:
  std::string host_;
  std::optional<std::string> oldPrefix_;
  std::optional<std::string> oldUnattended_;
};

struct LogEntry {
  // Fields unescaped and converted back to Windows-1252, so they compare
  // equal to the texts the system passed.
  std::string time, program, kind, caption, icon, text;
};

// Lines of <prefix>/messages.log of the current prefix (or of `hostPrefix`);
// empty when there is no log.
std::vector<LogEntry> ReadMessageLog();
std::vector<LogEntry> ReadMessageLog(const std::string& hostPrefix);
// Only the "message" lines.
std::vector<LogEntry> MessageBoxes();

// Writes a whole file (creating parent folders) / reads one; host paths.
void WriteHostFile(const std::string& hostPath, std::string_view bytes);
std::string ReadHostFile(const std::string& hostPath);

}  // namespace plat::test

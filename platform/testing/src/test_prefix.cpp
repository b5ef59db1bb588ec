/*
 * Gives a test its own prefix folder through environment variables and reads back the message log
 * written there. The constructor saves the old variables before it sets new ones and the
 * destructor restores them, so nested prefixes must end in reverse order. The log readers without
 * an argument follow whichever prefix is current, while the file helpers take plain host paths.
 */
#include "platform/testing/test_prefix.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/encoding.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace plat::test {
namespace {

std::optional<std::string> RawEnv(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

// Unset and empty are different states, so a variable that was not there before is removed, not
// set to an empty text.
void RestoreEnv(const char* name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name, value->c_str(), 1);
  else
    ::unsetenv(name);
}

}  // namespace

TestPrefix::TestPrefix(bool unattended)
    : oldPrefix_(RawEnv("TALLYSTRAND_PREFIX")), oldUnattended_(RawEnv("TALLYSTRAND_UNATTENDED")) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tallystrand-test-XXXXXX";
  // mkdtemp replaces the X's in place, so from here on the pattern holds the name of the real
  // folder.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a test prefix in " + pattern);
  host_ = std::filesystem::canonical(pattern).string();
  ::setenv("TALLYSTRAND_PREFIX", host_.c_str(), 1);
  if (unattended)
    ::setenv("TALLYSTRAND_UNATTENDED", "1", 1);
  else
    ::unsetenv("TALLYSTRAND_UNATTENDED");
  PrefixHostPath();  // lays out drive_c
}

TestPrefix::~TestPrefix() {
  RestoreEnv("TALLYSTRAND_PREFIX", oldPrefix_);
  RestoreEnv("TALLYSTRAND_UNATTENDED", oldUnattended_);
  const char* keep = std::getenv("TS_KEEP_TEST_PREFIX");
  if (keep && std::string(keep) == "1") return;
  std::error_code ec;
  // With the error code a failed removal is ignored; an exception leaving the destructor would end
  // the whole test program.
  std::filesystem::remove_all(host_, ec);
}

std::string TestPrefix::Host(std::string_view relative) const { return host_ + "/" + std::string(relative); }

std::vector<LogEntry> ReadMessageLog() { return ReadMessageLog(PrefixHostPath()); }

// When the log cannot be opened the first getline fails, and the result is an empty list.
std::vector<LogEntry> ReadMessageLog(const std::string& hostPrefix) {
  std::vector<LogEntry> entries;
  std::ifstream in(hostPrefix + "/messages.log", std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    LogLine f = ParseLogLine(line);
    entries.push_back(LogEntry{std::move(f.time), std::move(f.program), std::move(f.kind), std::move(f.caption),
                               std::move(f.icon), std::move(f.text)});
  }
  return entries;
}

std::vector<LogEntry> MessageBoxes() {
  std::vector<LogEntry> boxes;
  for (auto& e : ReadMessageLog())
    if (e.kind == "message") boxes.push_back(std::move(e));
  return boxes;
}

void WriteHostFile(const std::string& hostPath, std::string_view bytes) {
  std::filesystem::path p(hostPath);
  // A bare file name has no parent folder to make.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + hostPath);
}

// A file that cannot be opened reads as an empty text, so a test that must tell the two apart has
// to check that the file exists.
std::string ReadHostFile(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace plat::test

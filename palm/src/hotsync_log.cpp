// The HotSync log, <prefix>/HotSync.log: appended to, one line per event.
#include "palm/hotsync_log.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/paths.h"
#include "platform/regional.h"

namespace {

// The result is 0 only when text, newline and close all succeed. fclose runs before ok is looked
// at, so a failed write still releases the file, and its own result counts because buffered bytes
// may reach the disk only then.
std::int32_t AppendLine(const std::string& line) {
  const std::string path = plat::PrefixHostPath() + "/HotSync.log";
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) return -1;
  const bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size() && std::fputc('\n', f) != EOF;
  return std::fclose(f) == 0 && ok ? 0 : -1;
}

std::tm Now() { return plat::LocalTime(std::int64_t(std::time(nullptr))); }

}  // namespace

extern "C" {

// A zero timeStamp leaves out the time: "Done" with activity 3 becomes "Done [activity 3]".
int32_t HsLogAddEntry(const char* text, int32_t activity, int32_t timeStamp) {
  if (!text) return -1;
  std::string line;
  if (timeStamp) {
    const plat::RegionalSettings settings = plat::LoadRegionalSettings();
    line = plat::FormatTimeOfDay(Now(), settings) + " ";
  }
  line += text;
  line += " [activity " + std::to_string(activity) + "]";
  return AppendLine(line);
}

int32_t HsLogBeginSync(void) {
  const plat::RegionalSettings settings = plat::LoadRegionalSettings();
  // One clock reading serves both date and time, so the pair cannot straddle midnight.
  const std::tm now = Now();
  return AppendLine("HotSync started " + plat::FormatShortDate(now, settings) + " " +
                    plat::FormatTimeOfDay(now, settings));
}

}  // extern "C"

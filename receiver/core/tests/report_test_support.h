// A private prefix with a working folder, and reading back what was written.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/regional.h"
#include "platform/testing/test_prefix.h"
#include "receiver/core/report_file.h"

namespace support {

inline constexpr const char* kWorkFolder = "C:\\Rcvr";

class Prefix {
 public:
  Prefix() { plat::CreateFolder(kWorkFolder); }
  std::string Read(std::string_view platformPath) const {
    return plat::test::ReadHostFile(plat::HostPath(platformPath));
  }
  std::string Host(std::string_view relative) const { return prefix_.Host(relative); }

 private:
  plat::test::TestPrefix prefix_;
};

// What `write` puts into a fresh report file with default regional settings.
inline std::string Written(const std::function<void(CReportFile*)>& write, plat::RegionalSettings regional = {}) {
  const std::string path = std::string(kWorkFolder) + "\\out.txt";
  {
    CReportFile file(path, std::move(regional));
    write(&file);
    file.Close();
  }
  return plat::test::ReadHostFile(plat::HostPath(path));
}

// Local time to seconds since 1970, as the handheld's dates are converted.
inline std::int32_t Local(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return static_cast<std::int32_t>(plat::MakeLocalTime(t));
}

// The file's lines without their CR LF ends (a last line without one is
// kept as it is).
inline std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace support

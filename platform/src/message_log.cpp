/*
 * Builds one TAB-separated record, local time first and then program, kind, caption, icon and
 * text, and appends it to the log under the prefix. Fields become UTF-8 before they are escaped,
 * so raw TABs and line feeds only separate fields and end records. A log that cannot be opened or
 * written is passed over silently.
 */
#include "message_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/encoding.h"
#include "platform/message_box.h"
#include "platform/paths.h"

namespace plat::detail {

std::string EscapeLogField(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out;
}

namespace {

void WriteWhole(int fd, const std::string& line) {
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    // An interrupted call wrote nothing and is repeated; any other error gives up the rest of the
    // line.
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

std::string Now() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&t, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

}  // namespace

void WriteLogLine(std::string_view kind, std::string_view caption, std::string_view icon,
                  std::string_view text, bool toStderr) {
  std::string line = Now();
  const std::string program = ProgramName();
  for (std::string_view field : {std::string_view(program), kind, caption, icon, text}) {
    line += '\t';
    line += EscapeLogField(Cp1252ToUtf8(field));
  }
  line += '\n';
  const std::string path = PrefixHostPath() + "/messages.log";
  // O_APPEND places each write at the file's current end, whatever other processes have added.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd >= 0) {
    WriteWhole(fd, line);
    ::close(fd);
  }
  if (toStderr) WriteWhole(2, line);
}

}  // namespace plat::detail

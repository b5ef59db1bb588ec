/*
 * Writes log lines of six tab-separated fields and reads them back. WriteLogLine puts the local
 * time first, then the program name and the caller's four fields, each turned into UTF-8 and
 * escaped, so a raw tab can only be a separator. ParseLogLine splits on those tabs and undoes
 * escaping and encoding, so both must keep the same field order.
 */
#include "message_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/encoding.h"
#include "platform/message_box.h"
#include "platform/paths.h"

namespace plat {

namespace {

// Takes a backslash and the character after it together, so an escaped backslash followed by n
// gives back those two characters, not a line feed. A lone backslash at the end is kept.
std::string UnescapeLogField(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 1 < field.size()) {
      const char c = field[++i];
      out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    } else {
      out += field[i];
    }
  }
  return Utf8ToCp1252(out);
}

}  // namespace

LogLine ParseLogLine(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  LogLine out;
  std::string* const fields[] = {&out.time, &out.program, &out.kind, &out.caption, &out.icon, &out.text};
  std::size_t start = 0;
  for (std::string* field : fields) {
    // Splitting comes before unescaping, since an unescaped field may hold tabs of its own.
    const std::size_t tab = line.find('\t', start);
    *field = UnescapeLogField(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return out;
}

}  // namespace plat

namespace plat::detail {

std::string EscapeLogField(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out;
}

namespace {

void WriteWhole(int fd, const std::string& line) {
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0) {
      // Interrupted before any byte went out: the same rest is tried again. Other errors drop it
      // without a report.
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

void WriteLogLine(std::string_view kind, std::string_view caption, std::string_view icon, std::string_view text,
                  bool toStderr) {
  std::string line = Now();
  const std::string program = ProgramName();
  for (std::string_view field : {std::string_view(program), kind, caption, icon, text}) {
    line += '\t';
    line += EscapeLogField(Cp1252ToUtf8(field));
  }
  line += '\n';
  const std::string path = PrefixHostPath() + "/messages.log";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  // When the log cannot be opened, the line can still reach standard error.
  if (fd >= 0) {
    WriteWhole(fd, line);
    ::close(fd);
  }
  if (toStderr) WriteWhole(2, line);
}

}  // namespace plat::detail

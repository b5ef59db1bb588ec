// The unattended message log, <prefix>/messages.log (line format in
// platform/message_box.h).
#pragma once

#include <string>
#include <string_view>

namespace plat::detail {

// Escapes backslash, line feed, carriage return and TAB.
std::string EscapeLogField(std::string_view utf8);

// Appends one line (fields given in Windows-1252) to the log with a single
// write, so lines of processes logging at once never mix; with `toStderr`
// the same line goes to standard error.
void WriteLogLine(std::string_view kind, std::string_view caption, std::string_view icon, std::string_view text,
                  bool toStderr);

}  // namespace plat::detail

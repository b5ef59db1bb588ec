#include "setup/launcher.h"

namespace setup {

std::string ShellQuote(std::string_view text) {
  // Inside single quotes nothing is special except the quote itself.
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

std::string DesktopExecQuote(std::string_view text) {
  // The Exec key's own quoting (a quoted argument escapes " ` $ \), then the
  // string-value escape of every backslash, and %% for a literal %.
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\')
      quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string out;
  for (char c : quoted) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '%')
      out += "%%";
    else
      out += c;
  }
  return out;
}

std::string LauncherScript(const std::string& prefixHost, const std::string& folderHost,
                           const std::string& receiverHost) {
  std::string s;
  s += "#!/bin/sh\n";
  s += "# Starts Tallystrand Receiver from its installation folder, the folder it\n";
  s += "# finds its Scripts and Expense Reports in. Written by tallystrand-setup.\n";
  s += "TALLYSTRAND_PREFIX=" + ShellQuote(prefixHost) + "\n";
  s += "export TALLYSTRAND_PREFIX\n";
  s += ": \"${GDK_BACKEND:=x11}\"\n";
  s += "export GDK_BACKEND\n";
  s += "cd " + ShellQuote(folderHost) + " || exit 1\n";
  s += "exec " + ShellQuote(receiverHost) + "\n";
  return s;
}

std::string DesktopEntry(const std::string& commandHost, const std::string& folderHost) {
  // Path is a plain string value: only backslashes and line breaks need escapes.
  std::string path;
  for (char c : folderHost) {
    if (c == '\\')
      path += "\\\\";
    else if (c == '\n')
      path += "\\n";
    else
      path += c;
  }
  std::string s;
  s += "[Desktop Entry]\n";
  s += "Type=Application\n";
  s += "Version=1.0\n";
  s += "Name=Tallystrand Receiver\n";
  s += "Comment=Receive expense data sent from Tallystrand on your Palm Organizer\n";
  s += "Exec=" + DesktopExecQuote(commandHost) + "\n";
  s += "Path=" + path + "\n";
  s += "Terminal=false\n";
  s += "Categories=Office;Finance;\n";
  return s;
}

}  // namespace setup

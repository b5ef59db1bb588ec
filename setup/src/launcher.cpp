#include "setup/launcher.h"

namespace setup {
namespace {

// A string value of a desktop entry holds no control characters: a line
// break would end the line and start a key of its own. The format escapes
// these four; DesktopEntryCanHold refuses the others.
std::string StringValueEscape(char c) {
  switch (c) {
    case '\\':
      return "\\\\";
    case '\n':
      return "\\n";
    case '\t':
      return "\\t";
    case '\r':
      return "\\r";
    default:
      return std::string(1, c);
  }
}

}  // namespace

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
  // string-value escapes, and %% for a literal %.
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string out;
  for (char c : quoted) {
    if (c == '%')
      out += "%%";
    else
      out += StringValueEscape(c);
  }
  return out;
}

bool DesktopEntryCanHold(std::string_view text) {
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 || u == 0x7F) && c != '\n' && c != '\t' && c != '\r') return false;
  }
  return true;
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
  s += "exec " + ShellQuote(receiverHost) + " \"$@\"\n";  // --report TITLE [--script NAME]
  return s;
}

std::string DesktopEntry(const std::string& commandHost, const std::string& folderHost) {
  // Path is a plain string value.
  std::string path;
  for (char c : folderHost) path += StringValueEscape(c);
  std::string s;
  s += "[Desktop Entry]\n";
  s += "Type=Application\n";
  s += "Version=1.0\n";
  s += "Name=Tallystrand Receiver\n";
  s += "Comment=Receive expense data sent from Tallystrand on your Palm Organizer\n";
  s += "Exec=" + DesktopExecQuote(commandHost) + "\n";
  // The icon an installed Tallystrand puts into the hicolor theme.
  s += "Icon=tallystrand-receiver\n";
  s += "Path=" + path + "\n";
  s += "Terminal=false\n";
  s += "Categories=Office;Finance;\n";
  return s;
}

}  // namespace setup

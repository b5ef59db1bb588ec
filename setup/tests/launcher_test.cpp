// The launcher's quoting: every path a user's home or prefix may hold must
// reach the program unchanged.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "setup/launcher.h"

namespace {

const char* const kAwkwardTexts[] = {
    "/home/ann/.tallystrand", "/tmp/pre fix/Program Files", "/tmp/it's/\"quoted\"", "/tmp/$HOME `id` \\n %s", "",
};

TEST(LauncherQuoteTest, ShellQuotedTextReachesTheShellUnchanged) {
  for (const char* text : kAwkwardTexts) {
    const std::string line = "printf %s " + setup::ShellQuote(text);
    FILE* p = popen(line.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    EXPECT_EQ(pclose(p), 0);
    EXPECT_EQ(out, text);
  }
}

TEST(LauncherQuoteTest, DesktopExecQuoting) {
  // The Exec key: a quoted argument escapes " ` $ \ with a backslash, the
  // value then doubles every backslash, and % is written %%.
  const struct {
    const char* text;
    const char* quoted;
  } cases[] = {
      {"/home/ann/.tallystrand/tallystrand-receiver", "\"/home/ann/.tallystrand/tallystrand-receiver\""},
      {"/tmp/pre fix/x", "\"/tmp/pre fix/x\""},
      {"/tmp/a\"b", "\"/tmp/a\\\\\"b\""},
      {"/tmp/$x`y`", "\"/tmp/\\\\$x\\\\`y\\\\`\""},
      {"/tmp/a\\b", "\"/tmp/a\\\\\\\\b\""},
      {"/tmp/100%", "\"/tmp/100%%\""},
  };
  for (const auto& c : cases) EXPECT_EQ(setup::DesktopExecQuote(c.text), c.quoted) << c.text;
}

// Each line of an entry is a key or the group header: a path with line
// breaks or tabs stays on its own line, escaped; other control characters
// cannot be held, and no entry is to be written for them.
TEST(DesktopEntryTest, ControlCharactersInThePathsNeverMakeLinesOfTheirOwn) {
  const struct {
    const char* path;
    const char* escapedPath;  // as the Path key holds it; nullptr: refused
  } cases[] = {
      {"/tmp/a\nX-Injected=1", "/tmp/a\\nX-Injected=1"},
      {"/tmp/a\rb", "/tmp/a\\rb"},
      {"/tmp/a\tb", "/tmp/a\\tb"},
      {"/tmp/a\x01"
       "b",
       nullptr},
      {"/tmp/a\x1b[31m", nullptr},
      {"/tmp/a\x7f", nullptr},
      {"/tmp/M\xC3\xBCller", "/tmp/M\xC3\xBCller"},
  };
  for (const auto& c : cases) {
    const std::string command = std::string(c.path) + "/tallystrand-receiver";
    EXPECT_EQ(setup::DesktopEntryCanHold(command), c.escapedPath != nullptr) << c.path;
    if (!c.escapedPath) continue;
    const std::string entry = setup::DesktopEntry(command, c.path);
    std::vector<std::string> keys;
    std::size_t start = 0;
    for (std::size_t end; (end = entry.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = entry.substr(start, end - start);
      EXPECT_EQ(line.find_first_of("\r\t"), std::string::npos) << line;
      keys.push_back(line.substr(0, line.find('=')));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"[Desktop Entry]", "Type", "Version", "Name", "Comment", "Exec", "Icon",
                                              "Path", "Terminal", "Categories"}))
        << c.path;
    EXPECT_NE(entry.find("\nPath=" + std::string(c.escapedPath) + "\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nExec=\"" + std::string(c.escapedPath) + "/tallystrand-receiver\"\n"), std::string::npos)
        << entry;
  }
}

TEST(LauncherScriptTest, ScriptSetsPrefixAndFolderBeforeStarting) {
  const std::string s = setup::LauncherScript("/p x", "/p x/drive_c/Program Files/Tallystrand",
                                              "/p x/drive_c/Program Files/Tallystrand/Tallystrand Receiver.exe");
  const auto prefix = s.find("TALLYSTRAND_PREFIX='/p x'\nexport TALLYSTRAND_PREFIX\n");
  const auto cd = s.find("\ncd '/p x/drive_c/Program Files/Tallystrand' || exit 1\n");
  const auto exec = s.find("\nexec '/p x/drive_c/Program Files/Tallystrand/Tallystrand Receiver.exe' \"$@\"\n");
  ASSERT_NE(prefix, std::string::npos) << s;
  ASSERT_NE(cd, std::string::npos) << s;
  ASSERT_NE(exec, std::string::npos) << s;
  EXPECT_LT(prefix, cd);
  EXPECT_LT(cd, exec);
  EXPECT_EQ(s.rfind("#!/bin/sh\n", 0), 0u);
}

}  // namespace

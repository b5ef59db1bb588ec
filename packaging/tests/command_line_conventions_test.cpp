// Every installed program keeps the command-line conventions: --help on
// standard output with exit status 0, --version as "<program> (Tallystrand)
// <version>", and a wrong option or an option without its argument refused
// on standard error with exit status 2. The programs come from the build's
// list of installed programs, so a new one is tested by being installed.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tallystrand/version.h"

namespace {

struct Program {
  std::string name, path;
};

std::vector<Program> InstalledPrograms() {
  std::ifstream in(TS_PROGRAM_LIST);
  std::vector<Program> out;
  for (std::string line; std::getline(in, line);) {
    const std::size_t tab = line.find('\t'), second = line.find('\t', tab + 1);
    if (second != std::string::npos) out.push_back({line.substr(0, tab), line.substr(tab + 1, second - tab - 1)});
  }
  return out;
}

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Result {
  int status = -1;
  std::string out, err;
};

// No display and no prefix of the user's: nothing a program does with a
// wrong command line may depend on either.
// The folder is this process's own: the same test of another build tree may
// run at the same time, and the system's temporary folder is shared.
const std::string& OwnFolder() {
  static const std::string dir = [] {
    std::string pattern = testing::TempDir() + "cli-conventions.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
  }();
  return dir;
}

Result RunProgram(const Program& p, const std::string& args) {
  const std::string& dir = OwnFolder();
  const std::string o = dir + "/cli-out", e = dir + "/cli-err";
  const std::string command = "env -u DISPLAY TALLYSTRAND_PREFIX=" + Quote(dir + "/cli-prefix") + " " + Quote(p.path) +
                              " " + args + " >" + Quote(o) + " 2>" + Quote(e) + " </dev/null";
  const int raw = std::system(command.c_str());
  Result r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = ReadFile(o);
  r.err = ReadFile(e);
  return r;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

TEST(CommandLineConventions, EveryInstalledProgram) {
  const std::vector<Program> programs = InstalledPrograms();
  ASSERT_GE(programs.size(), 6u) << "the list " << TS_PROGRAM_LIST << " is short";
  for (const Program& p : programs) {
    SCOPED_TRACE(p.name);
    const Result help = RunProgram(p, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_TRUE(StartsWith(help.out, "usage: " + p.name)) << help.out;
    for (const char* part : {"\nOptions:\n", "  -h, --help ", "      --version ", "\nExit status:\n"})
      EXPECT_NE(help.out.find(part), std::string::npos) << part << " in\n" << help.out;

    const Result version = RunProgram(p, "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, p.name + " (Tallystrand) " + std::string(tallystrand::kVersion) + "\n");
    EXPECT_EQ(version.err, "");

    const std::string shortUsage = "usage: " + p.name;
    const std::string tryHelp = "Try '" + p.name + " --help' for more information.\n";
    const Result wrong = RunProgram(p, "--no-such-option");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.out, "");
    EXPECT_TRUE(StartsWith(wrong.err, p.name + ": unknown or ambiguous option '--no-such-option'\n")) << wrong.err;
    EXPECT_NE(wrong.err.find(shortUsage), std::string::npos) << wrong.err;
    EXPECT_NE(wrong.err.find(tryHelp), std::string::npos) << wrong.err;

    // The first option of the help that takes an argument, given without it.
    std::smatch m;
    if (std::regex_search(help.out, m, std::regex("\n      --([a-z-]+) [A-Z0-9]"))) {
      const Result missing = RunProgram(p, "--" + m[1].str());
      EXPECT_EQ(missing.status, 2) << m[1];
      EXPECT_EQ(missing.out, "");
      EXPECT_TRUE(StartsWith(missing.err, p.name + ": option '--" + m[1].str() + "' needs an argument\n"))
          << missing.err;
    }
  }
  std::filesystem::remove_all(OwnFolder());
}

}  // namespace

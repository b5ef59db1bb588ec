// The shared command line: what each kind of argument list makes the
// program do, and on which stream it says so.
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include "tallystrand/version.h"

#include <string>
#include <vector>

namespace {

// The options "in" and "input-limit" begin alike: "--i" fits both and is refused, while "--in" is
// a full name and is taken. One operand at most makes a second one an error.
const plat::CliProgram kProgram{
    .name = "demo",
    .synopsis = {"--in DIR [--quiet] [NAME]"},
    .summary = "A demonstration.",
    .options = {{"in", "DIR", "the folder"}, {"quiet", "", "say less"}, {"input-limit", "N", "a limit"}},
    .maxOperands = 1,
};

// What one parse left behind. `finished` holds the exit status when the program should stop at
// once, and is empty when it should go on with its work.
struct Outcome {
  std::optional<int> finished;
  std::string out, err;
  std::optional<std::string> in;
  std::vector<std::string> ins;
  bool quiet = false;
  std::vector<std::string> operands;
};

// Runs the shared parser on the arguments as main would receive them, with the program path put in
// front, and collects its answers and what it printed.
Outcome Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "/somewhere/demo");
  std::vector<char*> argv;
  // These pointers lead into the strings of args, so the program path had to be inserted before;
  // growing args now could leave them dangling.
  for (std::string& a : args) argv.push_back(a.data());
  // The closing null pointer is not counted in argc, just as for main.
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // The parser prints its help and errors while it is constructed, so both captures must already
  // be running here.
  const plat::CommandLine cli(kProgram, static_cast<int>(args.size()), argv.data());
  Outcome o;
  // Both captures have to end before the next Parse, since GoogleTest allows only one at a time
  // for each stream.
  o.out = testing::internal::GetCapturedStdout();
  o.err = testing::internal::GetCapturedStderr();
  o.finished = cli.Finished();
  o.in = cli.Value("in");
  o.ins = cli.Values("in");
  o.quiet = cli.Has("quiet");
  o.operands = cli.Operands();
  return o;
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
  // "--he" is short for "--help", which no other option begins with. The unknown "--bogus" after
  // it must not turn the help into an error.
  for (const char* help : {"--help", "-h", "--he"}) {
    const Outcome o = Parse({"--in", "x", help, "--bogus"});
    EXPECT_EQ(o.finished, 0) << help;
    EXPECT_EQ(o.err, "") << help;
    // rfind with position 0 can match only at the very start, so the usage line has to come first.
    EXPECT_EQ(o.out.rfind("usage: demo --in DIR [--quiet] [NAME]\n", 0), 0u) << o.out;
    EXPECT_NE(o.out.find("A demonstration."), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("      --in DIR         the folder\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("  -h, --help           print this help and exit\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("Exit status:\n  0 when the work is done, 1 when it failed, 2 for a wrong command line.\n"),
              std::string::npos)
        << o.out;
  }
  const Outcome v = Parse({"--version"});
  EXPECT_EQ(v.finished, 0);
  EXPECT_EQ(v.out, "demo (Tallystrand) " TALLYSTRAND_VERSION "\n");
  EXPECT_EQ(v.err, "");
  // VersionLine gives the text without a line end; the newline checked above is added when it is
  // printed.
  EXPECT_EQ(plat::VersionLine("hotsync"), "hotsync (Tallystrand) " TALLYSTRAND_VERSION);
}

TEST(CommandLine, WrongCommandLinesGiveAShortUsageOnStandardError) {
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"--bogus"}, "demo: unknown or ambiguous option '--bogus'\n"},
      {{"--in"}, "demo: option '--in' needs an argument\n"},
      {{"--quiet=yes"}, "demo: option '--quiet' takes no argument\n"},
      {{"-x"}, "demo: unknown option '-x'\n"},
      {{"--i", "x"}, "demo: unknown or ambiguous option '--i'\n"},  // --in or --input-limit
      {{"a", "b"}, "demo: extra operand 'b'\n"},
  };
  for (const auto& c : cases) {
    const Outcome o = Parse(c.args);
    EXPECT_EQ(o.finished, plat::kExitUsage) << c.reason;
    EXPECT_EQ(o.out, "") << c.reason;
    // The whole output is compared, so a second message or the full help text would fail the test.
    EXPECT_EQ(o.err, std::string(c.reason) +
                         "usage: demo --in DIR [--quiet] [NAME]\n"
                         "Try 'demo --help' for more information.\n");
  }
}

TEST(CommandLine, OptionsAndOperandsAsGiven) {
  // An operand may stand before the options, and a value may follow "=" or come as the next
  // argument.
  Outcome o = Parse({"name", "--in=first", "--quiet", "--in", "second"});
  EXPECT_EQ(o.finished, std::nullopt) << o.err;
  EXPECT_EQ(o.in, "second");                                        // the last one counts
  EXPECT_EQ(o.ins, (std::vector<std::string>{"first", "second"}));  // or every one
  EXPECT_TRUE(o.quiet);
  EXPECT_EQ(o.operands, std::vector<std::string>{"name"});
  o = Parse({"--", "--help"});  // after "--", an operand like any other
  EXPECT_EQ(o.finished, std::nullopt) << o.err;
  EXPECT_EQ(o.operands, std::vector<std::string>{"--help"});
  EXPECT_EQ(o.in, std::nullopt);
  EXPECT_FALSE(o.quiet);
  o = Parse({"--qu", "-"});  // a unique abbreviation; "-" is an operand
  EXPECT_EQ(o.finished, std::nullopt) << o.err;
  EXPECT_TRUE(o.quiet);
  EXPECT_EQ(o.operands, std::vector<std::string>{"-"});
}

TEST(CommandLine, TooFewOperandsAndTheProgramsOwnChecks) {
  plat::CliProgram two = kProgram;
  // Exactly two operands are now required, so the single "one" below is too few.
  two.minOperands = two.maxOperands = 2;
  std::string a0 = "two", a1 = "one";
  // Here argv[0] is "two", yet the message begins with "demo": the name comes from the CliProgram,
  // not from the path the program was started by.
  char* argv[] = {a0.data(), a1.data(), nullptr};
  testing::internal::CaptureStderr();
  const plat::CommandLine cli(two, 2, argv);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(cli.Finished(), plat::kExitUsage);
  EXPECT_EQ(err.rfind("demo: missing operand\n", 0), 0u) << err;

  testing::internal::CaptureStderr();
  // For checks the parser cannot make itself: UsageError prints the given reason in the same short
  // form and returns the usage status, which a program can pass on as its exit status.
  EXPECT_EQ(cli.UsageError("--in takes a folder"), plat::kExitUsage);
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "demo: --in takes a folder\nusage: demo --in DIR [--quiet] [NAME]\n"
            "Try 'demo --help' for more information.\n");
}

}  // namespace

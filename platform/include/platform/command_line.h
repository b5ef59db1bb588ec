// The command line of every installed program, in one convention:
//
//   --help      the usage, the options and the exit statuses on standard
//               output; exit status 0
//   --version   "<program> (Tallystrand) <version>" on standard output;
//               exit status 0
//   an unknown option, an option without its argument, or a wrong number
//   of operands: the reason and a short usage on standard error; exit
//   status 2 (kExitUsage)
//
// Options are GNU long options (getopt_long): "--name VALUE" or
// "--name=VALUE", a unique abbreviation of the name, and "--" ending them.
// A program whose work fails exits with kExitFailure, unless its own exit
// statuses say otherwise (then its help names them).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct CliOption {
  std::string_view name = {};      // the long name, without "--"
  std::string_view argument = {};  // the argument's name in the help ("DIR"); empty for a switch
  std::string_view help = {};      // one line for --help
};

struct CliProgram {
  std::string_view name = {};                   // "hotsync"
  std::vector<std::string_view> synopsis = {};  // each way to call it, after the name
  std::string_view summary = {};                // what it does, for --help (may hold line breaks)
  std::vector<CliOption> options = {};          // besides --help and --version
  std::size_t minOperands = 0;
  std::size_t maxOperands = 0;
  // The exit statuses for --help; empty for the usual 0 / 1 / 2.
  std::string_view exitStatus = {};
};

class CommandLine {
 public:
  // Parses `argv`. When it asks for help or the version, or is wrong,
  // prints what the convention says and sets Finished().
  CommandLine(CliProgram program, int argc, char** argv);

  // The status the program ends with now (help, version or a usage error),
  // or nullopt when it goes on to its work.
  std::optional<int> Finished() const { return finished_; }

  bool Has(std::string_view option) const;
  // The argument of the option's last use.
  std::optional<std::string> Value(std::string_view option) const;
  // The arguments of every use, in order (an option given again for more).
  std::vector<std::string> Values(std::string_view option) const;
  // The operands, as given (host texts, UTF-8).
  const std::vector<std::string>& Operands() const { return operands_; }

  // A usage error the program finds itself (a bad value, options that do
  // not go together): "<program>: <reason>" and the short usage on standard
  // error. Returns kExitUsage.
  int UsageError(std::string_view reason) const;

  // The --help text.
  std::string HelpText() const;

 private:
  void Parse(int argc, char** argv);

  CliProgram program_;
  std::vector<std::pair<std::string, std::optional<std::string>>> given_;
  std::vector<std::string> operands_;
  std::optional<int> finished_;
};

// "<program> (Tallystrand) <version>".
std::string VersionLine(std::string_view program);

}  // namespace plat

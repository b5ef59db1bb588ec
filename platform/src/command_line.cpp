/*
 * Turns argv into recorded options, operands and, when the run should end early, an exit code. The
 * constructor parses at once: getopt_long reads a table built from the program description, and
 * each hit lands in given_, which the query methods search later. Help, version and the first
 * usage error store their code in finished_ and stop parsing; nothing here ends the process
 * itself. The usage and help texts come from that same description.
 */
#include "platform/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cstdio>

#include "tallystrand/version.h"

namespace plat {
namespace {

// Ids start above every character value, so a long option cannot be mistaken for 'h', ':' or '?'.
// Option i of the program gets 1002 + i, so the third one is 1004.
constexpr int kHelpId = 1000, kVersionId = 1001, kFirstOptionId = 1002;

// Later forms are indented by seven blanks, the width of "usage: ". An empty form prints the bare
// program name, as does an empty list.
std::string Synopsis(const CliProgram& p) {
  std::string out;
  bool first = true;
  for (std::string_view form : p.synopsis) {
    out += first ? "usage: " : "       ";
    out += std::string(p.name) + (form.empty() ? "" : " ") + std::string(form) + "\n";
    first = false;
  }
  if (first) out = "usage: " + std::string(p.name) + "\n";
  return out;
}

void Print(std::FILE* to, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), to);
  std::fflush(to);
}

}  // namespace

std::string VersionLine(std::string_view program) {
  return std::string(program) + " (Tallystrand) " + std::string(tallystrand::kVersion);
}

CommandLine::CommandLine(CliProgram program, int argc, char** argv) : program_(std::move(program)) {
  Parse(argc, argv);
}

void CommandLine::Parse(int argc, char** argv) {
  std::vector<std::string> names;  // stable storage for getopt's option names
  // The table keeps c_str() pointers into these strings. Without the reserve, growth could move
  // short strings and leave the pointers dangling.
  names.reserve(program_.options.size());
  std::vector<option> table;
  for (std::size_t i = 0; i < program_.options.size(); ++i) {
    const CliOption& o = program_.options[i];
    names.emplace_back(o.name);
    table.push_back({names.back().c_str(), o.argument.empty() ? no_argument : required_argument, nullptr,
                     kFirstOptionId + static_cast<int>(i)});
  }
  table.push_back({"help", no_argument, nullptr, kHelpId});
  table.push_back({"version", no_argument, nullptr, kVersionId});
  table.push_back({nullptr, 0, nullptr, 0});

  // Maps an id back to its option name; a plain character such as 'x' gives an empty name, which
  // tells the error branches it was no known long option.
  auto longName = [&](int id) -> std::string {
    if (id == kHelpId) return "help";
    if (id == kVersionId) return "version";
    if (id >= kFirstOptionId && id < kFirstOptionId + static_cast<int>(names.size()))
      return names[static_cast<std::size_t>(id - kFirstOptionId)];
    return {};
  };

  // Silences getopt's own messages; the leading ':' in the option string makes a missing argument
  // return ':' instead of '?'.
  opterr = 0;
  optind = 0;  // a full restart, so a process may parse more than once
  for (;;) {
    const int c = getopt_long(argc, argv, ":h", table.data(), nullptr);
    if (c == -1) break;
    if (c == kHelpId || c == 'h') {
      Print(stdout, HelpText());
      finished_ = kExitOk;
      return;
    }
    if (c == kVersionId) {
      Print(stdout, VersionLine(program_.name) + "\n");
      finished_ = kExitOk;
      return;
    }
    if (c == ':') {
      const std::string name = longName(optopt);
      finished_ = UsageError("option '" + (name.empty() ? std::string("-") + char(optopt) : "--" + name) +
                             "' needs an argument");
      return;
    }
    if (c == '?') {
      // For '?', optopt holds the id of a known long option given an unwanted value ("--help=x"),
      // the character of an unknown short option, or 0 for an unknown or ambiguous long one. Only
      // the last case needs the argv word, which optind has already passed.
      const std::string name = longName(optopt);
      const char* given = optind > 0 && optind <= argc ? argv[optind - 1] : "";
      if (!name.empty())
        finished_ = UsageError("option '--" + name + "' takes no argument");
      else if (optopt != 0)
        finished_ = UsageError(std::string("unknown option '-") + char(optopt) + "'");
      else
        finished_ = UsageError("unknown or ambiguous option '" + std::string(given) + "'");
      return;
    }
    // Only program options get this far, so the id gives the index. The declared name is stored,
    // even when the user typed a unique abbreviation.
    const CliOption& o = program_.options[static_cast<std::size_t>(c - kFirstOptionId)];
    given_.emplace_back(std::string(o.name), optarg != nullptr ? std::optional<std::string>(optarg) : std::nullopt);
  }
  for (int i = optind; i < argc; ++i) operands_.emplace_back(argv[i]);
  // With a maximum of 1, the operands "a b c" report 'b', the first one too many.
  if (operands_.size() < program_.minOperands)
    finished_ = UsageError("missing operand");
  else if (operands_.size() > program_.maxOperands)
    finished_ = UsageError("extra operand '" + operands_[program_.maxOperands] + "'");
}

bool CommandLine::Has(std::string_view option) const {
  for (const auto& [name, value] : given_)
    if (name == option) return true;
  return false;
}

// The last occurrence wins. An option without an argument also gives nullopt here, so use Has to
// learn whether it was given.
std::optional<std::string> CommandLine::Value(std::string_view option) const {
  std::optional<std::string> last;
  for (const auto& [name, value] : given_)
    if (name == option) last = value;
  return last;
}

std::vector<std::string> CommandLine::Values(std::string_view option) const {
  std::vector<std::string> all;
  for (const auto& [name, value] : given_)
    if (name == option && value) all.push_back(*value);
  return all;
}

// Only prints and returns the code; the caller must act on it.
int CommandLine::UsageError(std::string_view reason) const {
  Print(stderr, std::string(program_.name) + ": " + std::string(reason) + "\n" + Synopsis(program_) + "Try '" +
                    std::string(program_.name) + " --help' for more information.\n");
  return kExitUsage;
}

std::string CommandLine::HelpText() const {
  std::string out = Synopsis(program_);
  if (!program_.summary.empty()) out += "\n" + std::string(program_.summary) + "\n";
  // Long names line up under the one that has a short form, as in GNU help.
  std::vector<std::pair<std::string, std::string_view>> rows;
  for (const CliOption& o : program_.options)
    rows.emplace_back("    --" + std::string(o.name) + (o.argument.empty() ? "" : " " + std::string(o.argument)),
                      o.help);
  rows.emplace_back("-h, --help", "print this help and exit");
  rows.emplace_back("    --version", "print the version and exit");
  std::size_t width = 0;
  // The widest left column sets the padding: with only the two built-in rows the width is 13, so
  // "-h, --help" (10) is followed by 5 blanks.
  for (const auto& row : rows) width = std::max(width, row.first.size());
  out += "\nOptions:\n";
  for (const auto& [left, help] : rows)
    out += "  " + left + std::string(width - left.size() + 2, ' ') + std::string(help) + "\n";
  out += "\nExit status:\n";
  const std::string_view status =
      program_.exitStatus.empty()
          ? std::string_view("0 when the work is done, 1 when it failed, 2 for a wrong command line.")
          : program_.exitStatus;
  // Indents each status line by two; a line break at the very end adds no blank line.
  for (std::size_t start = 0; start < status.size();) {
    const std::size_t end = std::min(status.find('\n', start), status.size());
    out += "  " + std::string(status.substr(start, end - start)) + "\n";
    start = end + 1;
  }
  return out;
}

}  // namespace plat

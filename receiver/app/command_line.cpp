#include "receiver/app/command_line.h"

#include <cctype>
#include <string_view>

namespace rcvr {
namespace {

// "--name VALUE" or "--name=VALUE"; false when `arg` is not that option.
bool TakeOption(std::string_view name, const std::vector<std::string>& args, std::size_t& i,
                std::string& value, std::string& error) {
  const std::string& arg = args[i];
  if (arg == name) {
    if (i + 1 >= args.size()) {
      error = std::string(name) + " needs a value";
      return true;
    }
    value = args[++i];
    return true;
  }
  if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=') {
    value = arg.substr(name.size() + 1);
    return true;
  }
  return false;
}

bool EndsWithTxt(const std::string& name) {
  if (name.size() <= 4) return false;
  std::string end = name.substr(name.size() - 4);
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".txt";
}

}  // namespace

ReceiverCommand ParseReceiverCommandLine(const std::vector<std::string>& args) {
  ReceiverCommand command;
  bool scriptGiven = false;
  for (std::size_t i = 0; i < args.size() && command.error.empty(); ++i) {
    std::string value;
    if (TakeOption("--report", args, i, value, command.error)) {
      command.runReport = true;
      command.report = value;
    } else if (TakeOption("--script", args, i, value, command.error)) {
      scriptGiven = true;
      command.script = value;
    } else {
      command.error = "unknown argument: " + args[i];
    }
  }
  if (!command.error.empty()) return command;
  if (EndsWithTxt(command.report)) command.report.resize(command.report.size() - 4);
  if (command.runReport && command.report.empty())
    command.error = "--report needs the title of a report file";
  else if (scriptGiven && !command.runReport)
    command.error = "--script goes with --report";
  else if (scriptGiven && command.script.empty())
    command.error = "--script needs a script name";
  return command;
}

}  // namespace rcvr

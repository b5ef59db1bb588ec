// tallystrand-receiver: starts the receiver installed in the prefix
// (TALLYSTRAND_PREFIX, default $HOME/.tallystrand) from its installation
// folder, as the prefix's own launcher does; the desktop entry of an
// installed Tallystrand runs it.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "setup/install.h"
#include "transfer/shared_settings.h"
#include "transfer/string_table.h"

namespace {

const plat::CliProgram kProgram{
    .name = "tallystrand-receiver",
    .synopsis = {"", "--report TITLE [--script NAME]"},
    .summary =
        "Starts Tallystrand Receiver installed in the prefix named by TALLYSTRAND_PREFIX\n"
        "(default ~/.tallystrand), in its installation folder. The receiver imports\n"
        "what the last HotSync left and shows its window; it needs a display\n"
        "(xvfb-run -a gives a virtual one). tallystrand-setup makes the prefix.\n"
        "With --report it imports nothing and runs a report script on a report file\n"
        "already in Expense Reports, as after a HotSync.",
    .options = {{"report", "TITLE", "run a script on the report file TITLE (.txt may be left out)"},
                {"script", "NAME", "the script to run (default: the one selected in the Scripts menu)"}},
    .exitStatus =
        "the receiver's own; 1 when the prefix holds no receiver or it cannot be\n"
        "started, 2 for a wrong command line.",
};

}  // namespace

int main(int argc, char** argv) {
  const plat::CommandLine cli(kProgram, argc, argv);
  if (auto status = cli.Finished()) return *status;
  const ts::StringTable texts;
  std::string folder = setup::InstallFolder();
  const std::string receiver = folder + ts::ReceiverProgramFileName(texts);
  if (!plat::FileExists(receiver)) {
    const std::string what =
        "The prefix " + plat::Utf8ToCp1252(plat::PrefixHostPath()) + " holds no installation of Tallystrand Receiver.";
    const std::string todo = "Make one with tallystrand-setup (TALLYSTRAND_PREFIX names the prefix).";
    std::fprintf(stderr, "tallystrand-receiver: %s %s\n", plat::Cp1252ToUtf8(what).c_str(), todo.c_str());
    // Started from the desktop's menu, a box is all the user sees.
    if (!plat::IsUnattended())
      plat::ShowMessageBox(nullptr, what + "\n\n" + todo, "Tallystrand Receiver", plat::MbIcon::Error);
    return plat::kExitFailure;
  }
  // Positions of the receiver's windows are honoured on X.
  if (!plat::GetEnv("GDK_BACKEND")) plat::SetEnv("GDK_BACKEND", std::string("x11"));
  if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  // The receiver's own options, passed on for it to check.
  std::vector<std::string> args;
  for (const char* option : {"report", "script"})
    if (auto value = cli.Value(option)) args.insert(args.end(), {std::string("--") + option, *value});
  const std::string reason = plat::ReplaceProcess(receiver, folder, args);
  std::fprintf(stderr, "tallystrand-receiver: cannot start %s\n", reason.c_str());
  return plat::kExitFailure;
}

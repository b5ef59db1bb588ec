// tallystrand-setup: installs a built Tallystrand into the prefix named by
// TALLYSTRAND_PREFIX (default $HOME/.tallystrand), or upgrades it in place.
//
//   tallystrand-setup [--menu-entry] [STAGING_FOLDER]
//   tallystrand-setup --exit-receiver 0|1
//
// STAGING_FOLDER defaults to the files installed with the program (cmake
// --install or the package: the data and module folders at their places
// relative to the program's folder), or to the staging tree of the build the
// program belongs to. --menu-entry also puts the desktop entry into the desktop's
// application menu ($XDG_DATA_HOME/applications, ~/.local/share/applications).
// --exit-receiver only sets the shared "ExitReceiver" value, as the conduit's
// configuration dialog would, and prints the value it had.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/command_line.h"
#include "platform/encoding.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "setup/host_copy.h"
#include "setup/install.h"
#include "setup/launcher.h"
#include "transfer/shared_settings.h"

namespace {

// Parses the command line and then takes one of two paths: setting a single shared value and
// printing the one it replaced, or installing a source tree into the prefix. The install path
// settles on the tree first, hands it to setup::Install, and may then add the desktop menu entry.
// Both of those steps report into one InstallLog, so the menu step has to run before the log is
// printed and before its Ok() decides the exit status.
const plat::CliProgram kProgram{
    .name = "tallystrand-setup",
    .synopsis = {"[--menu-entry] [STAGING_FOLDER]", "--exit-receiver 0|1"},
    .summary =
        "Installs Tallystrand into the prefix named by TALLYSTRAND_PREFIX (default\n"
        "~/.tallystrand), or upgrades it in place, keeping the options files, the\n"
        "receiver's profile, the registry values and the expense reports.\n"
        "STAGING_FOLDER defaults to the files installed with this program (the data\n"
        "folder " TS_DATA_FROM_BIN " and the module folder " TS_MODULES_FROM_BIN
        ",\n"
        "beside its own folder), or to the staging tree of the build it belongs to.",
    .options = {{"menu-entry", "", "also add the receiver to the desktop's application menu"},
                {"exit-receiver", "0|1",
                 "only set whether the receiver closes after each import; prints the old value"}},
    .maxOperands = 1,
};

// Both checks come before the first write, so a wrong command line leaves the value as it was. The
// old value is printed so that a caller can restore it: with 0 stored, "--exit-receiver 1" prints
// 0, and passing that 0 back later undoes the change.
int SetExitReceiver(const plat::CommandLine& cli, const std::string& text) {
  if (text != "0" && text != "1") return cli.UsageError("--exit-receiver takes 0 or 1");
  if (cli.Has("menu-entry") || !cli.Operands().empty()) return cli.UsageError("--exit-receiver goes with nothing else");
  const auto before = ts::ReadSharedValue(ts::ExitReceiverValue);
  const std::uint32_t value = text == "1" ? 1 : 0;
  ts::WriteSharedValue(ts::ExitReceiverValue, value);
  // The result of the write call is not used; reading the value back is what detects a failed
  // write.
  if (ts::ReadSharedValue(ts::ExitReceiverValue) != value) {
    std::fprintf(stderr, "tallystrand-setup: cannot write \"ExitReceiver\"\n");
    return plat::kExitFailure;
  }
  std::printf("%s\n", before ? std::to_string(*before).c_str() : "missing");
  return plat::kExitOk;
}

// A variable that is set but empty counts as unset, so an empty XDG_DATA_HOME falls through to
// HOME. With HOME=/home/u the result is /home/u/.local/share/applications; with neither variable
// there is no folder.
std::optional<std::string> MenuFolder() {
  if (auto data = plat::GetEnv("XDG_DATA_HOME"); data && !data->empty())
    return plat::Cp1252ToUtf8(*data) + "/applications";
  if (auto home = plat::GetEnv("HOME"); home && !home->empty())
    return plat::Cp1252ToUtf8(*home) + "/.local/share/applications";
  return std::nullopt;
}

// Failures go into log.problems, which is why main can drop the return value and still end with a
// failure status.
bool AddMenuEntry(setup::InstallLog& log) {
  const std::string prefix = plat::PrefixHostPath();
  const auto folder = MenuFolder();
  if (!folder) {
    log.problems.push_back("no HOME for the application menu");
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(*folder, ec);
  // Trailing slashes are cut for the entry's Path value, "/p/Tallystrand/" becoming
  // "/p/Tallystrand"; the size test keeps a bare "/" from turning into an empty string.
  std::string installHost = plat::HostPath(setup::InstallFolder());
  while (installHost.size() > 1 && installHost.back() == '/') installHost.pop_back();
  const std::string target = *folder + "/" + std::string(setup::kDesktopEntryFile);
  const std::string command = prefix + "/" + std::string(setup::kLauncherCommand);
  // Both strings end up in the entry, the command as Exec and the folder as Path, so each must be
  // representable. Testing before the write means no entry is created for a path it would
  // misstate.
  if (!setup::DesktopEntryCanHold(command) || !setup::DesktopEntryCanHold(installHost)) {
    log.problems.push_back(std::string(setup::kUnholdableDesktopPath) + command);
    return false;
  }
  std::string error;
  if (!setup::WriteHostFileAtomically(target, setup::DesktopEntry(command, installHost), false, error)) {
    log.problems.push_back(error);
    return false;
  }
  log.done.push_back("added Tallystrand Receiver to the application menu: " + target);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const plat::CommandLine cli(kProgram, argc, argv);
  if (auto status = cli.Finished()) return *status;
  // Handled before the search for a source tree, so setting the value works where there is nothing
  // to install.
  if (auto value = cli.Value("exit-receiver")) return SetExitReceiver(cli, *value);
  const bool menuEntry = cli.Has("menu-entry");
  std::optional<setup::StagingTree> stage;
  // A named folder serves as both the data and the module half of the tree.
  if (!cli.Operands().empty()) stage = setup::StagingTree{cli.Operands()[0], cli.Operands()[0]};
  if (!stage) {
    const std::string programFolder = plat::HostPath(plat::ExecutableFolder());
    // The staging tree of a build is tried before the installed locations, so a program run from
    // its build folder installs that build.
    if (auto built = setup::FindStagingFolder(programFolder))
      stage = setup::StagingTree{*built, *built};
    else
      stage = setup::FindInstalledFiles(programFolder, TS_DATA_FROM_BIN, TS_MODULES_FROM_BIN);
    if (!stage) {
      std::fprintf(stderr,
                   "tallystrand-setup: no staging folder next to %s and no installed files at "
                   "%s/" TS_MODULES_FROM_BIN "; name the staging folder\n",
                   programFolder.c_str(), programFolder.c_str());
      return plat::kExitFailure;
    }
  }

  if (stage->data == stage->modules)
    std::printf("Installing from %s into the prefix %s\n", stage->data.c_str(), plat::PrefixHostPath().c_str());
  else
    std::printf("Installing from %s and %s into the prefix %s\n", stage->modules.c_str(), stage->data.c_str(),
                plat::PrefixHostPath().c_str());
  setup::InstallLog log = setup::Install(*stage);
  // The entry runs the prefix's launcher, so it is added only when the installation itself
  // succeeded.
  if (menuEntry && log.Ok()) AddMenuEntry(log);
  // The log is printed before the failure exit, so after a partial installation the user sees what
  // was put in place as well as what went wrong.
  for (const auto& line : log.done) std::printf("  %s\n", line.c_str());
  for (const auto& line : log.warnings) std::fprintf(stderr, "tallystrand-setup: warning: %s\n", line.c_str());
  for (const auto& line : log.problems) std::fprintf(stderr, "tallystrand-setup: %s\n", line.c_str());
  if (!log.Ok()) return plat::kExitFailure;
  std::printf("Tallystrand is installed in %s\n", plat::HostPath(setup::InstallFolder()).c_str());
  std::printf("Start the receiver with %s/%s\n", plat::PrefixHostPath().c_str(),
              std::string(setup::kLauncherCommand).c_str());
  return plat::kExitOk;
}

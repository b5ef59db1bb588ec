// tallystrand-setup: installs a built Tallystrand into the prefix named by
// TALLYSTRAND_PREFIX (default $HOME/.tallystrand), or upgrades it in place.
//
//   tallystrand-setup [--menu-entry] [STAGING_FOLDER]
//   tallystrand-setup --exit-receiver 0|1
//
// STAGING_FOLDER defaults to the staging tree of the build the program
// belongs to. --menu-entry also puts the desktop entry into the desktop's
// application menu ($XDG_DATA_HOME/applications, ~/.local/share/applications).
// --exit-receiver only sets the shared "ExitReceiver" value, as the conduit's
// configuration dialog would, and prints the value it had.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/encoding.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "setup/host_copy.h"
#include "setup/install.h"
#include "setup/launcher.h"
#include "transfer/shared_settings.h"

namespace {

// Returns the exit status 2, so a caller can print the usage and leave in one statement.
int Usage() {
  std::fprintf(stderr,
               "usage: tallystrand-setup [--menu-entry] [STAGING_FOLDER]\n"
               "       tallystrand-setup --exit-receiver 0|1\n");
  return 2;
}

// Accepts exactly "0" or "1"; text such as "01" or "yes" gives the usage and changes nothing.
int SetExitReceiver(const char* text) {
  if (std::strcmp(text, "0") != 0 && std::strcmp(text, "1") != 0)
    return Usage();
  // Read before the write, because the old value is what gets printed. A caller can use it to put
  // the setting back after a run.
  const auto before = ts::ReadSharedValue(ts::ExitReceiverValue);
  const std::uint32_t value = text[0] == '1' ? 1 : 0;
  ts::WriteSharedValue(ts::ExitReceiverValue, value);
  // Reading back is how a failed write is noticed; a missing value also differs from `value`.
  if (ts::ReadSharedValue(ts::ExitReceiverValue) != value) {
    std::fprintf(stderr, "tallystrand-setup: cannot write \"ExitReceiver\"\n");
    return 1;
  }
  // The temporary string behind c_str() lives until printf returns. A value that was absent prints
  // as "missing", which differs from a stored 0.
  std::printf("%s\n", before ? std::to_string(*before).c_str() : "missing");
  return 0;
}

// XDG_DATA_HOME goes before HOME, and an empty variable counts as unset. With HOME alone set to
// `/home/u` the result is `/home/u/.local/share/applications`.
std::optional<std::string> MenuFolder() {
  if (auto data = plat::GetEnv("XDG_DATA_HOME"); data && !data->empty())
    return plat::Cp1252ToUtf8(*data) + "/applications";
  if (auto home = plat::GetEnv("HOME"); home && !home->empty())
    return plat::Cp1252ToUtf8(*home) + "/.local/share/applications";
  return std::nullopt;
}

// Writes a second copy of the desktop entry, this one into the menu folder. It relies on the
// launcher that Install has written, and its failures join the same log.
bool AddMenuEntry(setup::InstallLog& log) {
  const std::string prefix = plat::PrefixHostPath();
  const auto folder = MenuFolder();
  if (!folder) {
    log.problems.push_back("no HOME for the application menu");
    return false;
  }
  std::error_code ec;
  // The result is not checked here: if the folder is still missing, writing the entry below fails
  // and reports the reason.
  std::filesystem::create_directories(*folder, ec);
  std::string installHost = plat::HostPath(setup::InstallFolder());
  // Removes trailing slashes for the entry's Path line but leaves a lone `/` standing.
  while (installHost.size() > 1 && installHost.back() == '/')
    installHost.pop_back();
  const std::string target = *folder + "/" + std::string(setup::kDesktopEntryFile);
  const std::string command = prefix + "/" + std::string(setup::kLauncherCommand);
  // Both paths go into the entry, so both are checked before the file is touched.
  if (!setup::DesktopEntryCanHold(command) || !setup::DesktopEntryCanHold(installHost)) {
    log.problems.push_back(std::string(setup::kUnholdableDesktopPath) + command);
    return false;
  }
  std::string error;
  if (!setup::WriteHostFileAtomically(
          target,
          setup::DesktopEntry(command, installHost),
          false, error)) {
    log.problems.push_back(error);
    return false;
  }
  log.done.push_back("added Tallystrand Receiver to the application menu: " + target);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool menuEntry = false;
  std::optional<std::string> stage;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The value must follow directly and nothing else may be given: program name, option and value
    // make an argc of 3.
    if (arg == "--exit-receiver") {
      if (argc != 3)
        return Usage();
      return SetExitReceiver(argv[2]);
    }
    // A second folder, an unknown option and a help request all lead to the usage and status 2. An
    // empty argument is taken as the folder.
    if (arg == "--menu-entry")
      menuEntry = true;
    else if (arg == "--help" || arg == "-h" || (!arg.empty() && arg[0] == '-') || stage)
      return Usage();
    else
      stage = arg;
  }
  // The search runs only when no folder was named; finding none is a usage error with status 2,
  // not a failed installation.
  if (!stage) {
    const std::string programFolder = plat::HostPath(plat::ExecutableFolder());
    stage = setup::FindStagingFolder(programFolder);
    if (!stage) {
      std::fprintf(stderr, "tallystrand-setup: no staging folder next to %s; name one\n",
                   programFolder.c_str());
      return 2;
    }
  }

  std::printf("Installing from %s into the prefix %s\n", stage->c_str(), plat::PrefixHostPath().c_str());
  setup::InstallLog log = setup::Install(*stage);
  // The menu entry is tried only after an installation without failure. It comes before the log is
  // printed, so its own result is listed too.
  if (menuEntry && log.Ok())
    AddMenuEntry(log);
  // Finished steps go to standard output, warnings and problems to standard error, so each can be
  // redirected alone.
  for (const auto& line : log.done)
    std::printf("  %s\n", line.c_str());
  for (const auto& line : log.warnings)
    std::fprintf(stderr, "tallystrand-setup: warning: %s\n", line.c_str());
  for (const auto& line : log.problems)
    std::fprintf(stderr, "tallystrand-setup: %s\n", line.c_str());
  // Asked again because AddMenuEntry may have added a problem since the check above.
  if (!log.Ok())
    return 1;
  std::printf("Tallystrand is installed in %s\n", plat::HostPath(setup::InstallFolder()).c_str());
  std::printf("Start the receiver with %s/%s\n", plat::PrefixHostPath().c_str(),
              std::string(setup::kLauncherCommand).c_str());
  return 0;
}

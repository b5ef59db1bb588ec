// The installation of Tallystrand into the prefix (TALLYSTRAND_PREFIX), laid
// out as the product's installer lays it out on a PC:
//
//   C:\Program Files\Tallystrand\            the installation folder
//     Tallystrand Receiver.exe               the receiver
//     libTallyCond.so, TallyCond.html        the conduit plug-in and its help
//     Scripts\<name>.exe, .xlt, .dat         each report script, its template
//                                            and its options file
//     Expense Reports\                       the receiver's report files
//   HKLM ...\App Paths\Tallystrand Receiver.exe   "Path" = the folder
//   HKLM SOFTWARE\HotSync Manager\Conduits\Tallystrand   "Library"
//   HKCU SOFTWARE\Brightfold\Tallystrand      "LaunchReceiver" 1 and
//                                            "ExitReceiver" 0 when missing
//   HKCU Control Panel\International          the host locale's date, time
//                                            and number formats, each only
//                                            when missing (none for C/POSIX)
//   <Windows folder>\Tallystrand Receiver.INI "Script name" Monthly when the
//                                            profile names no script
//   <prefix>/tallystrand-receiver, <prefix>/tallystrand-receiver.desktop
//                                            the launcher
//
// Running it again upgrades in place: programs, templates, the plug-in and
// the launcher are replaced; options files, the profile, registry values
// the user may have changed and everything in "Expense Reports" are kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

inline constexpr std::string_view kConduitName = "Tallystrand";
inline constexpr std::string_view kConduitKey = "SOFTWARE\\HotSync Manager\\Conduits\\Tallystrand";
inline constexpr std::string_view kConduitLibraryValue = "Library";
inline constexpr std::string_view kConduitCreatorValue = "Creator";
inline constexpr std::string_view kConduitLibraryFile = "libTallyCond.so";
inline constexpr std::string_view kConduitHelpFile = "TallyCond.html";
// Modules the programs and the plug-in load beside themselves when they first
// show a window: the toolkit behind the message boxes, the conduit's dialog.
inline constexpr std::string_view kOnDemandModuleFiles[] = {"libts_toolkit.so", "libTallyCondDialog.so"};
inline constexpr std::string_view kDefaultScript = "Monthly";

// What one run did, in order, and what went wrong. A run with problems has
// still done every step it could.
struct InstallLog {
  std::vector<std::string> done;      // UTF-8, for the console
  std::vector<std::string> problems;  // UTF-8
  std::vector<std::string> warnings;  // UTF-8, not failures
  bool Ok() const { return problems.empty(); }
};

// Where the files to install come from (host paths): the programs and
// plug-ins from `modules`, the templates, options files and help from
// `data`. A build's staging tree is both.
struct StagingTree {
  std::string data;
  std::string modules;
};

// The staging tree of a build (host path) for a program in `programFolder`
// (host path): "<folder>/stage" or "<folder>/../stage", the first that holds
// the receiver's program.
std::optional<std::string> FindStagingFolder(const std::string& programFolder);

// The files installed with the programs (cmake --install, the package) for
// a program in `programFolder`: the data folder and the module folder at
// their places relative to the program folder, when the module folder holds
// the receiver's program.
std::optional<StagingTree> FindInstalledFiles(const std::string& programFolder, std::string_view dataFromBin,
                                              std::string_view modulesFromBin);

// The installation folder, "C:\Program Files\Tallystrand\" on the drive of
// the Windows folder (platform text, with its trailing backslash).
std::string InstallFolder();

// Installs (or upgrades) from the staging tree `stageHost` (host path), or
// from installed files, into the current prefix.
InstallLog Install(const std::string& stageHost);
InstallLog Install(const StagingTree& stage);

}  // namespace setup

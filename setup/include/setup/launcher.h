// The launcher: a command that starts the receiver with its installation
// folder as working folder and the prefix it was installed into, as a person
// starting it from its folder does, and a desktop entry that runs it.
#pragma once

#include <string>
#include <string_view>

namespace setup {

inline constexpr std::string_view kLauncherCommand = "tallystrand-receiver";
inline constexpr std::string_view kDesktopEntryFile = "tallystrand-receiver.desktop";

// The command script's text for a receiver at `receiverHost` started in
// `folderHost`, within the prefix `prefixHost` (host paths).
std::string LauncherScript(const std::string& prefixHost, const std::string& folderHost,
                           const std::string& receiverHost);

// A desktop entry (freedesktop.org format) that runs `commandHost`. Line
// feeds, tabs and carriage returns in the paths are escaped; other control
// characters cannot be held at all (DesktopEntryCanHold), so no entry may be
// written for such a path.
std::string DesktopEntry(const std::string& commandHost, const std::string& folderHost);
bool DesktopEntryCanHold(std::string_view text);
inline constexpr std::string_view kUnholdableDesktopPath =
    "no desktop entry written: a desktop entry cannot hold the control characters in the path ";

// Quoting for a POSIX shell and for a desktop entry's Exec key.
std::string ShellQuote(std::string_view text);
std::string DesktopExecQuote(std::string_view text);

}  // namespace setup

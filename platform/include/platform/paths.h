// The prefix: one host folder stands for the whole PC.
//
//   <prefix>            TALLYSTRAND_PREFIX, default $HOME/.tallystrand
//   <prefix>/drive_c/   drive C: (drive_d for D:, and so on)
//   <prefix>/user.reg   HKEY_CURRENT_USER, <prefix>/system.reg HKEY_LOCAL_MACHINE
//   <prefix>/messages.log  unattended message boxes and activity
//
// System code keeps platform path texts ("C:\WINDOWS\TEMP"); this is the only
// place where separators are converted. The prefix is read from the
// environment on every call, so a test may switch it.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// Host (UTF-8) path of the prefix, no trailing slash; the folder and its
// drive_c are created when missing.
std::string PrefixHostPath();

// Platform text (Windows-1252) to host path (UTF-8):
//   "X:\a\b"  -> "<prefix>/drive_x/a/b"
//   "\a\b"    -> the drive of the current folder (drive C when the current
//                folder is outside the prefix)
//   "a\b"     -> "a/b", relative to the host's current folder
// A text that already is a host path ("/tmp/x") only gets its backslashes
// turned into slashes.
std::string HostPath(std::string_view platformPath);

// Host path (UTF-8) to platform text (Windows-1252): a path inside
// <prefix>/drive_x becomes "X:\..." with backslashes ("<prefix>/drive_c"
// itself is "C:\"); any other host path keeps its slashes.
std::string PlatformPath(std::string_view hostPath);

// The Windows folder: REG_SZ "SystemRoot" of the key
// HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion, default "C:\WINDOWS", never with a
// trailing backslash.
std::string WindowsFolder();

// "C:" for "C:\WINDOWS"; empty when the text names no drive.
std::string DriveOf(std::string_view platformPath);

}  // namespace plat

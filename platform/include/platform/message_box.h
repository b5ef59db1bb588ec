// Message boxes, help, beeps and the unattended message log.
//
// Interactive: modal wxWidgets dialogs. Unattended (TALLYSTRAND_UNATTENDED=1,
// or a box that must be shown while no display can be opened): nothing is
// shown; each event is appended as one line to <prefix>/messages.log and
// written to standard error, and the call returns at once.
//
// Log line format (UTF-8, one event per line, six fields separated by TAB):
//
//   time<TAB>program<TAB>kind<TAB>caption<TAB>icon<TAB>text
//
//   time     local time "YYYY-MM-DD HH:MM:SS"
//   program  the name given to SetProgramName (default: the executable's
//            file name)
//   kind     "message"  a message box: caption, icon and text as shown
//            "activity" LogActivity: caption and icon empty, text the line
//            "help"     ShowHelp: caption the help file, text the context
//                       number in decimal, icon empty
//            "beep"     SystemBeep: caption, icon and text empty
//            "failure"  LogFailure: text the reason, caption and icon empty
//   icon     "information", "warning" or "error" (message only)
//
// In every field a backslash is written "\\", a line feed "\n", a carriage
// return "\r" and a TAB "\t". Texts are converted from Windows-1252 to UTF-8.
// plat::test::ReadMessageLog (platform/testing) reads the lines back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class MbIcon { Information, Warning, Error };

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Caption of a box "with the system's default caption for errors".
inline constexpr std::string_view kDefaultErrorCaption = "Error";

// One modal box with an OK button. `owner` is a wxWindow* or nullptr.
// Returns IDOK.
int ShowMessageBox(void* owner, std::string_view text, std::string_view caption, MbIcon icon);

// The name in the log's program field.
void SetProgramName(std::string_view name);
std::string ProgramName();

// TALLYSTRAND_UNATTENDED=1, or no display can be opened: boxes are logged
// and dialogs run their clicks from DialogClicks().
bool IsUnattended();
// An X display can be opened (DISPLAY set and the server answering).
bool HasDisplay();

// Free-form activity line: dialog steps, clicks, what a dialog showed.
void LogActivity(std::string_view what);
// One line of the log, read back: the six fields unescaped and converted to
// Windows-1252, so they compare equal to the texts the system passed (a
// line with fewer fields leaves the rest empty).
struct LogLine {
  std::string time, program, kind, caption, icon, text;
};
LogLine ParseLogLine(std::string_view line);

// A program that cannot go on (no display for a window): a "failure" line in
// the log and the reason on standard error, in every mode.
void LogFailure(std::string_view reason);

// Logged; interactive also rings the toolkit's bell.
void SystemBeep();
// Logged; interactive also opens the help file's topic (HelpTopicUrl) with
// the desktop's browser when the file exists on the host.
void ShowHelp(std::string_view helpFile, std::uint32_t context);
// The address of a help context's topic: the help file (an HTML page, given
// as a platform path) as a file URL and the anchor "ctx-" + the context in
// decimal, the id the page gives that topic's heading.
std::string HelpTopicUrl(std::string_view helpFile, std::uint32_t context);

// Control ids from TALLYSTRAND_DIALOG_CLICKS ("1001,1002,1"), in order; the
// last one is the button that closes the dialog. With none (or an unreadable
// list), {IDCANCEL}.
std::vector<int> DialogClicks();

// The framework's own messages, with the application title as caption and
// the warning icon:
//   "Failed to create empty document."
//   "An error occurred while accessing <path>: <reason>."
void ReportFailedToCreateDocument(std::string_view appTitle);
void ReportFileException(std::string_view appTitle, std::string_view path, std::string_view reason);

// Starts wxWidgets once in a process that has no toolkit yet (a plug-in in a
// host without one); kept until the process ends. True when a toolkit runs
// (already or now); false without a display.
bool EnsureToolkit();

}  // namespace plat

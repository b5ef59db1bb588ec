// Texts of the receiver's windows.
#pragma once

#include <string>
#include <string_view>

#include "tallystrand/version.h"

namespace rcvr {

inline constexpr std::string_view kAppTitle = "Tallystrand Receiver Application";
inline constexpr std::string_view kProgramName = "Tallystrand Receiver";
inline constexpr std::string_view kWindowTitle = "Tallystrand Receiver";
// Width in pixels of the whole window, frame included; the main frame sets it as both minimum and
// maximum, together with the height.
inline constexpr int kWindowWidth = 230;
inline constexpr int kWindowHeight = 155;

// Stands in the first status pane at start and is put back there when a script pause ends.
inline constexpr std::string_view kReadyPrompt = "Ready";
inline constexpr std::string_view kExitPrompt = "Quit the application";
inline constexpr std::string_view kAboutPrompt = "Display program information";
// The & makes R the key that picks this entry in the open menu.
inline constexpr std::string_view kRunScriptLabel = "&Run Script on Report...";
inline constexpr std::string_view kNoReportFiles = "There is no report file in Expense Reports yet.";
inline constexpr std::string_view kNoScriptSelected =
    "No report script is selected: pick one in the Scripts menu, or name one with --script.";
// "There is no report file "<title>.txt" in Expense Reports."
std::string NoSuchReportText(std::string_view title);
// "There is no report script "<name>" in the Scripts folder."
std::string NoSuchScriptText(std::string_view name);
inline constexpr std::string_view kChooserCaption = "Run Script on Report";
inline constexpr std::string_view kRunScriptPrompt = "Run a report script on a report in Expense Reports";

inline constexpr std::string_view kAboutCaption = "About Tallystrand Receiver";
// The order matters: AboutBox places entries by index, the first two as short lines beside the
// icon, the last two wrapped below it. Its loop runs to a fixed 4, so the count here has to agree
// with it. TALLYSTRAND_VERSION must be a string literal, since it is joined to the text before it
// at compile time.
inline constexpr std::string_view kAboutLines[] = {
    "Tallystrand Receiver",
    "Version " TALLYSTRAND_VERSION,
    "Use this application to receive expense data sent from Tallystrand on "
    "your Palm Organizer.",
    "Tallystrand Receiver will automatically build your formatted expense "
    "reports on this PC.",
};

// Expects the title without its ending, because ".txt" is added here: "March" is reported as
// "March.txt".
inline std::string NoSuchReportText(std::string_view title) {
  return "There is no report file \"" + std::string(title) + ".txt\" in Expense Reports.";
}
inline std::string NoSuchScriptText(std::string_view name) {
  return "There is no report script \"" + std::string(name) + "\" in the Scripts folder.";
}

}  // namespace rcvr

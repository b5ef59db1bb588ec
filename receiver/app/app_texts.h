// Texts of the receiver's windows.
#pragma once

#include <string_view>

#include "tallystrand/version.h"

namespace rcvr {

inline constexpr std::string_view kAppTitle = "Tallystrand Receiver Application";
inline constexpr std::string_view kProgramName = "Tallystrand Receiver";
inline constexpr std::string_view kWindowTitle = "Tallystrand Receiver";
inline constexpr int kWindowWidth = 230;
inline constexpr int kWindowHeight = 155;

inline constexpr std::string_view kReadyPrompt = "Ready";
inline constexpr std::string_view kExitPrompt = "Quit the application";
inline constexpr std::string_view kAboutPrompt = "Display program information";

inline constexpr std::string_view kAboutCaption = "About Tallystrand Receiver";
inline constexpr std::string_view kAboutLines[] = {
    "Tallystrand Receiver",
    "Version " TALLYSTRAND_VERSION,
    "Use this application to receive expense data sent from Tallystrand on "
    "your Palm Organizer.",
    "Tallystrand Receiver will automatically build your formatted expense "
    "reports on this PC.",
};

}  // namespace rcvr

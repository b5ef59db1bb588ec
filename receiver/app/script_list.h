// The report scripts the receiver can run: the programs "*.exe" in the
// "Scripts" folder below the working folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rcvr {

// Entry 0 of every script list: no script runs (trailing space included).
inline constexpr std::string_view kNoScript = "- NONE - ";
inline constexpr std::string_view kScriptsFolder = "Scripts";
// "- NONE - " and at most 19 scripts.
inline constexpr std::size_t kMaxScriptEntries = 20;

// "- NONE - ", then the file names without their last four characters of the
// "*.exe" entries of "<working folder>\Scripts" in search order, at most 19.
// The working folder is the same afterwards. Throws CAppException
// "Scripts directory not found." or "No valid scripts found".
std::vector<std::string> ListReportScripts();

// Index of the saved script name in the list (exact bytes); when none is
// equal, 1 for the first start (the name is "Not Found") and 0 otherwise.
std::int32_t SelectSavedScript(const std::vector<std::string>& names, std::string_view savedName);

}  // namespace rcvr

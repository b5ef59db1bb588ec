/*
 * Builds the list of script names from the programs on disk and finds the saved name in it.
 * Positions in that list serve as the script indexes, with entry 0 meaning no script.
 */
#include "receiver/app/script_list.h"

#include "platform/files.h"
#include "receiver/app/receiver_settings.h"
#include "receiver/app/working_folder.h"
#include "receiver/core/app_exception.h"

namespace rcvr {

std::vector<std::string> ListReportScripts() {
  static constexpr std::string_view kWhere = "CMainFrame::BuildScriptList(void)";
  WorkingFolderChange change;
  if (!change.Enter(kScriptsFolder)) throw CAppException(kWhere, std::string_view("Scripts directory not found."));

  std::vector<std::string> names{std::string(kNoScript)};
  const std::vector<plat::FoundEntry> found = plat::FindEntries(plat::CurrentFolder(), "*.exe");
  if (found.empty()) throw CAppException(kWhere, std::string_view("No valid scripts found"));
  for (const plat::FoundEntry& entry : found) {
    // The limit counts entry 0 as well, so the loop stops after 19 programs.
    if (names.size() >= kMaxScriptEntries) break;
    const std::string& n = entry.name;
    names.push_back(n.size() > 4 ? n.substr(0, n.size() - 4) : std::string());
  }
  return names;
}

std::int32_t SelectSavedScript(const std::vector<std::string>& names, std::string_view savedName) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == savedName) return static_cast<std::int32_t>(i);
  // Index 1 is valid for a list from ListReportScripts, which throws unless at least one program
  // follows entry 0.
  return savedName == kScriptNameNotFound ? 1 : 0;
}

}  // namespace rcvr

/*
 * Turns what the user names into things on disk: the installation folder, a report file with its
 * title, and the scripts to run. Names are matched as Windows-1252 text while arguments and error
 * texts are UTF-8, so both are converted at the border. ChooseScripts depends on the working
 * folder and FindReport may be given relative paths, so a caller that changes the folder must find
 * its reports first.
 */
#include "receiver/report/report_targets.h"

#include <filesystem>

#include "platform/encoding.h"
#include "platform/registry.h"
#include "receiver/app/receiver_settings.h"
#include "receiver/app/script_list.h"
#include "receiver/core/app_exception.h"
#include "receiver/core/expense_report.h"
#include "transfer/error_report.h"
#include "transfer/shared_settings.h"

namespace rcvr {

namespace fs = std::filesystem;

namespace {

// The limit of three characters keeps the root "C:\" whole, while "C:\Apps\\" becomes "C:\Apps".
std::string WithoutTrailingBackslash(std::string folder) {
  while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  return folder;
}

// Only A to Z change. Other bytes stay as they are, so it works on UTF-8 and Windows-1252 text
// alike, but accented letters must match exactly.
std::string FoldedAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// An error, such as a folder that does not exist, counts as not the same.
bool SameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

}  // namespace

std::string InstalledReceiverFolder() {
  const ts::StringTable& strings = ts::ConduitStringTable();
  if (auto path =
          plat::RegGetString(plat::RegRoot::LocalMachine, ts::ReceiverAppPathsKey(strings), ts::AppPathsFolderValue);
      path && !path->empty())
    return WithoutTrailingBackslash(*path);
  return WithoutTrailingBackslash(ts::ReceiverInstallFolder(strings));
}

std::optional<ReportTarget> FindReport(std::string_view argument, const std::string& reportsFolderHost,
                                       std::string& error) {
  ReportTarget target;
  target.argument = std::string(argument);
  std::error_code ec;
  const fs::path given(target.argument);
  // An existing file wins over a report title of the same spelling.
  if (!argument.empty() && fs::is_regular_file(given, ec)) {
    target.fileHost = fs::absolute(given, ec).string();
    std::string stem = given.filename().string();
    if (stem.size() > 4 && FoldedAscii(stem.substr(stem.size() - 4)) == ".txt") stem.resize(stem.size() - 4);
    target.title = plat::Utf8ToCp1252(stem);
    target.inReportsFolder = SameFolder(fs::path(target.fileHost).parent_path(), reportsFolderHost);
    return target;
  }
  // A title names its file as the receiver names it.
  CExpenseReport report;
  std::string title = plat::Utf8ToCp1252(argument);
  // Each call also leaves its argument in report.Title.
  auto fileOf = [&](const std::string& t) {
    report.Title = t;
    return reportsFolderHost + "/" + plat::Cp1252ToUtf8(report.GetTitleForFile()) + ".txt";
  };
  std::string file = fileOf(title);
  // The full title is tried first: "May.txt" looks for "May.txt.txt" and only then for "May.txt".
  if (!fs::is_regular_file(file, ec) && title.size() > 4 && FoldedAscii(title.substr(title.size() - 4)) == ".txt") {
    const std::string shorter = title.substr(0, title.size() - 4);
    if (fs::is_regular_file(fileOf(shorter), ec)) {
      title = shorter;
      file = fileOf(shorter);
    }
  }
  if (!fs::is_regular_file(file, ec)) {
    error = "no report \"" + target.argument + "\": neither a file nor " + file;
    return std::nullopt;
  }
  report.Title = title;
  // The title is kept in its file-name form, so that it matches the file even where the typed
  // title differs.
  target.title = report.GetTitleForFile();
  target.fileHost = file;
  target.inReportsFolder = true;
  return target;
}

std::optional<std::vector<std::string>> ChooseScripts(const std::vector<std::string>& askedUtf8, bool all,
                                                      std::string& error) {
  std::vector<std::string> installed;
  try {
    installed = ListReportScripts();
  } catch (const CAppException& e) {
    error = plat::Cp1252ToUtf8(e.GetMessageText());
    return std::nullopt;
  }
  // Needs the list to start with that entry, which is not a script and must not be run.
  installed.erase(installed.begin());  // "- NONE - "
  if (all) return installed;
  std::vector<std::string> chosen;
  if (askedUtf8.empty()) {
    // The "none" entry goes back in front, so index 0 means no script and menu[1] is the first
    // installed one.
    std::vector<std::string> menu{std::string(kNoScript)};
    menu.insert(menu.end(), installed.begin(), installed.end());
    const std::int32_t selected = SelectSavedScript(menu, LoadReceiverSettings().scriptName);
    if (selected <= 0) {
      error = "the receiver's Scripts menu selects no script (- NONE -); name one with --script";
      return std::nullopt;
    }
    chosen.push_back(menu[static_cast<std::size_t>(selected)]);
    return chosen;
  }
  for (const std::string& asked : askedUtf8) {
    const std::string name = plat::Utf8ToCp1252(asked);
    std::string found;
    // An exact match replaces an earlier one that differs in case; without an exact match the
    // first such name stays. A script asked for twice is chosen twice.
    for (const std::string& script : installed)
      if (script == name || (found.empty() && FoldedAscii(script) == FoldedAscii(name))) found = script;
    if (found.empty()) {
      std::string list;
      for (const std::string& script : installed) list += (list.empty() ? "" : ", ") + plat::Cp1252ToUtf8(script);
      error = "no script \"" + asked + "\" is installed (installed: " + list + ")";
      return std::nullopt;
    }
    chosen.push_back(found);
  }
  return chosen;
}

}  // namespace rcvr

// Where tallystrand-report finds things: the receiver's installation, its
// report scripts and the report files named on the command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rcvr {

// The receiver's installation folder (platform text, no trailing
// backslash): the folder its registration names ("Path" of its App Paths
// key), else the default "C:\Program Files\Tallystrand".
std::string InstalledReceiverFolder();

// One report named on the command line.
struct ReportTarget {
  std::string argument;          // as given (UTF-8)
  std::string title;             // the report file's name without ".txt" (Windows-1252)
  std::string fileHost;          // the report file (host path)
  bool inReportsFolder = false;  // in the installation's "Expense Reports", where the scripts read
};

// A report file (a host path to an existing file) or a report title, which
// names "<reportsFolderHost>/<title as the receiver names files>.txt" (a
// title already ending in ".txt" is taken without it when only that file
// exists). nullopt, with the reason in `error` (UTF-8), when there is no
// such file.
std::optional<ReportTarget> FindReport(std::string_view argument, const std::string& reportsFolderHost,
                                       std::string& error);

// The scripts to run, as the Scripts menu names them: those asked for by
// name (letters compared without regard to case), every installed one, or
// when neither, the one the receiver has selected. Uses the working folder's
// "Scripts" folder, as the receiver does. nullopt, with the reason in
// `error` (UTF-8), for a name no script has or when the receiver selects
// none.
std::optional<std::vector<std::string>> ChooseScripts(const std::vector<std::string>& askedUtf8, bool all,
                                                      std::string& error);

}  // namespace rcvr

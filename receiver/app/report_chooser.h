// The chooser of "Run Script on Report": the report files of "Expense
// Reports" in a list, the script to run on the one picked (the selected
// script first), Run and Cancel.
#pragma once

#include <optional>
#include <string>
#include <vector>

class wxWindow;

namespace rcvr {

struct ReportChoice {
  std::string title;
  std::string script;
};

// nullopt when the user cancels. `scripts` are the script names without
// "- NONE - "; `selectedScript` is preselected when it is one of them.
std::optional<ReportChoice> ChooseReport(wxWindow* parent, const std::vector<std::string>& titles,
                                         const std::vector<std::string>& scripts, const std::string& selectedScript);

// Test runs: the next chooser picks `title` and `script` in its controls
// after `holdMilliseconds` and presses Run (an empty title: Cancel).
// Unattended without a pick it is cancelled at once.
void PickInNextChooser(const std::string& title, const std::string& script, int holdMilliseconds);

}  // namespace rcvr

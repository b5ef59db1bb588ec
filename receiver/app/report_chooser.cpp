/*
 * Shows a modal dialog with a list of reports and a choice of scripts, and returns the pair
 * picked. ChooseReport refuses empty lists before building the dialog, runs it, and reads the
 * controls only after it has closed. In unattended runs a one-shot timer works the same controls
 * from inside the modal loop, using a pick stored beforehand in a file-wide variable.
 */
#include "receiver/app/report_chooser.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "platform/message_box.h"
#include "receiver/app/app_texts.h"
#include "receiver/app/wx_text.h"

namespace rcvr {
namespace {

// The hold is in milliseconds. A default-made pick has an empty title, which Pick turns into
// Cancel, so an unattended chooser without a stored pick still closes.
struct TestPick {
  std::string title, script;
  int hold = 0;
};
// Used up by the next unattended chooser that opens. A call that returns early because a list is
// empty leaves it in place for a later one.
std::optional<TestPick> g_pick;

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ";") + item;
  return text;
}

class ReportChooser : public wxDialog {
 public:
  ReportChooser(wxWindow* parent, const std::vector<std::string>& titles, const std::vector<std::string>& scripts,
                const std::string& selectedScript)
      : wxDialog(parent, wxID_ANY, ToWx(kChooserCaption), wxDefaultPosition, wxDefaultSize,
                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, "&Report:"), 0, wxLEFT | wxRIGHT | wxTOP, 10);
    reports_ = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(320, 180));
    for (const std::string& title : titles) reports_->Append(ToWx(title));
    // Entry 0 exists because ChooseReport has already turned away an empty list.
    reports_->SetSelection(0);
    column->Add(reports_, 1, wxEXPAND | wxALL, 10);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "&Script:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    scripts_ = new wxChoice(this, wxID_ANY);
    for (const std::string& script : scripts) scripts_->Append(ToWx(script));
    const auto selected = std::find(scripts.begin(), scripts.end(), selectedScript);
    // A selected script that is not among the names, such as "- NONE - ", falls back to the first
    // entry.
    scripts_->SetSelection(selected == scripts.end() ? 0 : static_cast<int>(selected - scripts.begin()));
    row->Add(scripts_, 1);
    column->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    auto* buttons = new wxStdDialogButtonSizer;
    auto* run = new wxButton(this, wxID_OK, "&Run");
    run->SetDefault();
    buttons->AddButton(run);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
    buttons->Realize();
    column->Add(buttons, 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(column);
    // A double click on a report ends the dialog with the same result as Run.
    reports_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { EndModal(wxID_OK); });
    CentreOnParent();
  }

  ReportChoice Choice() const {
    return {FromWx(reports_->GetStringSelection()), FromWx(scripts_->GetStringSelection())};
  }

  // What a user does: picks in the list and the choice, then presses a button.
  void Pick(const TestPick& pick) {
    if (pick.title.empty()) {
      EndModal(wxID_CANCEL);
      return;
    }
    reports_->SetStringSelection(ToWx(pick.title));
    scripts_->SetStringSelection(ToWx(pick.script));
    // The press goes through the button's own event handler, so the dialog closes by the route a
    // real click takes instead of by a direct EndModal.
    wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
    press.SetEventObject(FindWindow(wxID_OK));
    FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(press);
  }

 private:
  wxListBox* reports_;
  wxChoice* scripts_;
};

}  // namespace

std::optional<ReportChoice> ChooseReport(wxWindow* parent, const std::vector<std::string>& titles,
                                         const std::vector<std::string>& scripts, const std::string& selectedScript) {
  if (titles.empty() || scripts.empty()) return std::nullopt;
  ReportChooser chooser(parent, titles, scripts, selectedScript);
  wxTimer picker;
  if (plat::IsUnattended()) {
    const ReportChoice first = chooser.Choice();
    plat::LogActivity("chooser reports=" + Joined(titles) + " scripts=" + Joined(scripts) + " selected=" + first.title +
                      "|" + first.script);
    const TestPick pick = g_pick.value_or(TestPick{});
    // The pick was copied first and the timer handler holds that copy, so clearing the variable
    // here cannot disturb this run.
    g_pick.reset();
    picker.Bind(wxEVT_TIMER, [&chooser, pick](wxTimerEvent&) { chooser.Pick(pick); });
    // Started before ShowModal, which blocks until the dialog ends; the timer then fires within
    // its loop. A hold of 0 becomes 1 millisecond.
    picker.StartOnce(pick.hold > 0 ? pick.hold : 1);
  }
  const int answer = chooser.ShowModal();
  if (answer != wxID_OK) {
    if (plat::IsUnattended()) plat::LogActivity("chooser cancelled");
    return std::nullopt;
  }
  const ReportChoice choice = chooser.Choice();
  if (plat::IsUnattended()) plat::LogActivity("chooser run " + choice.script + " on " + choice.title);
  // A control with nothing selected yields an empty string, which counts as no choice.
  if (choice.title.empty() || choice.script.empty()) return std::nullopt;
  return choice;
}

void PickInNextChooser(const std::string& title, const std::string& script, int holdMilliseconds) {
  g_pick = TestPick{title, script, holdMilliseconds};
}

}  // namespace rcvr

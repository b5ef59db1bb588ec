/*
 * Builds the modal dialog and keeps a HotSyncActionSettings in step with it. The constructor
 * creates the controls, fills them from the settings and the registry, and only then connects the
 * handlers. Radio and check box clicks go straight into the settings object, which the caller owns
 * and must keep alive as long as the window. OK saves the registry values and ends the modal loop;
 * Cancel ends it without saving.
 */
#include "action_dialog_window.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "action_bitmaps.h"
#include "platform/encoding.h"
#include "platform/message_box.h"
#include "tallystrand/version.h"

namespace tallycond {
namespace {

constexpr int kDialogId = 129;

wxString Text(std::string_view cp1252) { return wxString(plat::Cp1252ToWide(cp1252)); }

}  // namespace

ActionDialogWindow::ActionDialogWindow(HotSyncActionSettings& settings) : settings_(settings) {
  // The font decides the dialog units, so it is set before anything is
  // placed. "MS Sans Serif" is rarely present; the toolkit then picks its
  // nearest sans-serif face.
  Create(nullptr, kDialogId, Text("Change HotSync Action"), wxDefaultPosition, wxDefaultSize,
         wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
  SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "MS Sans Serif"));
  SetClientSize(ConvertDialogToPixels(wxSize(268, 110)));

  // Both helpers take dialog units and turn them into pixels with the font set above, so changing
  // that font rescales the layout.
  const auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
  const auto size = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };

  auto* ok = new wxButton(this, kIdOk, Text("OK"), at(201, 14), size(50, 14));
  ok->SetDefault();
  new wxButton(this, kIdCancel, Text("Cancel"), at(201, 32), size(50, 14));
  new wxStaticBox(this, wxID_ANY, Text("HotSync Action for Tallystrand"), at(9, 13), size(179, 91));
  new wxButton(this, WindowId(kIdHelp), Text("Help"), at(201, 50), size(50, 14));
  setAsDefault_ = new wxCheckBox(this, kIdSetAsDefault, Text("Set As Default"), at(195, 70), size(61, 10));

  // Step 1 of opening: the bitmaps, each button sized to its picture.
  const wxBitmap overwriteBitmap = LoadActionBitmap(kBitmapOverwrite);
  const wxBitmap nothingBitmap = LoadActionBitmap(kBitmapNothing);
  new wxBitmapButton(this, kIdOverwriteBitmap, overwriteBitmap, at(14, 22), overwriteBitmap.GetSize(), wxBORDER_NONE);
  new wxBitmapButton(this, kIdDoNothingBitmap, nothingBitmap, at(14, 45), nothingBitmap.GetSize(), wxBORDER_NONE);

  // wxRB_GROUP starts the group and the next radio button joins it, so choosing one clears the
  // other.
  overwrite_ =
      new wxRadioButton(this, kIdOverwrite, Text("Handheld overwites desktop"), at(67, 24), size(110, 10), wxRB_GROUP);
  nothing_ = new wxRadioButton(this, kIdDoNothing, Text("Do Nothing"), at(67, 47), size(110, 10));
  launch_ = new wxCheckBox(this, kIdLaunchReceiver, Text("Auto Generate Expense Reports During HotSync"), at(15, 70),
                           size(166, 11));
  exit_ = new wxCheckBox(this, kIdExitReceiver, Text("Exit Tallystrand Receiver Upon Completion"), at(15, 87),
                         size(166, 11));
  // Hidden, yet still filled from the settings below. Without a click set_exit_checked is not
  // called, so Save writes back the value as loaded, even one such as 2.
  exit_->Hide();
  new wxStaticText(this, kIdVersion, Text("v" TALLYSTRAND_VERSION), at(203, 96), size(47, 8),
                   wxALIGN_RIGHT | wxST_NO_AUTORESIZE);

  // The ids are 1 and 2, not the toolkit's wxID_OK and wxID_CANCEL, so it has to be told which
  // button confirms and which one Escape and the close box stand for.
  SetAffirmativeId(kIdOk);
  SetEscapeId(kIdCancel);

  // Steps 2 to 4: the action and the registry values.
  (settings_.action() == kDialogActionOverwrite ? overwrite_ : nothing_)->SetValue(true);
  settings_.Load();
  launch_->SetValue(settings_.launch_checked());
  exit_->SetValue(settings_.exit_checked());

  Bind(wxEVT_RADIOBUTTON, &ActionDialogWindow::OnRadio, this, kIdOverwrite);
  Bind(wxEVT_RADIOBUTTON, &ActionDialogWindow::OnRadio, this, kIdDoNothing);
  Bind(wxEVT_CHECKBOX, &ActionDialogWindow::OnCheckBox, this);
  Bind(wxEVT_BUTTON, &ActionDialogWindow::OnHelp, this, WindowId(kIdHelp));
  Bind(wxEVT_BUTTON, &ActionDialogWindow::OnOk, this, kIdOk);
  Bind(wxEVT_BUTTON, &ActionDialogWindow::OnCancel, this, kIdCancel);
  Bind(wxEVT_INIT_DIALOG, &ActionDialogWindow::OnInit, this);
  Centre();
}

int ActionDialogWindow::WindowId(int controlId) { return controlId == kIdHelp ? wxID_HELP : controlId; }

// Takes the dialog's own ids, so 57670 finds the Help button; the result is null when no control
// has the id.
wxWindow* ActionDialogWindow::Control(int controlId) const { return FindWindow(WindowId(controlId)); }

void ActionDialogWindow::OnInit(wxInitDialogEvent& event) {
  // Step 5: to the foreground, with the keyboard focus.
  event.Skip();
  Raise();
  SetFocus();
}

void ActionDialogWindow::OnRadio(wxCommandEvent& event) {
  settings_.set_action(event.GetId() == kIdDoNothing ? kDialogActionNothing : kDialogActionOverwrite);
}

void ActionDialogWindow::OnCheckBox(wxCommandEvent& event) {
  switch (event.GetId()) {
    case kIdLaunchReceiver:
      settings_.set_launch_checked(launch_->GetValue());
      break;
    case kIdSetAsDefault:
      settings_.set_set_as_default(setAsDefault_->GetValue());
      break;
    case kIdExitReceiver:
      settings_.set_exit_checked(exit_->GetValue());
      break;
  }
}

void ActionDialogWindow::OnHelp(wxCommandEvent&) { plat::ShowHelp(HelpFilePath(), kHelpContext); }

// Saving comes before EndModal, so the registry is written by the time ShowModal returns kIdOk.
// The event is not skipped, which keeps the toolkit's default button handling from running too.
void ActionDialogWindow::OnOk(wxCommandEvent&) {
  settings_.Save();
  EndModal(kIdOk);
}

// Clicked changes stay in the settings object; only the registry write is left out.
void ActionDialogWindow::OnCancel(wxCommandEvent&) { EndModal(kIdCancel); }

}  // namespace tallycond

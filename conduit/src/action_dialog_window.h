// The toolkit form of dialog 129, laid out in dialog units.
#pragma once

#include <wx/dialog.h>

#include "hotsync_action_settings.h"

class wxCheckBox;
class wxRadioButton;

namespace tallycond {

class ActionDialogWindow : public wxDialog {
 public:
  // Builds the controls and runs the opening steps over `settings`.
  explicit ActionDialogWindow(HotSyncActionSettings& settings);

  // The control with a dialog control id (hotsync_action_settings.h). The toolkit
  // takes window ids below 32767 only, so Help (57670) is its wxID_HELP.
  wxWindow* Control(int controlId) const;
  static int WindowId(int controlId);

 private:
  void OnRadio(wxCommandEvent& event);
  void OnCheckBox(wxCommandEvent& event);
  void OnHelp(wxCommandEvent& event);
  void OnOk(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  void OnInit(wxInitDialogEvent& event);

  HotSyncActionSettings& settings_;
  wxRadioButton* overwrite_;
  wxRadioButton* nothing_;
  wxCheckBox* launch_;
  wxCheckBox* setAsDefault_;
  wxCheckBox* exit_;
};

}  // namespace tallycond

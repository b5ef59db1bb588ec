// The About box of the receiver: program icon, OK button and four lines of
// text on a grey panel.
#pragma once

#include <wx/dialog.h>

namespace rcvr {

class AboutBox : public wxDialog {
 public:
  explicit AboutBox(wxWindow* parent);
};

// Shows the About box and returns when it is closed. Unattended, the box is
// shown, what it shows goes to the message log, and it closes by itself
// after `holdMilliseconds` (long enough for a screenshot when asked for).
void ShowAboutBox(wxWindow* parent, int holdMilliseconds = 0);

}  // namespace rcvr

// The toolkit module: wxWidgets behind the platform's message boxes. Loaded
// by the platform layer the first time a box, the bell or a help file is
// actually shown (src/toolkit_calls.h).
#include <wx/app.h>
#include <wx/init.h>
#include <wx/msgdlg.h>
// after msgdlg.h, which declares its base
#include <wx/generic/msgdlgg.h>
#include <wx/utils.h>

#include "platform/message_box.h"
#include "toolkit_calls.h"

namespace {

long IconStyle(int icon) {
  switch (static_cast<plat::MbIcon>(icon)) {
    case plat::MbIcon::Information:
      return wxICON_INFORMATION;
    case plat::MbIcon::Warning:
      return wxICON_WARNING;
    case plat::MbIcon::Error:
      return wxICON_ERROR;
  }
  return wxICON_INFORMATION;
}

bool Start() {
  if (wxTheApp != nullptr) return true;  // the program's own application
  static int state = 0;                  // 0 not tried, 1 running, -1 failed
  if (state != 0) return state > 0;
  // Started once and never cleaned up: a plug-in's toolkit lives as long as
  // its host process, and the module holding it is never unloaded.
  static int argc = 1;
  static char name[] = "tallystrand";
  static char* argv[] = {name, nullptr};
  wxApp::SetInstance(new wxApp);
  state = wxEntryStart(argc, argv) && wxTheApp->CallOnInit() ? 1 : -1;
  return state > 0;
}

// The toolkit's native box (GTK 3) draws no icon at all; the generic box of
// the same framework shows the icon theme's warning, information and error
// pictures.
void ShowBox(void* owner, const char* text, const char* caption, int icon) {
  wxGenericMessageDialog box(static_cast<wxWindow*>(owner), wxString::FromUTF8(text), wxString::FromUTF8(caption),
                             wxOK | IconStyle(icon));
  box.ShowModal();
}

void Bell() { wxBell(); }

void OpenAddress(const char* url) { wxLaunchDefaultBrowser(wxString::FromUTF8(url)); }

constexpr plat::detail::ToolkitCalls kCalls = {Start, ShowBox, Bell, OpenAddress};

}  // namespace

extern "C" __attribute__((visibility("default"))) const plat::detail::ToolkitCalls* TallystrandToolkitCalls() {
  return &kCalls;
}

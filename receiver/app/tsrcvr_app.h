// The receiver program. Start-up: the free-space check, the single-document
// layout, the one document (which makes the hidden main window and runs the
// import cycle), the window shown, then the exit-on-completion request.
#pragma once

#include <wx/app.h>
#include <wx/docview.h>

class CTsRcvrApp : public wxApp {
 public:
  bool Initialize(int& argc, wxChar** argv) override;
  bool OnInit() override;
  int OnExit() override;

  // The application-level report: a CAppException that escapes the handling
  // of a window message is shown and the message ends there; a file
  // exception gets the framework's file error box.
  void HandleEvent(wxEvtHandler* handler, wxEventFunction func,
                   wxEvent& event) const override;

 private:
  void OnAppAbout(wxCommandEvent& event);

  wxDocManager* m_DocManager = nullptr;

  wxDECLARE_EVENT_TABLE();
};

wxDECLARE_APP(CTsRcvrApp);

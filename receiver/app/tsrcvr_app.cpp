#include "receiver/app/tsrcvr_app.h"

#include <cstdio>

#include <wx/log.h>

#include "platform/command_line.h"
#include "platform/message_box.h"
#include "receiver/app/about_box.h"
#include "receiver/app/app_texts.h"
#include "receiver/app/command_ids.h"
#include "receiver/app/free_space_check.h"
#include "receiver/app/handover.h"
#include "receiver/app/logo_art.h"
#include "receiver/app/main_frame.h"
#include "receiver/app/test_steps.h"
#include "receiver/app/tsrcvr_doc.h"
#include "receiver/app/tsrcvr_view.h"
#include "receiver/app/wx_text.h"
#include "receiver/core/app_exception.h"
#include "receiver/core/file_exception.h"

using namespace rcvr;

wxIMPLEMENT_APP_NO_MAIN(CTsRcvrApp);

wxBEGIN_EVENT_TABLE(CTsRcvrApp, wxApp)
  EVT_MENU(ToolkitId(kIdAppAbout), CTsRcvrApp::OnAppAbout)
wxEND_EVENT_TABLE()

namespace {

// Unattended, the toolkit's own complaints go to standard error, never to a
// window that nobody closes.
void UnattendedAssert(const wxString& file, int line, const wxString& func,
                      const wxString& cond, const wxString& msg) {
  std::fprintf(stderr, "%s:%d: %s: assertion \"%s\" failed: %s\n",
               static_cast<const char*>(file.utf8_str()), line,
               static_cast<const char*>(func.utf8_str()),
               static_cast<const char*>(cond.utf8_str()),
               static_cast<const char*>(msg.utf8_str()));
}

const plat::CliProgram kCommandLine{
    .name = kProgramName,
    .summary = "Imports the transfer files a HotSync left in the drop folder into expense\n"
               "report files, runs the selected report script on each, and shows its small\n"
               "window. Started by the conduit after a HotSync, or by hand from its\n"
               "installation folder; it needs a display (xvfb-run gives a virtual one).",
};

}  // namespace

// The command line takes nothing but --help and --version, which work
// without a display.
int main(int argc, char** argv) {
  const plat::CommandLine cli(kCommandLine, argc, argv);
  if (auto status = cli.Finished()) return *status;
  return wxEntry(argc, argv);
}

bool CTsRcvrApp::Initialize(int& argc, wxChar** argv) {
  plat::SetProgramName(kProgramName);
  if (!plat::HasDisplay() || !wxApp::Initialize(argc, argv)) {
    plat::LogFailure(
        "Tallystrand Receiver needs a display for its window, and none can be opened; run it on a "
        "virtual screen (xvfb-run -a), and set TALLYSTRAND_UNATTENDED=1 to log its message boxes "
        "instead of showing them");
    return false;
  }
  return true;
}

bool CTsRcvrApp::OnInit() {
  SetAppName(ToWx(kProgramName));
  SetAppDisplayName(ToWx(kAppTitle));
  if (plat::IsUnattended()) {
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxSetAssertHandler(UnattendedAssert);
  }

  if (!CheckFreeSpace()) return false;

  m_DocManager = new wxDocManager;
  m_DocManager->SetMaxDocsOpen(1);
  new wxDocTemplate(m_DocManager, ToWx(kProgramName), "*.*", "", "", "CTsRcvrDoc",
                    "CTsRcvrView", wxCLASSINFO(CTsRcvrDoc), wxCLASSINFO(CTsRcvrView));

  // Makes the hidden main window (with its script list and settings), then
  // runs the import cycle in OnNewDocument.
  auto* doc = dynamic_cast<CTsRcvrDoc*>(m_DocManager->CreateDocument("", wxDOC_NEW));
  CMainFrame* frame = nullptr;
  if (doc) {
    try {
      frame = doc->GetWindow();
    } catch (const CAppException&) {
      frame = nullptr;
    }
  }
  if (!frame) {
    plat::ReportFailedToCreateDocument(kAppTitle);
    delete m_DocManager;  // OnExit does not run when OnInit fails
    m_DocManager = nullptr;
    return false;
  }
  frame->SetIcon(ProgramIcon());
  SetTopWindow(frame);
  frame->Show();

  if (TakeExitRequest()) {
    frame->Close();
    return true;
  }
  StartTestSteps(frame);
  return true;
}

int CTsRcvrApp::OnExit() {
  delete m_DocManager;
  m_DocManager = nullptr;
  return wxApp::OnExit();
}

void CTsRcvrApp::HandleEvent(wxEvtHandler* handler, wxEventFunction func,
                             wxEvent& event) const {
  try {
    wxApp::HandleEvent(handler, func, event);
  } catch (const CAppException& e) {
    ShowUnhandledAppException(e);
  } catch (const CFileException& e) {
    plat::ReportFileException(kAppTitle, e.Path(), e.Reason());
  }
}

void CTsRcvrApp::OnAppAbout(wxCommandEvent&) { ShowAboutBox(GetTopWindow(), AboutHoldMilliseconds()); }

/*
 * Starts the receiver and steers it from the command line to the exit. main stores the parsed
 * command and enters wxWidgets, which calls Initialize, OnInit, OnRun and OnExit in turn. OnInit
 * builds the document and its window, then either runs one script on a report and closes, or runs
 * the import cycle and may stay open for later work. While a chosen script runs, m_Busy holds back
 * hand-overs, and AfterBusyWork picks up what was put off.
 */
#include "receiver/app/tsrcvr_app.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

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
#include "receiver/app/report_files.h"
#include "receiver/app/script_list.h"
#include "receiver/app/test_steps.h"
#include "receiver/app/tsrcvr_doc.h"
#include "receiver/app/tsrcvr_view.h"
#include "receiver/app/wx_text.h"
#include "receiver/core/app_exception.h"
#include "receiver/core/file_exception.h"

using namespace rcvr;

// The variant without a main, because this program parses its options in its own main below.
wxIMPLEMENT_APP_NO_MAIN(CTsRcvrApp);

wxBEGIN_EVENT_TABLE(CTsRcvrApp, wxApp) EVT_MENU(ToolkitId(kIdAppAbout), CTsRcvrApp::OnAppAbout) wxEND_EVENT_TABLE()

    namespace {
  // Unattended, the toolkit's own complaints go to standard error, never to a
  // window that nobody closes.
  void UnattendedAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                        const wxString& msg) {
    // The casts are needed because a string buffer object cannot go through fprintf's variable
    // arguments. Each temporary buffer lives until the call returns.
    std::fprintf(stderr, "%s:%d: %s: assertion \"%s\" failed: %s\n", static_cast<const char*>(file.utf8_str()), line,
                 static_cast<const char*>(func.utf8_str()), static_cast<const char*>(cond.utf8_str()),
                 static_cast<const char*>(msg.utf8_str()));
  }

}  // namespace

// --help and --version work without a display. The toolkit sees none of
// the receiver's own options.
int main(int argc, char** argv) {
  const plat::CommandLine cli(ReceiverCommandLine(), argc, argv);
  if (auto status = cli.Finished()) return *status;
  ReceiverCommand command = ReceiverCommandFrom(cli);
  if (!command.error.empty()) return cli.UsageError(command.error);
  // Has to happen before wxEntry, which runs OnInit, where the command is read back.
  SetReceiverCommand(std::move(command));
  int toolkitArgc = 1;
  char* toolkitArgv[] = {argv[0], nullptr};
  return wxEntry(toolkitArgc, toolkitArgv);
}

bool CTsRcvrApp::Initialize(int& argc, wxChar** argv) {
  plat::SetProgramName(kProgramName);
  // The display is checked first, so the toolkit is not even started without one. Returning false
  // ends wxEntry before OnInit.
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
    // SetActiveTarget hands back the previous target, which the caller then owns and deletes.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxSetAssertHandler(UnattendedAssert);
  }

  m_Command = GivenReceiverCommand();
  // Only the cycle needs the prefix to itself: a script run on a report file
  // touches no drop folder.
  if (!m_Command.runReport) {
    // Both endings without the turn return true with m_EndAtOnce set. OnRun then leaves before the
    // event loop with m_ExitCode, whereas false would count as a failed start.
    switch (TakeReceiverTurn(m_ReceiverLock, kHandOverWaitSeconds)) {
      case ReceiverTurn::Mine:
        break;
      case ReceiverTurn::HandedOver:
        plat::LogActivity("handed over to the receiver already running");
        m_EndAtOnce = true;
        return true;
      case ReceiverTurn::Unanswered:
        plat::LogActivity("the receiver already running did not answer; its drop folder waits for it");
        m_EndAtOnce = true;
        return true;
    }
  }

  if (!CheckFreeSpace()) return false;

  m_DocManager = new wxDocManager;
  m_DocManager->SetMaxDocsOpen(1);
  // The template registers itself with the manager, which owns and deletes it, so the pointer is
  // not kept.
  new wxDocTemplate(m_DocManager, ToWx(kProgramName), "*.*", "", "", "CTsRcvrDoc", "CTsRcvrView",
                    wxCLASSINFO(CTsRcvrDoc), wxCLASSINFO(CTsRcvrView));

  // Makes the hidden main window (with its script list and settings), then
  // runs the import cycle in OnNewDocument.
  auto* doc = dynamic_cast<CTsRcvrDoc*>(m_DocManager->CreateDocument("", wxDOC_NEW));
  CMainFrame* frame = nullptr;
  if (doc) {
    // A CAppException while getting the window is treated like a missing document: both leave
    // frame null and end in the same report.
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
  m_Doc = doc;
  m_Frame = frame;
  frame->SetIcon(ProgramIcon());
  SetTopWindow(frame);
  // Shown before the cycle: the window stays alive while a script runs.
  frame->Show();

  // This path takes no turn, runs no import cycle and watches for no hand-overs. Its result
  // reaches the caller through m_ExitCode.
  if (m_Command.runReport) {
    m_ExitCode = RunReportCommand(doc, frame);
    frame->Close();
    return true;
  }
  frame->m_RunScriptOnReport = [this](const std::string& script, const std::string& title) {
    RunChosenScript(script, title);
  };
  frame->WatchHandOvers([this] { ServeHandOver(); });
  doc->RunImportCycle();
  if (frame->m_CloseRequested || TakeExitRequest()) {
    frame->Close();
    return true;
  }
  StartTestSteps(frame);
  return true;
}

int CTsRcvrApp::OnRun() {
  if (m_EndAtOnce) return m_ExitCode;
  const int status = wxApp::OnRun();
  // A failure noted in m_ExitCode wins over the event loop's own status, so a failed report script
  // is not hidden by a normal close.
  return m_ExitCode != 0 ? m_ExitCode : status;
}

int CTsRcvrApp::RunReportCommand(CTsRcvrDoc* doc, CMainFrame* frame) {
  // A script named on the command line goes before the one selected in the window.
  std::string script = m_Command.script.empty() ? frame->GetScriptName() : m_Command.script;
  const auto& names = frame->m_ScriptNames;
  if (script == kNoScript) {
    plat::ShowMessageBox(frame, std::string(kNoScriptSelected), kAppTitle, plat::MbIcon::Warning);
    return 1;
  }
  // The search skips the first entry, "- NONE - ", which is not a script. The list must hold at
  // least that entry for begin() + 1 to be valid.
  if (std::find(names.begin() + 1, names.end(), script) == names.end()) {
    plat::ShowMessageBox(frame, NoSuchScriptText(script), kAppTitle, plat::MbIcon::Warning);
    return 1;
  }
  if (!ReportFileExists(m_Command.report)) {
    plat::ShowMessageBox(frame, NoSuchReportText(m_Command.report), kAppTitle, plat::MbIcon::Warning);
    return 1;
  }
  frame->m_Busy = true;
  int status = 0;
  try {
    doc->RunScriptOnReport(script, m_Command.report);
  } catch (const CAppException& e) {
    // Caught here because the call comes from OnInit and not from an event handler, and because
    // the failure has to become exit status 1.
    ShowUnhandledAppException(e);
    status = 1;
  }
  frame->m_Busy = false;
  return status;
}

void CTsRcvrApp::RunChosenScript(const std::string& script, const std::string& title) {
  m_Frame->m_Busy = true;
  // Whatever is thrown, the busy mark is cleared and the waiting work arranged before the
  // exception travels on to HandleEvent.
  try {
    m_Doc->RunScriptOnReport(script, title);
  } catch (...) {
    m_Frame->m_Busy = false;
    AfterBusyWork();
    throw;  // reported as any exception of a window message
  }
  m_Frame->m_Busy = false;
  AfterBusyWork();
}

void CTsRcvrApp::ServeHandOver() {
  // A cycle must not start in the middle of a script run, so the request is only noted and
  // AfterBusyWork takes it up.
  if (m_Frame->m_Busy) {
    m_Frame->m_HandOverPending = true;
    return;
  }
  m_Doc->RunImportCycle();
  // The receiver that handed over would have closed after its cycle when
  // the conduit asked for it; this one does it for it.
  if (m_Frame->m_CloseRequested || TakeExitRequest()) m_Frame->Close();
}

void CTsRcvrApp::AfterBusyWork() {
  // A close request goes before a waiting hand-over.
  if (m_Frame->m_CloseRequested) {
    m_Frame->Close();
  } else if (m_Frame->m_HandOverPending) {
    // Queued instead of called directly, so the cycle starts from the event loop after the current
    // handler, or the exception leaving it, is done.
    CallAfter([this] { ServeHandOver(); });
  }
}

int CTsRcvrApp::OnExit() {
  delete m_DocManager;
  m_DocManager = nullptr;
  return wxApp::OnExit();
}

// Event handlers are called through here, so these two exception types end in a message and the
// event loop goes on. Other types pass through.
void CTsRcvrApp::HandleEvent(wxEvtHandler* handler, wxEventFunction func, wxEvent& event) const {
  try {
    wxApp::HandleEvent(handler, func, event);
  } catch (const CAppException& e) {
    ShowUnhandledAppException(e);
  } catch (const CFileException& e) {
    plat::ReportFileException(kAppTitle, e.Path(), e.Reason());
  }
}

void CTsRcvrApp::OnAppAbout(wxCommandEvent&) { ShowAboutBox(GetTopWindow(), AboutHoldMilliseconds()); }

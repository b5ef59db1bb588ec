// The receiver program. Start-up: its turn on the prefix (another receiver
// running there takes this one's work over, handover.h), the free-space
// check, the single-document layout, the one document (which makes the main
// window), the window shown, the import cycle, then the exit-on-completion
// request. With --report (command_line.h) it runs one script on a report
// file instead of the cycle, and closes.
#pragma once

#include <wx/app.h>
#include <wx/docview.h>

#include "platform/file_lock.h"
#include "receiver/app/command_line.h"

class CMainFrame;
class CTsRcvrDoc;

class CTsRcvrApp : public wxApp {
 public:
  bool Initialize(int& argc, wxChar** argv) override;
  bool OnInit() override;
  int OnRun() override;
  int OnExit() override;

  // The application-level report: a CAppException that escapes the handling
  // of a window message is shown and the message ends there; a file
  // exception gets the framework's file error box.
  void HandleEvent(wxEvtHandler* handler, wxEventFunction func, wxEvent& event) const override;

 private:
  void OnAppAbout(wxCommandEvent& event);
  // The script run of --report; the exit status.
  int RunReportCommand(CTsRcvrDoc* doc, CMainFrame* frame);
  // A run of the File command's script, and a cycle for a receiver that
  // handed over while this one was idle; each ends as the start-up does.
  void RunChosenScript(const std::string& script, const std::string& title);
  void ServeHandOver();
  void AfterBusyWork();

  wxDocManager* m_DocManager = nullptr;
  CTsRcvrDoc* m_Doc = nullptr;
  CMainFrame* m_Frame = nullptr;
  rcvr::ReceiverCommand m_Command;
  plat::FileLock m_ReceiverLock;
  bool m_EndAtOnce = false;  // OnRun ends with m_ExitCode, no window shown
  int m_ExitCode = 0;

  wxDECLARE_EVENT_TABLE();
};

wxDECLARE_APP(CTsRcvrApp);

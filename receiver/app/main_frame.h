// The receiver's main window: a small fixed-size frame that shows the logo
// view, a menu bar (File, Scripts, Help) and a status bar. It owns the script
// list and the three profile settings; the Scripts menu selects the report
// script that runs after each import.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wx/docview.h>
#include <wx/frame.h>
#include <wx/timer.h>

class CMainFrame : public wxDocParentFrame {
 public:
  CMainFrame();
  ~CMainFrame() override;

  // Window creation, hidden: the frame, its status bar and menus, the script
  // list and the settings. When the script list cannot be built the reason
  // is shown (owned by this window) and the result is false; the caller then
  // destroys the window.
  bool CreateMainWindow(wxDocManager* manager);

  // Fills m_ScriptNames; throws CAppException.
  void BuildScriptList();
  // The selected entry's name, "- NONE - " when no script is selected.
  std::string GetScriptName() const;
  // "Serial port", "Script name", "Open Excel After Hotsync", in that order.
  void SaveSettings();

  // The Scripts menu is filled when the menu bar is first opened.
  void FillScriptsMenu();
  // The menu bar, title, size and status bar, one line each, for test runs.
  std::vector<std::string> DescribeForTest() const;

  // The pause after a script start (script_pause.h): the whole status bar
  // holds the pause's text, and the window's own commands that would start
  // an import or a script are refused until it ends.
  void BeginScriptPause();
  void SetPauseStatus(const std::string& text);
  void EndScriptPause();
  // Test runs: the window as the pause shows it, into the message log.
  void OnScriptPauseShown();

  // Calls `onRequest` whenever another receiver of this prefix has handed
  // its drop folder over (handover.h); stops when the window closes.
  void WatchHandOvers(std::function<void()> onRequest);

  // An import cycle or a script run is going on: "Run Script on Report" is
  // disabled, and closing the window ends it at the next file or at once
  // in a pause (m_CloseRequested), the window closing afterwards.
  bool m_Busy = false;
  bool m_CloseRequested = false;
  // Another receiver handed over while this one was busy: the cycle looks
  // at the drop folder again before it ends.
  bool m_HandOverPending = false;
  // Runs a script on a report chosen from "Expense Reports"; set by the
  // document, which knows how the cycle starts one.
  std::function<void(const std::string& script, const std::string& title)> m_RunScriptOnReport;

  bool m_MenuBuilt = false;
  std::int32_t m_SerialPort = 0;
  std::int32_t m_OpenExcelAfterHotsync = 1;
  std::vector<std::string> m_ScriptNames;
  std::int32_t m_CurrentScript = 0;

 private:
  void OnMenuOpen(wxMenuEvent& event);
  void OnScriptCommand(wxCommandEvent& event);
  void OnExit(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnRunScriptOnReport(wxCommandEvent& event);
  void OnUpdateRunScriptOnReport(wxUpdateUIEvent& event);
  void SetIndicatorPanes();
  void OnPaneCommand(wxCommandEvent& event);
  void OnIdle(wxIdleEvent& event);
  void UpdateLockIndicators();
  void KeepWholeWindowSize();

  wxSize m_RefittedFrom;   // the outer size last set back to the fixed one
  bool m_Created = false;  // settings are saved only for a window that was made
  bool m_InPause = false;
  wxTimer m_HandOverWatch;

  wxDECLARE_EVENT_TABLE();
};

// The receiver's main window: a small fixed-size frame that shows the logo
// view, a menu bar (File, Scripts, Help) and a status bar. It owns the script
// list and the three profile settings; the Scripts menu selects the report
// script that runs after each import.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <wx/docview.h>
#include <wx/frame.h>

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

  bool m_MenuBuilt = false;
  std::int32_t m_SerialPort = 0;
  std::int32_t m_OpenExcelAfterHotsync = 1;
  std::vector<std::string> m_ScriptNames;
  std::int32_t m_CurrentScript = 0;

 private:
  void OnMenuOpen(wxMenuEvent& event);
  void OnScriptCommand(wxCommandEvent& event);
  void OnExit(wxCommandEvent& event);
  void OnPaneCommand(wxCommandEvent& event);
  void OnIdle(wxIdleEvent& event);
  void UpdateLockIndicators();
  void KeepWholeWindowSize();

  wxSize m_RefittedFrom;  // the outer size last set back to the fixed one
  bool m_Created = false;  // settings are saved only for a window that was made

  wxDECLARE_EVENT_TABLE();
};

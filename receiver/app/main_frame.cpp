#include "receiver/app/main_frame.h"

#include <wx/accel.h>
#include <wx/gdicmn.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "platform/message_box.h"
#include "platform/process.h"
#include "receiver/app/app_texts.h"
#include "receiver/app/command_ids.h"
#include "receiver/app/handover.h"
#include "receiver/app/receiver_settings.h"
#include "receiver/app/report_chooser.h"
#include "receiver/app/report_files.h"
#include "receiver/app/script_menu.h"
#include "receiver/app/script_list.h"
#include "receiver/app/wx_text.h"
#include "receiver/core/app_exception.h"

using namespace rcvr;

wxBEGIN_EVENT_TABLE(CMainFrame, wxDocParentFrame) EVT_MENU_OPEN(CMainFrame::OnMenuOpen)
    EVT_MENU_RANGE(ToolkitId(kIdFirstScript), ToolkitId(kIdLastScript), CMainFrame::OnScriptCommand)
        EVT_MENU(ToolkitId(kIdAppExit), CMainFrame::OnExit)
            EVT_MENU(ToolkitId(kIdRunScriptOnReport), CMainFrame::OnRunScriptOnReport)
                EVT_UPDATE_UI(ToolkitId(kIdRunScriptOnReport), CMainFrame::OnUpdateRunScriptOnReport)
                    EVT_CLOSE(CMainFrame::OnClose)
                        EVT_MENU_RANGE(ToolkitId(kIdNextPane), ToolkitId(kIdPrevPane), CMainFrame::OnPaneCommand)
                            EVT_IDLE(CMainFrame::OnIdle) wxEND_EVENT_TABLE()

                                namespace {
  // Status bar panes: the message pane, then Caps Lock, Num Lock, Scroll Lock.
  constexpr int kPaneCount = 4;
  const char* const kIndicatorTexts[] = {"CAP", "NUM", "SCRL"};
  // The status bar insets a pane's text on both sides and draws a separator.
  constexpr int kIndicatorMargin = 16;

  wxMenuBar* MakeMenuBar() {
    auto* file = new wxMenu;
    file->Append(ToolkitId(kIdRunScriptOnReport), ToWx(kRunScriptLabel), ToWx(kRunScriptPrompt));
    file->AppendSeparator();
    file->Append(ToolkitId(kIdAppExit), ToWx("E&xit"), ToWx(kExitPrompt));
    auto* scripts = new wxMenu;
    scripts->Append(ToolkitId(kIdScriptsPlaceholder), ToWx("(no scripts)"));
    auto* help = new wxMenu;
    help->Append(ToolkitId(kIdAppAbout), ToWx("&About Tallystrand Receiver..."), ToWx(kAboutPrompt));
    auto* bar = new wxMenuBar;
    bar->Append(file, ToWx("&File"));
    bar->Append(scripts, ToWx("&Scripts"));
    bar->Append(help, ToWx("&Help"));
    return bar;
  }

}  // namespace

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() {
  if (m_Created) SaveSettings();
}

bool CMainFrame::CreateMainWindow(wxDocManager* manager) {
  // Fixed size, centred on the screen, minimise button only.
  const wxSize screen = wxGetDisplaySize();
  const wxPoint where((screen.x - kWindowWidth) / 2, (screen.y - kWindowHeight) / 2);
  const long style = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX;
  if (!wxDocParentFrame::Create(manager, nullptr, wxID_ANY, ToWx(kWindowTitle), where,
                                wxSize(kWindowWidth, kWindowHeight), style))
    return false;
  // Same minimum and maximum size: the window manager offers no resizing and
  // no maximise button.
  SetSizeHints(wxSize(kWindowWidth, kWindowHeight), wxSize(kWindowWidth, kWindowHeight));
  SetMenuBar(MakeMenuBar());
  // A menu of this toolkit keeps the size it had when it was first shown, so
  // the Scripts menu is filled as the menu bar is about to be opened: when
  // the pointer comes onto it or a menu key goes down. A menu opened before
  // (OnMenuOpen) is filled all the same.
  GetMenuBar()->Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent& e) {
    FillScriptsMenu();
    e.Skip();
  });
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_ALT || e.GetKeyCode() == WXK_F10) FillScriptsMenu();
    e.Skip();
  });

  // A long text (a pause's) loses its middle, so the script and the seconds
  // stay in sight.
  wxStatusBar* status =
      CreateStatusBar(kPaneCount, wxSTB_SIZEGRIP | wxSTB_SHOW_TIPS | wxSTB_ELLIPSIZE_MIDDLE | wxFULL_REPAINT_ON_RESIZE);
  if (!status) return false;
  SetIndicatorPanes();
  SetStatusText(ToWx(kReadyPrompt), 0);
  UpdateLockIndicators();

  // F6 and Shift+F6 move between panes; this window has only one.
  wxAcceleratorEntry keys[2];
  keys[0].Set(wxACCEL_NORMAL, WXK_F6, ToolkitId(kIdNextPane));
  keys[1].Set(wxACCEL_SHIFT, WXK_F6, ToolkitId(kIdPrevPane));
  SetAcceleratorTable(wxAcceleratorTable(2, keys));

  try {
    BuildScriptList();
  } catch (const CAppException& e) {
    plat::ShowMessageBox(this, e.GetMessageText(), kAppTitle, plat::MbIcon::Warning);
    return false;
  }

  const ReceiverSettings settings = LoadReceiverSettings();
  m_SerialPort = settings.serialPort;
  m_CurrentScript = SelectSavedScript(m_ScriptNames, settings.scriptName);
  m_OpenExcelAfterHotsync = settings.openExcelAfterHotsync;
  m_Created = true;
  return true;
}

void CMainFrame::SetIndicatorPanes() {
  wxStatusBar* status = GetStatusBar();
  // Each indicator pane is as wide as its text needs with the pane's margins.
  int widths[kPaneCount] = {-1, 0, 0, 0};
  for (int i = 1; i < kPaneCount; ++i) widths[i] = status->GetTextExtent(kIndicatorTexts[i - 1]).x + kIndicatorMargin;
  status->SetFieldsCount(kPaneCount, widths);
}

void CMainFrame::BeginScriptPause() {
  m_InPause = true;
  // The narrow window has room for the pause's text only without the
  // indicators beside it.
  if (wxStatusBar* status = GetStatusBar()) status->SetFieldsCount(1);
}

void CMainFrame::SetPauseStatus(const std::string& text) { SetStatusText(ToWx(text), 0); }

void CMainFrame::EndScriptPause() {
  m_InPause = false;
  if (!GetStatusBar()) return;
  SetIndicatorPanes();
  SetStatusText(ToWx(kReadyPrompt), 0);
  UpdateLockIndicators();
}

void CMainFrame::OnScriptPauseShown() {
  UpdateWindowUI();
  if (!plat::IsUnattended() || !plat::GetEnv("TALLYSTRAND_RECEIVER_TEST_STEPS")) return;
  for (const std::string& line : DescribeForTest()) plat::LogActivity("pause " + line);
}

void CMainFrame::WatchHandOvers(std::function<void()> onRequest) {
  m_HandOverWatch.Bind(wxEVT_TIMER, [this, onRequest = std::move(onRequest)](wxTimerEvent&) {
    if (m_CloseRequested) return;
    if (!TakeHandOverRequest()) return;
    plat::LogActivity("hand-over request taken");
    if (m_Busy) {
      m_HandOverPending = true;
    } else {
      // Not from inside the timer: the cycle may show boxes and pause.
      CallAfter(onRequest);
    }
  });
  m_HandOverWatch.Start(100);
}

void CMainFrame::OnClose(wxCloseEvent& event) {
  if (m_Busy && event.CanVeto()) {
    // The script already started runs on; the files not yet taken stay in
    // the drop folder for the next start. The window closes when the cycle
    // has stopped.
    m_CloseRequested = true;
    event.Veto();
    return;
  }
  m_HandOverWatch.Stop();
  event.Skip();
}

void CMainFrame::OnRunScriptOnReport(wxCommandEvent&) {
  if (m_Busy || !m_RunScriptOnReport) return;
  const std::vector<std::string> titles = ListReportTitles();
  if (titles.empty()) {
    plat::ShowMessageBox(this, std::string(kNoReportFiles), kAppTitle, plat::MbIcon::Information);
    return;
  }
  std::vector<std::string> scripts(m_ScriptNames.begin() + 1, m_ScriptNames.end());
  const std::optional<ReportChoice> choice = ChooseReport(this, titles, scripts, GetScriptName());
  if (!choice) return;
  m_RunScriptOnReport(choice->script, choice->title);
}

void CMainFrame::OnUpdateRunScriptOnReport(wxUpdateUIEvent& event) { event.Enable(!m_Busy); }

void CMainFrame::BuildScriptList() { m_ScriptNames = ListReportScripts(); }

std::string CMainFrame::GetScriptName() const {
  if (m_CurrentScript > 0 && static_cast<std::size_t>(m_CurrentScript) < m_ScriptNames.size())
    return m_ScriptNames[static_cast<std::size_t>(m_CurrentScript)];
  return std::string(kNoScript);
}

void CMainFrame::SaveSettings() {
  ReceiverSettings settings;
  settings.serialPort = m_SerialPort;
  settings.scriptName = GetScriptName();
  settings.openExcelAfterHotsync = m_OpenExcelAfterHotsync;
  SaveReceiverSettings(settings);
}

void CMainFrame::FillScriptsMenu() {
  if (m_MenuBuilt) return;
  wxMenuBar* bar = GetMenuBar();
  wxMenu* scripts = bar ? bar->GetMenu(1) : nullptr;
  if (!scripts) return;
  scripts->Delete(ToolkitId(kIdScriptsPlaceholder));
  AppendScriptEntries(scripts, m_ScriptNames, m_CurrentScript);
  m_MenuBuilt = true;
}

void CMainFrame::OnMenuOpen(wxMenuEvent& event) {
  FillScriptsMenu();
  event.Skip();
}

void CMainFrame::OnScriptCommand(wxCommandEvent& event) {
  const int index = CommandNumber(event.GetId()) - kIdFirstScript;
  if (index < 0 || static_cast<std::size_t>(index) >= m_ScriptNames.size()) return;
  if (m_MenuBuilt) MoveScriptMark(GetMenuBar()->GetMenu(1), m_ScriptNames, m_CurrentScript, index);
  m_CurrentScript = index;
  SaveSettings();
}

void CMainFrame::OnExit(wxCommandEvent&) { Close(); }

void CMainFrame::OnPaneCommand(wxCommandEvent&) {}

void CMainFrame::OnIdle(wxIdleEvent& event) {
  UpdateLockIndicators();
  KeepWholeWindowSize();
  event.Skip();
}

void CMainFrame::KeepWholeWindowSize() {
  // The window manager reports its frame only after the window is mapped;
  // the toolkit then grows the window by the frame and keeps the inner size.
  // The fixed size is that of the whole window, frame included, so it is
  // set again once for each new outer size the toolkit settles on.
  const wxSize fixed(kWindowWidth, kWindowHeight);
  const wxSize now = GetSize();
  if (!IsShown() || now == fixed || now == m_RefittedFrom) return;
  m_RefittedFrom = now;
  SetSizeHints(fixed, fixed);
  SetSize(fixed);
}

void CMainFrame::UpdateLockIndicators() {
  wxStatusBar* status = GetStatusBar();
  if (!status || m_InPause) return;
  const wxKeyCode keys[] = {WXK_CAPITAL, WXK_NUMLOCK, WXK_SCROLL};
  for (int i = 0; i < 3; ++i) {
    const wxString text = wxGetKeyState(keys[i]) ? wxString(kIndicatorTexts[i]) : wxString();
    if (status->GetStatusText(i + 1) != text) status->SetStatusText(text, i + 1);
  }
}

std::vector<std::string> CMainFrame::DescribeForTest() const {
  std::vector<std::string> lines;
  lines.push_back("window title=" + FromWx(GetTitle()) + " shown=" + (IsShown() ? "1" : "0"));
  const wxRect r = GetRect();
  lines.push_back("window rect=" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) +
                  "x" + std::to_string(r.height) + " resizable=" + (HasFlag(wxRESIZE_BORDER) ? "1" : "0") +
                  " maximize=" + (HasFlag(wxMAXIMIZE_BOX) ? "1" : "0") +
                  " minimize=" + (HasFlag(wxMINIMIZE_BOX) ? "1" : "0"));
  if (const wxMenuBar* bar = GetMenuBar()) {
    for (std::size_t m = 0; m < bar->GetMenuCount(); ++m) {
      lines.push_back("menu " + FromWx(bar->GetMenuLabel(m)));
      for (const wxMenuItem* item : bar->GetMenu(m)->GetMenuItems()) {
        if (item->IsSeparator()) {
          lines.push_back("  separator");
          continue;
        }
        std::string line =
            "  item " + std::to_string(CommandNumber(item->GetId())) + " \"" + FromWx(item->GetItemLabel()) + "\"";
        const int command = CommandNumber(item->GetId());
        if (m_MenuBuilt && command >= kIdFirstScript && command <= kIdLastScript)
          line += HasScriptMark(item) ? " checked" : " unchecked";
        if (!item->GetHelp().empty()) line += " prompt=\"" + FromWx(item->GetHelp()) + "\"";
        if (!item->IsEnabled()) line += " disabled";
        lines.push_back(line);
      }
    }
  }
  // Where the logo view is on the screen, so that a screenshot can be
  // checked against the pictures.
  if (const wxWindow* logo = FindWindow("logo")) {
    const wxRect v = logo->GetScreenRect();
    lines.push_back("view rect=" + std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.width) +
                    "x" + std::to_string(v.height));
  }
  lines.push_back("display depth=" + std::to_string(wxDisplayDepth()) +
                  " logo=" + (wxDisplayDepth() <= 8 ? "small" : "large"));
  if (const wxStatusBar* status = GetStatusBar()) {
    std::string line = "status panes=" + std::to_string(status->GetFieldsCount());
    line += " text=\"" + FromWx(status->GetStatusText(0)) + "\"";
    lines.push_back(line);
    // Each indicator's text and whether the pane has room for all of it.
    for (int i = 1; i < status->GetFieldsCount(); ++i) {
      const wxString text = status->GetStatusText(i);
      wxRect pane;
      if (text.empty() || !status->GetFieldRect(i, pane)) continue;
      const int needs = status->GetTextExtent(text).x;
      lines.push_back("status pane " + std::to_string(i) + " text=\"" + FromWx(text) + "\" " +
                      (pane.width >= needs + 2 * status->GetBorderX() ? "whole" : "cut"));
    }
  }
  return lines;
}

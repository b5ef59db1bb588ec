#include "receiver/app/tsrcvr_doc.h"

#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/message_box.h"
#include "receiver/app/app_texts.h"
#include "receiver/app/handover.h"
#include "receiver/app/main_frame.h"
#include "receiver/app/script_pause.h"
#include "receiver/app/script_runner.h"
#include "receiver/core/app_exception.h"
#include "receiver/core/file_exception.h"

wxIMPLEMENT_DYNAMIC_CLASS(CTsRcvrDoc, wxDocument);

void CTsRcvrDoc::RunImportCycle() {
  CMainFrame* frame = GetWindow();
  frame->m_Busy = true;
  try {
    ImportTransferFiles();
  } catch (const CAppException& e) {
    ShowUnhandledAppException(e);
  } catch (const CFileException& e) {
    plat::ReportFileException(rcvr::kAppTitle, e.Path(), e.Reason());
  }
  frame->m_Busy = false;
}

std::uint16_t CTsRcvrDoc::ImportTransferFiles() {
  CMainFrame* frame = GetWindow();
  const bool automaticReports = frame->m_OpenExcelAfterHotsync == 1;
  std::uint16_t status = 0;
  // Files that stayed where they were after their turn (they could not be
  // deleted or set aside): the next pass passes over them.
  std::set<std::string> stayed;
  for (bool tookAny = true; tookAny || frame->m_HandOverPending;) {
    // A request taken here is answered by this very pass.
    rcvr::TakeHandOverRequest();
    frame->m_HandOverPending = false;
    tookAny = false;
    for (const plat::FoundEntry& entry : plat::FindEntries(rcvr::DropFolder(), "*")) {
      if (entry.isFolder || entry.fullPath.empty() || stayed.count(entry.name)) continue;
      if (frame->m_CloseRequested) return status;
      tookAny = true;
      std::optional<plat::StartedProgram> started;
      std::pair<std::string, std::string> startedOn;  // script, title
      status = ImportTransferFile(entry.name, entry.fullPath);
      if (status == 0) {
        try {
          ProcessReport();
        } catch (const CAppException& e) {
          // Only a lookup that the file's own data fails raises this here (a
          // category or currency index that names nothing). The same data
          // would fail at every start and hold up every later file, so it is
          // reported, set aside and the cycle goes on. A file exception (the
          // report file cannot be written) still ends the cycle.
          ShowUnhandledAppException(e);
          rcvr::SetAsideTransferFile(entry.name, entry.fullPath);
          if (plat::FileExists(entry.fullPath)) stayed.insert(entry.name);
          continue;
        }
        if (automaticReports && m_pReport->Submitted == 0) {
          const std::string title = ReportFileTitle();
          const std::string script = frame->GetScriptName();
          started = StartScript(script, title);
          if (started) startedOn = {script, title};
        }
      } else {
        rcvr::ReportImportError(status);
      }
      // Also a file that failed to import: it would fail again next time.
      // Deleted once its script has started, before the pause: a receiver
      // ended during the pause leaves no file that would start it again.
      if (!plat::RemoveFile(entry.fullPath)) stayed.insert(entry.name);
      if (started) rcvr::PauseForScript(*frame, startedOn.first, startedOn.second, *started);
    }
  }
  return status;
}

void CTsRcvrDoc::RunScriptOnReport(const std::string& script, std::string_view title) {
  if (const auto started = StartScript(script, title))
    rcvr::PauseForScript(*GetWindow(), script, std::string(title), *started);
}

std::optional<plat::StartedProgram> CTsRcvrDoc::StartScript(const std::string& script, std::string_view title) {
  try {
    return rcvr::StartReportScript(script, title);
  } catch (...) {
    RepaintWindow();
    throw;
  }
}

CMainFrame* CTsRcvrDoc::GetWindow() {
  wxView* view = GetFirstView();
  auto* frame = view ? dynamic_cast<CMainFrame*>(view->GetFrame()) : nullptr;
  if (!frame) throw CAppException("CMainFrame* CTsRcvrDoc::GetWindow(void)", std::int16_t{3});
  return frame;
}

void CTsRcvrDoc::OnDataReleased() { RepaintWindow(); }

void CTsRcvrDoc::RepaintWindow() {
  wxView* view = GetFirstView();
  if (wxWindow* frame = view ? view->GetFrame() : nullptr) frame->Refresh();
}

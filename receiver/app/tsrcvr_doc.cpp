#include "receiver/app/tsrcvr_doc.h"

#include <vector>

#include "platform/files.h"
#include "platform/message_box.h"
#include "receiver/app/app_texts.h"
#include "receiver/app/handover.h"
#include "receiver/app/main_frame.h"
#include "receiver/app/script_runner.h"
#include "receiver/core/app_exception.h"
#include "receiver/core/file_exception.h"

wxIMPLEMENT_DYNAMIC_CLASS(CTsRcvrDoc, wxDocument);

bool CTsRcvrDoc::OnNewDocument() {
  if (!wxDocument::OnNewDocument()) return false;
  try {
    ImportTransferFiles();
  } catch (const CAppException& e) {
    ShowUnhandledAppException(e);
  } catch (const CFileException& e) {
    plat::ReportFileException(rcvr::kAppTitle, e.Path(), e.Reason());
  }
  return true;
}

std::uint16_t CTsRcvrDoc::ImportTransferFiles() {
  const bool automaticReports = GetWindow()->m_OpenExcelAfterHotsync == 1;
  const std::vector<plat::FoundEntry> entries = plat::FindEntries(rcvr::DropFolder(), "*");
  std::uint16_t status = 0;
  for (const plat::FoundEntry& entry : entries) {
    if (entry.isFolder || entry.fullPath.empty()) continue;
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
        continue;
      }
      if (automaticReports && m_pReport->Submitted == 0)
        DisplayTransmission(ReportFileTitle());
    } else {
      rcvr::ReportImportError(status);
    }
    // Also a file that failed to import: it would fail again next time.
    plat::RemoveFile(entry.fullPath);
  }
  return status;
}

void CTsRcvrDoc::DisplayTransmission(std::string_view title) {
  const std::string script = GetWindow()->GetScriptName();
  try {
    rcvr::RunReportScript(script, title);
  } catch (...) {
    RepaintWindow();
    throw;
  }
}

CMainFrame* CTsRcvrDoc::GetWindow() {
  wxView* view = GetFirstView();
  auto* frame = view ? dynamic_cast<CMainFrame*>(view->GetFrame()) : nullptr;
  if (!frame)
    throw CAppException("CMainFrame* CTsRcvrDoc::GetWindow(void)", std::int16_t{3});
  return frame;
}

void CTsRcvrDoc::OnDataReleased() { RepaintWindow(); }

void CTsRcvrDoc::RepaintWindow() {
  wxView* view = GetFirstView();
  if (wxWindow* frame = view ? view->GetFrame() : nullptr) frame->Refresh();
}

// The receiver's single document. Every start it empties the drop folder:
// each transfer file is imported, written as an expense report file, handed
// to the selected report script when automatic reports are on, and deleted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <wx/docview.h>

#include "platform/process.h"

#include "receiver/core/expense_document.h"

class CMainFrame;

class CTsRcvrDoc : public wxDocument, public CExpenseDocument {
 public:
  CTsRcvrDoc() = default;

  // The import cycle, with the window busy (main_frame.h). An exception that
  // leaves the cycle is reported here (start-up runs outside the handling
  // of window messages); the file being processed and the later ones stay
  // in the drop folder for the next start.
  void RunImportCycle();

  // The cycle; the result is the import status of the last file processed
  // (0 when there was none). It looks at the drop folder again after each
  // pass that took a file, so files that arrived meanwhile are taken too; a
  // transfer file is deleted once its script has started, before the pause; a
  // close asked for meanwhile stops it before the next file. A transfer file
  // whose own data makes the report fail (a lookup exception) is reported
  // and set aside, and the cycle goes on; it throws the file exceptions of
  // ProcessReport and what StartScript throws.
  std::uint16_t ImportTransferFiles();
  // Starts `script` ("- NONE - ": nothing) on the report `title` (cleaned
  // for file names) and pauses, as the cycle does for the selected script.
  // Throws CAppException.
  void RunScriptOnReport(const std::string& script, std::string_view title);
  // The start alone (nullopt for "- NONE - "); the cycle deletes the
  // transfer file between the start and the pause (script_pause.h).
  std::optional<plat::StartedProgram> StartScript(const std::string& script, std::string_view title);
  // The frame that holds the first view; throws CAppException (type 3) when
  // it is not the main window.
  CMainFrame* GetWindow();

 protected:
  void OnDataReleased() override;

 private:
  void RepaintWindow();

  wxDECLARE_DYNAMIC_CLASS(CTsRcvrDoc);
};

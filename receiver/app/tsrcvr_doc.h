// The receiver's single document. Every start it empties the drop folder:
// each transfer file is imported, written as an expense report file, handed
// to the selected report script when automatic reports are on, and deleted.
#pragma once

#include <cstdint>
#include <string_view>

#include <wx/docview.h>

#include "receiver/core/expense_document.h"

class CMainFrame;

class CTsRcvrDoc : public wxDocument, public CExpenseDocument {
 public:
  CTsRcvrDoc() = default;

  // The framework's preparation, then the import cycle. An exception that
  // leaves the cycle is reported here (start-up runs outside the handling of
  // window messages); the file being processed and the later ones stay in
  // the drop folder for the next start.
  bool OnNewDocument() override;

  // The cycle; the result is the import status of the last file processed
  // (0 when there was none). A transfer file whose own data makes the report
  // fail (a lookup exception) is reported and set aside, and the cycle goes
  // on; it throws the file exceptions of ProcessReport and what
  // DisplayTransmission throws.
  std::uint16_t ImportTransferFiles();
  // Starts the selected report script on the report `title` (cleaned for
  // file names) and pauses. Throws CAppException.
  void DisplayTransmission(std::string_view title);
  // The frame that holds the first view; throws CAppException (type 3) when
  // it is not the main window.
  CMainFrame* GetWindow();

 protected:
  void OnDataReleased() override;

 private:
  void RepaintWindow();

  wxDECLARE_DYNAMIC_CLASS(CTsRcvrDoc);
};

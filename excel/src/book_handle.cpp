/*
 * Ties a workbook's document to its session and hands out its sheets. A sheet's handle is made
 * once and then reused, so other code can compare handles to tell sheets apart. Going through
 * Sheets() first makes the copies still waiting, while SheetsAsIs() leaves them.
 */
#include "book_handle.h"

#include <com/sun/star/sheet/XSpreadsheet.hpp>

#include "office_text.h"
#include "session.h"

using namespace css;

namespace excel {

const uno::Reference<sheet::XSpreadsheets>& BookHandle::Sheets() {
  // Code that places the copies has to use SheetsAsIs(), as coming back here with copies still
  // waiting would start the placing again.
  if (!pendingCopies.empty()) PlacePendingCopies();
  return SheetsAsIs();
}

const uno::Reference<sheet::XSpreadsheets>& BookHandle::SheetsAsIs() {
  if (!spreadsheets_.is()) spreadsheets_ = doc_->getSheets();
  return spreadsheets_;
}

Session& BookHandle::Owner() const {
  auto session = session_.lock();
  if (!session || session->Ended()) throw ExcelError("The spreadsheet application has ended.");
  if (Closed()) throw ExcelError("The workbook has been closed.");
  return *session;  // kept alive by the Application that owns it
}

std::shared_ptr<SheetHandle> BookHandle::KnownSheet(const std::string& name) const {
  if (name.empty()) return nullptr;  // the name of a copy waiting unnamed
  for (const auto& s : sheets_)
    if (s->Name() == name) return s;
  return nullptr;
}

std::shared_ptr<SheetHandle> BookHandle::SheetNamed(const std::string& name) {
  if (auto known = KnownSheet(name)) return known;
  Session& session = Owner();
  uno::Reference<sheet::XSpreadsheet> sheet(Sheets()->getByName(ToOffice(name)), uno::UNO_QUERY_THROW);
  auto handle = std::make_shared<SheetHandle>(weak_from_this(), sheet, name, session.NewSheetId());
  sheets_.push_back(handle);
  return handle;
}

void BookHandle::Release() {
  pendingCopies.clear();
  sheets_.clear();
  spreadsheets_.clear();
  active.reset();
  formats_.Release();
  formulas_.Release();
  view_.Release();
  // Closed() turns true here, and from then on Owner() throws.
  doc_.clear();
}

}  // namespace excel

// The office instance behind an Application: its start and end, its
// workbooks, the write-behind and the counts. Only the layer's own sources
// include this (it brings in the office's types); it brings in the handles
// of workbooks and sheets with it.
#pragma once

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "book_handle.h"
#include "cell_reference.h"
#include "excel/excel.h"
#include "office_process.h"
#include "office_stats.h"
#include "office_text.h"
#include "parallel.h"
#include "platform/regional.h"
#include "sheet_handle.h"
#include "sheet_model.h"
#include "uno_connection.h"
#include "write_behind.h"

namespace excel {

class Session : public std::enable_shared_from_this<Session> {
 public:
  explicit Session(bool unattended);
  ~Session();

  void Start();  // starts and connects; throws ExcelError
  bool Ended() const { return ended_; }
  void CheckRunning() const;

  const css::uno::Reference<css::uno::XComponentContext>& Context() const { return connection_.remoteContext; }
  css::uno::Reference<css::frame::XDesktop2> Desktop() const { return desktop_; }

  std::shared_ptr<BookHandle> Open(const std::string& platformPath);
  void Closed(BookHandle* book);  // a workbook closed itself
  std::vector<std::shared_ptr<BookHandle>> books;
  std::shared_ptr<BookHandle> active;

  bool visible = false;
  bool displayAlerts = true;
  XlCalculation calculation = XlCalculation::Automatic;
  void ApplyCalculation(BookHandle& book);

  plat::RegionalSettings regional;

  // Write-behind, see WriteBehind.
  void Put(SheetHandle& sheet, long row, long column, PendingCell cell) {
    writes_.Put(sheet, row, column, std::move(cell));
  }
  void PutFormat(SheetHandle& sheet, const Area& area, std::int32_t key) { writes_.PutFormat(sheet, area, key); }
  // Makes the copies waiting, then sends every buffered write.
  void Flush();
  void FlushCell(SheetHandle& sheet, long row, long column) { writes_.SendCell(sheet, row, column, stats); }
  bool Holds(const SheetHandle& sheet) const { return writes_.Holds(sheet); }
  std::uint64_t NewSheetId() { return ++lastSheetId_; }

  // What the layer did, for TALLYSTRAND_OFFICE_STATS.
  OfficeStats stats;
  std::uint64_t CallsSent() const { return stats.CallsSent(); }

  void Quit() noexcept;    // closes every workbook unsaved, ends the office
  void Detach() noexcept;  // sends pending writes and leaves the office to the user
  // Quit() unattended or when no workbook is open (an office left on screen
  // with nothing to show would stay unseen for good), Detach() otherwise.
  void EndAtExit() noexcept;
  // The run's own folder for files being made (the office's, removed with
  // it); empty before the office started.
  std::string WorkFolder() const { return process_ ? process_->WorkFolder() : std::string(); }

 private:
  void ReportStats() noexcept { stats.Report(process_ ? process_->Restarts() : 0); }

  bool unattended_;
  bool attached_ = false;  // to a batch's office, which outlives this session
  bool ended_ = true;
  std::unique_ptr<OfficeProcess> process_;
  UnoConnection connection_;
  css::uno::Reference<css::frame::XDesktop2> desktop_;
  WriteBehind writes_;
  std::uint64_t lastSheetId_ = 0;
};

}  // namespace excel

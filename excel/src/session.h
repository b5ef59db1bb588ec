// Internal state behind the public handles: the office instance, its
// documents and sheets, the write buffer. Only the layer's own sources
// include this (it brings in the office's types).
#pragma once

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XFormulaParser.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <rtl/ustring.hxx>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "excel/excel.h"
#include "office_process.h"
#include "platform/regional.h"
#include "sheet_model.h"
#include "uno_connection.h"
#include "write_buffer.h"

namespace excel {

using rtl::OString;
using rtl::OUString;
using rtl::OUStringToOString;

// Windows-1252 <-> office text.
OUString ToOffice(std::string_view text);
std::string FromOffice(const OUString& text);

// A named value for the office's calls that take them.
css::beans::PropertyValue Property(const char* name, const css::uno::Any& value);

// Runs an office operation; any office exception becomes ExcelError with
// `description` (the application's wording for the failed member) followed
// by the office's own reason when it gives one.
// The office's exception message without the source location it appends.
std::string OfficeReason(const OUString& message);

template <typename F>
auto Guarded(const std::string& description, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const ExcelError&) {
    throw;
  } catch (const css::uno::Exception& e) {
    std::string reason = OfficeReason(e.Message);
    throw ExcelError(reason.empty() ? description : description + " (" + reason + ")");
  }
}

// The office's sheet size (1,024 columns unless its large sheets are on).
constexpr long kMaxRows = 1048576;
constexpr long kMaxColumns = 1024;

struct Rect {
  long top, left, bottom, right;  // 1-based, inclusive
};

// "A1", "$B$7", "A1:C4" (case ignored); false for anything else.
bool ParseCellReference(std::string_view reference, Rect& out);
std::string CellAddress(long row, long column, bool absolute);  // "$B$7"

struct FormatInfo {
  std::string code;  // application convention
  std::int16_t type = 0;  // css::util::NumberFormat flags
};

// Runs work(0) ... work(count - 1) on a few threads at once: each office
// call waits for its answer, and the waits overlap. The first failure ends
// the run and is rethrown.
void RunInParallel(std::size_t count, const std::function<void(std::size_t)>& work);

class Session;
class BookHandle;
class SheetHandle;

int SheetIndexOf(const SheetHandle& sheet);  // 0-based position in its workbook

class SheetHandle : public std::enable_shared_from_this<SheetHandle> {
 public:
  SheetHandle(std::weak_ptr<BookHandle> book, css::uno::Reference<css::sheet::XSpreadsheet> sheet,
              std::string name, std::uint64_t id)
      : book_(std::move(book)), sheet_(std::move(sheet)), name_(std::move(name)), id_(id) {}

  std::shared_ptr<BookHandle> Book() const;  // throws when the workbook is closed
  Session& Owner() const;                    // throws when the application has ended
  // The office's sheet. Asking for it (or for any interface below) makes the
  // copies still waiting first, so that the office's sheets are as the
  // layer's handles say.
  const css::uno::Reference<css::sheet::XSpreadsheet>& Sheet();
  // The office's sheet as it is, for reading what copies share with it.
  const css::uno::Reference<css::sheet::XSpreadsheet>& SheetAsIs() const { return sheet_; }
  // The sheet's other interfaces, asked for once (each asking is a call).
  const css::uno::Reference<css::table::XCellRange>& Cells();
  const css::uno::Reference<css::sheet::XCellRangeAddressable>& Addressable();
  const css::uno::Reference<css::container::XNamed>& Named();
  // Empty while the copy waits, unless it was named while waiting.
  const std::string& Name() const { return pendingCopy && pendingCopy->name ? *pendingCopy->name : name_; }
  void SetCachedName(std::string name) { name_ = std::move(name); }
  std::uint64_t Id() const { return id_; }

  // A copy not yet made in the office: made, with the copies waiting beside
  // it, when anything needs the office's sheets; under its name if it was
  // named while waiting.
  struct PendingCopy {
    std::shared_ptr<SheetHandle> source, before;
    std::optional<std::string> name;
  };
  std::optional<PendingCopy> pendingCopy;
  void Attach(css::uno::Reference<css::sheet::XSpreadsheet> sheet, std::string name) {
    sheet_ = std::move(sheet);
    name_ = std::move(name);
    pendingCopy.reset();
  }

  // Its cells as the layer knows them (a copy starts with its source's).
  SheetModel model;
  // Whether it is visible, as the layer last set or read it (a copy of a
  // visible sheet is visible); unknown otherwise.
  std::optional<bool> visible;
  // Reads the sheet's layout from the office, once: contents, notes and
  // number formats. Sends buffered writes first.
  void Learn();

 private:
  std::weak_ptr<BookHandle> book_;
  css::uno::Reference<css::sheet::XSpreadsheet> sheet_;
  css::uno::Reference<css::table::XCellRange> cells_;
  css::uno::Reference<css::sheet::XCellRangeAddressable> addressable_;
  css::uno::Reference<css::container::XNamed> named_;
  std::string name_;
  std::uint64_t id_;
};

class BookHandle : public std::enable_shared_from_this<BookHandle> {
 public:
  BookHandle(std::weak_ptr<Session> session, css::uno::Reference<css::sheet::XSpreadsheetDocument> doc,
             css::uno::Reference<css::uno::XComponentContext> context)
      : session_(std::move(session)), doc_(std::move(doc)), context_(std::move(context)) {}

  Session& Owner() const;  // throws when the application has ended or the book is closed
  const css::uno::Reference<css::sheet::XSpreadsheetDocument>& Doc() const { return doc_; }
  // Asked for once; the copies waiting are made first.
  const css::uno::Reference<css::sheet::XSpreadsheets>& Sheets();
  // As they are, copies waiting or not.
  const css::uno::Reference<css::sheet::XSpreadsheets>& SheetsAsIs();
  // Copies not yet made in the office, in the order they were asked for.
  std::vector<std::shared_ptr<SheetHandle>> pendingCopies;
  // Makes the waiting copies in the office, each at its place and under its
  // name (else as the application names copies: "Template (2)"). Throws on
  // failure; copies not made by then still wait.
  void PlacePendingCopies();
  // A new handle for a copy made later; it waits with the others.
  std::shared_ptr<SheetHandle> DeferCopy(const std::shared_ptr<SheetHandle>& source,
                                         const std::shared_ptr<SheetHandle>& before);
  bool Closed() const { return !doc_.is(); }

  // The canonical handle of the sheet with this exact name, made on first use.
  std::shared_ptr<SheetHandle> SheetNamed(const std::string& name);
  // The handle already made for the sheet with this exact name, if any.
  std::shared_ptr<SheetHandle> KnownSheet(const std::string& name) const;
  std::shared_ptr<SheetHandle> active;
  XlWindowState windowState = XlWindowState::Normal;

  const FormatInfo& Format(std::int32_t key);
  std::int32_t FormatKey(const std::string& officeCode);  // adds the code when new
  css::uno::Reference<css::sheet::XFormulaParser> Parser(bool applicationSyntax);

  // Converts formula text between the application's syntax and the office's
  // at a cell (1-based).
  // Cached by formula and cell: the office's text does not depend on the
  // sheet, as the application's syntax has no sheet-relative references.
  std::string OfficeFormula(std::string_view applicationFormula, long row, long column, const SheetHandle& sheet);
  std::string ApplicationFormula(const css::uno::Sequence<css::sheet::FormulaToken>& tokens, long row,
                                 long column, int sheetIndex);

  struct NamedRect {
    int sheetIndex;  // 0-based
    Rect rect;
  };
  std::map<std::string, std::optional<NamedRect>> globalNames;  // by upper-cased name

  void Release();  // forgets the document (after closing)
  // Holds back the office's own work on each change while the layer has
  // the workbook (on), or lets it catch up (off).
  void HoldBack(bool on);
  // Shows the active sheet in the workbook's window; held back, when the
  // workbook is left to the user, or now when `evenHeldBack` (for a save).
  void ShowActive(bool evenHeldBack = false);
  bool ViewBehind() const { return viewBehind_; }

 private:
  std::weak_ptr<Session> session_;
  css::uno::Reference<css::sheet::XSpreadsheetDocument> doc_;
  // The office's, for what the workbook asks of it while the session ends.
  css::uno::Reference<css::uno::XComponentContext> context_;
  css::uno::Reference<css::sheet::XSpreadsheets> spreadsheets_;
  std::vector<std::shared_ptr<SheetHandle>> sheets_;
  css::uno::Reference<css::util::XNumberFormats> formats_;
  std::map<std::int32_t, FormatInfo> formatInfo_;
  std::map<std::string, std::int32_t> formatKeys_;
  std::map<std::tuple<std::string, long, long>, std::string> officeFormulas_;
  css::uno::Reference<css::sheet::XFormulaParser> applicationParser_, officeParser_;
  // One waiting copy, made in front of the sheet it was copied before.
  void PlaceCopy(const std::shared_ptr<SheetHandle>& copy);
  // Makes one waiting copy at `position` (at the end when `appended`).
  void MakeCopy(const std::shared_ptr<SheetHandle>& copy, int position, bool appended);
  // Named copies of sheets the office has, made together: appended in their
  // final order, then the sheets that belong behind them moved to the end.
  // False, with nothing done, when their places cannot be worked out so.
  bool PlaceCopiesTogether(std::vector<std::shared_ptr<SheetHandle>>& copies);
  bool heldBack_ = false;
  bool formulaBarShown_ = true;  // as a new window has it
  void ShowFormulaBar(const css::uno::Reference<css::frame::XModel>& model, bool shown);
  bool viewBehind_ = false;  // the window shows another sheet than `active`
};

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

  // Write-behind: buffered cell writes and the sheets they are for.
  void Put(SheetHandle& sheet, long row, long column, PendingCell cell);
  // Buffers a number format for an area of the sheet.
  void PutFormat(SheetHandle& sheet, const Area& area, std::int32_t key);
  void Flush();
  // Sends the one buffered cell, if there is one.
  void FlushCell(SheetHandle& sheet, long row, long column);
  // Whether anything is buffered for the sheet.
  bool Holds(const SheetHandle& sheet) const;
  std::uint64_t NewSheetId() { return ++lastSheetId_; }

  // What the layer did, for TALLYSTRAND_OFFICE_STATS (see ReportStats).
  struct Stats {
    std::uint64_t flushes = 0, blocks = 0, cells = 0, copies = 0;
    std::map<std::string, double> seconds;  // by phase: start, open, copy, flush, calculate, save_xlsx...
    std::map<std::string, std::uint64_t> calls;  // messages sent, by phase
    // Messages sent before the first sheet copy and before the first save:
    // what lies between is the filling of the pages.
    std::optional<std::uint64_t> callsAtFirstCopy, callsAtFirstSave;
  } stats;
  std::uint64_t CallsSent() const { return connection_.counts ? connection_.counts->sent.load() : 0; }
  // Adds the time from its making to its end to one phase of the counts.
  class PhaseTimer {
   public:
    PhaseTimer(Session& session, std::string phase);
    ~PhaseTimer();
    PhaseTimer(const PhaseTimer&) = delete;
    PhaseTimer& operator=(const PhaseTimer&) = delete;

   private:
    Session& session_;
    std::string phase_;
    double start_;
    std::uint64_t calls_;
  };

  void Quit() noexcept;     // closes every workbook unsaved, ends the office
  void Detach() noexcept;   // sends pending writes and leaves the office to the user
  void EndAtExit() noexcept;  // Quit() unattended, Detach() otherwise

 private:
  // Appends one line of counts to the file TALLYSTRAND_OFFICE_STATS names.
  void ReportStats() noexcept;

  bool unattended_;
  bool ended_ = true;
  std::unique_ptr<OfficeProcess> process_;
  UnoConnection connection_;
  css::uno::Reference<css::frame::XDesktop2> desktop_;
  WriteBuffer buffer_;
  std::vector<FormatArea> pendingFormats_;
  void SendBlock(const PendingBlock& block, SheetHandle& sheet);
  void SendInParallel(const std::vector<std::pair<const PendingBlock*, std::shared_ptr<SheetHandle>>>& work);
  void SendFormats(std::vector<FormatArea> areas);
  std::map<std::uint64_t, std::weak_ptr<SheetHandle>> pendingSheets_;
  std::uint64_t lastSheetId_ = 0;
};

}  // namespace excel

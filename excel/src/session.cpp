/*
 * Buffers what a script writes to cells and number formats and sends it to the office in blocks,
 * since each call to the office waits for its answer. A Session starts the office, connects to it
 * and opens workbooks, whose handles give out sheet handles with a model of what is known of the
 * sheet. Put and PutFormat write to that model and to the buffers; Flush places waiting sheet
 * copies, then sends values, formulas and formats in that order. Learn flushes, then reads a sheet
 * into its model. Quit or Detach ends the session, also from the destructor or at exit.
 */
#include "session.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/AddressConvention.hpp>
#include <com/sun/star/sheet/XCalculatable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/FormulaLanguage.hpp>
#include <com/sun/star/sheet/FormulaMapGroup.hpp>
#include <com/sun/star/sheet/XFormulaOpCodeMapper.hpp>
#include <com/sun/star/sheet/XCellRangeFormula.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetCellRangeContainer.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XUniqueCellFormatRangesSupplier.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/sheet/XSheetOperation.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/table/CellAddress.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>
#include <osl/file.hxx>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <atomic>
#include <exception>
#include <filesystem>

#include "format_codes.h"
#include "platform/encoding.h"
#include "platform/message_box.h"
#include "platform/paths.h"

using namespace css;

namespace excel {

OUString ToOffice(std::string_view text) {
  return OUString(text.data(), static_cast<sal_Int32>(text.size()), RTL_TEXTENCODING_MS_1252);
}

// Characters that Windows-1252 lacks do not survive this, so a text read from the office and
// written back may differ; Learn() tests for it before it marks a text as fit to be written again.
std::string FromOffice(const OUString& text) {
  const OString narrow = OUStringToOString(text, RTL_TEXTENCODING_MS_1252);
  return std::string(narrow.getStr(), static_cast<std::size_t>(narrow.getLength()));
}

std::string OfficeReason(const OUString& message) {
  std::string text = FromOffice(message);
  // An office message may end in a source position: "Cannot open file at ./x.cxx:12" becomes
  // "Cannot open file". The marker counts only at the start or after a space, so a word that ends
  // in "at" is left alone.
  std::size_t at = text.rfind("at ./");
  if (at == 0 || (at != std::string::npos && text[at - 1] == ' ')) text.erase(at);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
  return text;
}

namespace {

// Reads one cell such as "B12" or "$B$12" and accepts nothing after it. The results are set only
// on success, so a failed call leaves the caller's row and column as they were.
bool ParseCell(std::string_view s, long& row, long& column) {
  std::size_t i = 0;
  if (i < s.size() && s[i] == '$') ++i;
  long col = 0;
  std::size_t letters = 0;
  while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) {
    // Letters count in base 26 with A as 1 and no zero: "AB" is 1 * 26 + 2 = 28.
    col = col * 26 + (std::toupper(static_cast<unsigned char>(s[i])) - 'A' + 1);
    ++i;
    // The limits on letters and digits keep the sums small, whatever the length of the input; the
    // sheet's own limits are tested at the end.
    if (++letters > 3) return false;
  }
  if (letters == 0) return false;
  if (i < s.size() && s[i] == '$') ++i;
  long r = 0;
  std::size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    r = r * 10 + (s[i] - '0');
    ++i;
    if (++digits > 7) return false;
  }
  if (digits == 0 || i != s.size() || r < 1 || r > kMaxRows || col > kMaxColumns) return false;
  row = r;
  column = col;
  return true;
}

}  // namespace

bool ParseCellReference(std::string_view reference, Rect& out) {
  const std::size_t colon = reference.find(':');
  long r1, c1, r2, c2;
  if (colon == std::string_view::npos) {
    if (!ParseCell(reference, r1, c1)) return false;
    out = {r1, c1, r1, c1};
    return true;
  }
  if (!ParseCell(reference.substr(0, colon), r1, c1) || !ParseCell(reference.substr(colon + 1), r2, c2))
    return false;
  // Corners may come in either order: "D4:B2" gives rows 2 to 4 and columns 2 to 4.
  out = {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
  return true;
}

std::string CellAddress(long row, long column, bool absolute) {
  std::string letters;
  // The reverse of ParseCell's sum; 1 is subtracted since no letter stands for zero. Column 28: 27
  // % 26 = 1 gives B, then 27 / 26 = 1 gives A, so "AB". The last letter comes out first, hence
  // the insertion at the front.
  for (long c = column; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return absolute ? "$" + letters + "$" + std::to_string(row) : letters + std::to_string(row);
}

// ---- sheets and books

int SheetIndexOf(const SheetHandle& sheet) {
  // Asked from the office each time, because adding or moving sheets changes the index.
  return const_cast<SheetHandle&>(sheet).Addressable()->getRangeAddress().Sheet;
}

const uno::Reference<sheet::XSpreadsheet>& SheetHandle::Sheet() {
  if (auto book = book_.lock(); book && !book->pendingCopies.empty()) book->PlacePendingCopies();
  return sheet_;
}

// Each asks for the sheet first: a copy of it may be waiting, and must be
// made before the office changes it.
const uno::Reference<table::XCellRange>& SheetHandle::Cells() {
  const auto& sheet = Sheet();
  // Asking a remote object for another interface is a call to the office, so the answer is kept.
  if (!cells_.is()) cells_.set(sheet, uno::UNO_QUERY_THROW);
  return cells_;
}

const uno::Reference<sheet::XCellRangeAddressable>& SheetHandle::Addressable() {
  const auto& sheet = Sheet();
  if (!addressable_.is()) addressable_.set(sheet, uno::UNO_QUERY_THROW);
  return addressable_;
}

const uno::Reference<container::XNamed>& SheetHandle::Named() {
  const auto& sheet = Sheet();
  if (!named_.is()) named_.set(sheet, uno::UNO_QUERY_THROW);
  return named_;
}

const uno::Reference<sheet::XSpreadsheets>& BookHandle::Sheets() {
  if (!pendingCopies.empty()) PlacePendingCopies();
  return SheetsAsIs();
}

const uno::Reference<sheet::XSpreadsheets>& BookHandle::SheetsAsIs() {
  if (!spreadsheets_.is()) spreadsheets_ = doc_->getSheets();
  return spreadsheets_;
}

namespace {

std::vector<table::CellRangeAddress> ContentAddresses(const uno::Reference<table::XCellRange>& range, sal_Int16 flags) {
  uno::Reference<sheet::XCellRangesQuery> query(range, uno::UNO_QUERY_THROW);
  const auto found = query->queryContentCells(flags)->getRangeAddresses();
  return std::vector<table::CellRangeAddress>(found.begin(), found.end());
}

Area AreaOf(const table::CellRangeAddress& a) {
  // Both forms include their last row and column, so 1 is added to all four: rows 0 to 9 become 1
  // to 10.
  return Area{a.StartRow + 1, a.StartColumn + 1, a.EndRow + 1, a.EndColumn + 1};
}

}  // namespace

// Reads contents, notes, hand-set row heights and number formats into a new layout and swaps it in
// at the end. A call that fails on the way leaves the old layout in place, and whatever else
// shares the old one keeps it unchanged.
void SheetHandle::Learn() {
  Session& session = Owner();
  // What waits in the buffer would be missing from what is read. This comes before the timer, so
  // that its time is counted under "flush" alone.
  session.Flush();
  Session::PhaseTimer timer(session, "learn");
  auto layout = std::make_shared<SheetLayout>();
  layout->names = model.layout->names;  // names do not change
  const uno::Reference<table::XCellRange>& whole = Cells();
  if (!visible) {
    bool shown = true;
    uno::Reference<beans::XPropertySet>(sheet_, uno::UNO_QUERY_THROW)->getPropertyValue("IsVisible") >>= shown;
    visible = shown;  // and so each copy made of it now
  }

  // Contents of the used area, with its formula cells told apart.
  uno::Reference<sheet::XSheetCellCursor> cursor = sheet_->createCursor();
  uno::Reference<sheet::XUsedAreaCursor> used(cursor, uno::UNO_QUERY_THROW);
  // The cursor jumps to the first used cell and then stretches to the last. The area need not
  // begin at A1, which is why its start is added to the positions below.
  used->gotoStartOfUsedArea(false);
  used->gotoEndOfUsedArea(true);
  const auto a = uno::Reference<sheet::XCellRangeAddressable>(cursor, uno::UNO_QUERY_THROW)->getRangeAddress();
  auto range = whole->getCellRangeByPosition(a.StartColumn, a.StartRow, a.EndColumn, a.EndRow);
  // The data array holds values, with a formula's result in place of the formula; the formula
  // array holds texts. Neither says plainly which cells are formulas, so their areas are asked for
  // separately.
  const auto data = uno::Reference<sheet::XCellRangeData>(range, uno::UNO_QUERY_THROW)->getDataArray();
  const auto formulas = uno::Reference<sheet::XCellRangeFormula>(range, uno::UNO_QUERY_THROW)->getFormulaArray();
  std::vector<Area> formulaAreas;
  for (const auto& f : ContentAddresses(range, sheet::CellFlags::FORMULA)) formulaAreas.push_back(AreaOf(f));
  for (sal_Int32 r = 0; r < data.getLength() && r < formulas.getLength(); ++r) {
    for (sal_Int32 c = 0; c < data[r].getLength() && c < formulas[r].getLength(); ++c) {
      // Array indexes start at 0 within the used area: with StartRow 2, the first array row is
      // sheet row 3.
      const CellPos at{a.StartRow + r + 1, a.StartColumn + c + 1};
      const std::string formula = FromOffice(formulas[r][c]);
      SheetLayout::Cell cell;
      if (std::any_of(formulaAreas.begin(), formulaAreas.end(),
                      [&](const Area& f) { return f.Contains(at.row, at.column); })) {
        cell.kind = SheetLayout::Cell::Kind::Formula;
        cell.text = formula;
      } else if (double number = 0; data[r][c] >>= number) {
        cell.kind = SheetLayout::Cell::Kind::Number;
        cell.number = number;
        cell.text = formula;
      } else if (OUString text; (data[r][c] >>= text) && !text.isEmpty()) {
        cell.kind = SheetLayout::Cell::Kind::Text;
        cell.text = FromOffice(text);
        // True when the text comes back from Windows-1252 unchanged. A character lost on the way
        // would make writing the cell again alter it.
        cell.refill = ToOffice(cell.text) == text;
      } else {
        continue;  // empty
      }
      layout->cells[at] = std::move(cell);
    }
  }
  // Rows whose height is set by hand: the office keeps it whatever the
  // cells hold. Asked row by row, on a few threads.
  {
    uno::Reference<container::XIndexAccess> rows(
        uno::Reference<table::XColumnRowRange>(range, uno::UNO_QUERY_THROW)->getRows(), uno::UNO_QUERY_THROW);
    // Threads write neighbouring elements at once; a vector of bool packs them into shared bits,
    // which would let one thread undo another's write.
    std::vector<char> byHand(static_cast<std::size_t>(a.EndRow - a.StartRow + 1), 0);
    RunInParallel(byHand.size(), [&](std::size_t i) {
      uno::Reference<beans::XPropertySet> row(rows->getByIndex(static_cast<sal_Int32>(i)), uno::UNO_QUERY_THROW);
      bool fitted = true;
      row->getPropertyValue("OptimalHeight") >>= fitted;
      byHand[i] = !fitted;
    });
    // Done after the threads have ended, as a set cannot take insertions from several at once.
    for (std::size_t i = 0; i < byHand.size(); ++i)
      if (byHand[i]) layout->rowsSetByHand.insert(a.StartRow + 1 + static_cast<long>(i));
  }
  // Texts with attributes of their own within the cell.
  for (const auto& f : ContentAddresses(whole, sheet::CellFlags::FORMATTED)) {
    // Writing such a text back as a plain string would lose these attributes, so it is marked
    // unfit even if its characters survive.
    const Area area = AreaOf(f);
    for (long r = area.top; r <= area.bottom; ++r)
      for (long c = area.left; c <= area.right; ++c)
        if (auto cell = layout->cells.find(CellPos{r, c}); cell != layout->cells.end()) cell->second.refill = false;
  }
  // Empty cells with a note are recorded too. Flush() looks notes up before it lets an empty
  // filler stand in a cell whose formula is still to come.
  for (const auto& n : ContentAddresses(whole, sheet::CellFlags::ANNOTATION)) {
    const Area area = AreaOf(n);
    for (long r = area.top; r <= area.bottom; ++r)
      for (long c = area.left; c <= area.right; ++c) layout->notes.insert(CellPos{r, c});
  }

  // Number formats: the sheet in areas of one cell format each.
  uno::Reference<sheet::XUniqueCellFormatRangesSupplier> unique(sheet_, uno::UNO_QUERY_THROW);
  const auto groups = unique->getUniqueCellFormatRanges();
  for (sal_Int32 i = 0; i < groups->getCount(); ++i) {
    uno::Reference<sheet::XSheetCellRanges> ranges(groups->getByIndex(i), uno::UNO_QUERY_THROW);
    sal_Int32 key = 0;
    uno::Reference<beans::XPropertySet>(ranges, uno::UNO_QUERY_THROW)->getPropertyValue("NumberFormat") >>= key;
    // Areas with key 0 are left out; FormatKeyAt takes a cell without an entry as key 0.
    if (key == 0) continue;
    for (const auto& address : ranges->getRangeAddresses()) layout->formats.emplace_back(AreaOf(address), key);
  }
  layout->learned = true;
  model.layout = std::move(layout);
  model.Relearned();
}

std::shared_ptr<BookHandle> SheetHandle::Book() const {
  auto book = book_.lock();
  if (!book || book->Closed()) throw ExcelError("The workbook has been closed.");
  return book;
}

Session& SheetHandle::Owner() const { return Book()->Owner(); }

Session& BookHandle::Owner() const {
  // The session is checked first: ending it also releases its workbooks, and the script should
  // then hear that the application has ended, not that the workbook was closed.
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
  // A sheet already known gets its existing handle back, so everything that refers to it shares
  // one model and id. Another name is looked up in the office, which throws when the workbook has
  // no such sheet.
  if (auto known = KnownSheet(name)) return known;
  Session& session = Owner();
  uno::Reference<sheet::XSpreadsheet> sheet(Sheets()->getByName(ToOffice(name)), uno::UNO_QUERY_THROW);
  // The id, not the name or position, marks this sheet's entries in the buffers.
  auto handle = std::make_shared<SheetHandle>(weak_from_this(), sheet, name, session.NewSheetId());
  sheets_.push_back(handle);
  return handle;
}

const FormatInfo& BookHandle::Format(std::int32_t key) {
  auto found = formatInfo_.find(key);
  if (found != formatInfo_.end()) return found->second;
  if (!formats_.is()) {
    uno::Reference<util::XNumberFormatsSupplier> supplier(doc_, uno::UNO_QUERY_THROW);
    formats_ = supplier->getNumberFormats();
  }
  auto props = formats_->getByKey(key);
  OUString code;
  props->getPropertyValue("FormatString") >>= code;
  FormatInfo info;
  props->getPropertyValue("Type") >>= info.type;
  // Kept in the application's convention, so callers can compare it with "General"; the type stays
  // the office's set of bits.
  info.code = ApplicationFormatFromOffice(FromOffice(code));
  return formatInfo_[key] = info;
}

std::int32_t BookHandle::FormatKey(const std::string& officeCode) {
  auto found = formatKeys_.find(officeCode);
  if (found != formatKeys_.end()) return found->second;
  if (!formats_.is()) {
    uno::Reference<util::XNumberFormatsSupplier> supplier(doc_, uno::UNO_QUERY_THROW);
    formats_ = supplier->getNumberFormats();
  }
  // Codes are looked up as en-US whatever language the office runs in, which is the form
  // OfficeFormatFromApplication produces.
  const lang::Locale english("en", "US", "");
  const OUString code = ToOffice(officeCode);
  sal_Int32 key = formats_->queryKey(code, english, false);
  if (key < 0) key = formats_->addNew(code, english);
  return formatKeys_[officeCode] = key;
}

uno::Reference<sheet::XFormulaParser> BookHandle::Parser(bool applicationSyntax) {
  auto& parser = applicationSyntax ? applicationParser_ : officeParser_;
  if (parser.is()) return parser;
  // One parser reads and prints the application's syntax (A1 references,
  // "Sheet!A1", its function names, "," between arguments); the other prints
  // what the office takes through its API ("$Sheet.A1", ";").
  uno::Reference<lang::XMultiServiceFactory> factory(doc_, uno::UNO_QUERY_THROW);
  parser.set(factory->createInstance("com.sun.star.sheet.FormulaParser"), uno::UNO_QUERY_THROW);
  uno::Reference<sheet::XFormulaOpCodeMapper> mapper(
      factory->createInstance("com.sun.star.sheet.FormulaOpCodeMapper"), uno::UNO_QUERY_THROW);
  uno::Reference<beans::XPropertySet> props(parser, uno::UNO_QUERY_THROW);
  props->setPropertyValue("CompileEnglish", uno::Any(true));
  props->setPropertyValue("FormulaConvention", uno::Any(applicationSyntax ? sheet::AddressConvention::XL_A1
                                                                          : sheet::AddressConvention::OOO));
  props->setPropertyValue(
      "OpCodeMap", uno::Any(mapper->getAvailableMappings(
                       applicationSyntax ? sheet::FormulaLanguage::XL_ENGLISH : sheet::FormulaLanguage::API,
                       sheet::FormulaMapGroup::ALL_EXCEPT_SPECIAL)));
  return parser;
}

namespace {

table::CellAddress At(long row, long column, int sheetIndex) {
  return table::CellAddress(static_cast<sal_Int16>(sheetIndex), static_cast<sal_Int32>(column - 1),
                            static_cast<sal_Int32>(row - 1));
}

}  // namespace

std::string BookHandle::OfficeFormula(std::string_view applicationFormula, long row, long column,
                                      const SheetHandle& sheet) {
  const auto key = std::make_tuple(std::string(applicationFormula), row, column);
  if (auto found = officeFormulas_.find(key); found != officeFormulas_.end()) return found->second;
  const auto at = At(row, column, SheetIndexOf(sheet));
  // The application's parser turns the text into tokens and the office's parser prints them:
  // "=SUM(Data!A1,B2)" becomes "=SUM($Data.A1;B2)". Both work from the same cell, so relative
  // references keep their meaning.
  const auto tokens = Parser(true)->parseFormula(ToOffice(applicationFormula), at);
  OUString office = Parser(false)->printFormula(tokens, at);
  if (!office.startsWith("=")) office = "=" + office;
  return officeFormulas_[key] = FromOffice(office);
}

std::string BookHandle::ApplicationFormula(const uno::Sequence<sheet::FormulaToken>& tokens, long row, long column,
                                           int sheetIndex) {
  OUString text = Parser(true)->printFormula(tokens, At(row, column, sheetIndex));
  if (!text.startsWith("=")) text = "=" + text;
  return FromOffice(text);
}

// Lets go of the office objects this handle keeps, which must happen while the connection works:
// Quit() and Detach() release the workbooks before they close it. Scripts may still hold handles
// after this.
void BookHandle::Release() {
  pendingCopies.clear();
  sheets_.clear();
  spreadsheets_.clear();
  officeFormulas_.clear();
  active.reset();
  formats_.clear();
  context_.clear();
  applicationParser_.clear();
  officeParser_.clear();
  doc_.clear();
}

// ---- the session

namespace {

// Sessions still open. An Application kept in a global ends after main()
// returns, when the UNO libraries loaded since have already torn down their
// own state; an exit handler registered after the first connection runs
// before that teardown and ends every session while the bridge still works.
std::mutex gLiveMutex;
std::vector<std::weak_ptr<Session>>* gLive = nullptr;

void EndLiveSessions() {
  std::vector<std::shared_ptr<Session>> sessions;
  {
    std::lock_guard<std::mutex> lock(gLiveMutex);
    if (!gLive) return;
    for (auto& weak : *gLive)
      if (auto s = weak.lock()) sessions.push_back(std::move(s));
    gLive->clear();
  }
  // The sessions are ended outside the lock, since this may take long; the strong pointers keep
  // them alive meanwhile.
  for (auto& s : sessions) s->EndAtExit();
}

void RegisterLive(const std::shared_ptr<Session>& session) {
  std::lock_guard<std::mutex> lock(gLiveMutex);
  if (!gLive) {
    gLive = new std::vector<std::weak_ptr<Session>>();  // outlives every exit handler
    std::atexit(EndLiveSessions);
  }
  // The list holds weak pointers, so it keeps no session alive; entries of sessions already gone
  // are dropped here, so that they do not pile up in a long run.
  std::erase_if(*gLive, [](const auto& w) { return w.expired(); });
  gLive->push_back(session);
}

}  // namespace

Session::Session(bool unattended) : unattended_(unattended) {}

void Session::EndAtExit() noexcept {
  // Unattended, nobody could close the office, so it is ended; on screen it stays with the user.
  if (unattended_) Quit();
  else Detach();
}

Session::~Session() { EndAtExit(); }

void Session::CheckRunning() const {
  if (ended_) throw ExcelError("The spreadsheet application has ended.");
}

void Session::Start() {
  PhaseTimer timer(*this, "start");
  regional = plat::LoadRegionalSettings();
  process_ = std::make_unique<OfficeProcess>(unattended_);
  // A failure on the way closes the connection, then destroys the process object, whose destructor
  // ends the office and removes its folder. ended_ is cleared last, once everything has worked.
  try {
    // 30 seconds, as long as a slow first start of the office takes; a seam
    // lets tests wait less.
    double seconds = 30;
    if (const char* wait = std::getenv("TALLYSTRAND_OFFICE_CONNECT_SECONDS")) seconds = std::atof(wait);
    connection_ = ConnectToOffice(*process_, seconds);
    desktop_ = frame::Desktop::create(connection_.remoteContext);
    // Needs the session to be owned by a shared_ptr already, so it cannot move into the
    // constructor.
    RegisterLive(shared_from_this());
  } catch (const uno::Exception& e) {
    connection_.Close();
    process_.reset();
    throw ExcelError("Cannot start the spreadsheet application: " + OfficeReason(e.Message));
  } catch (...) {
    connection_.Close();
    process_.reset();
    throw;
  }
  ended_ = false;
}

namespace {

beans::PropertyValue Property(const char* name, const uno::Any& value) {
  beans::PropertyValue p;
  p.Name = OUString::createFromAscii(name);
  p.Value = value;
  return p;
}

bool IsTemplateName(const std::string& path) {
  auto dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = path.substr(dot + 1);
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == "xlt" || ext == "xltx" || ext == "xltm" || ext == "ots" || ext == "ott";
}

}  // namespace

std::shared_ptr<BookHandle> Session::Open(const std::string& platformPath) {
  CheckRunning();
  Flush();
  const std::string host = plat::HostPath(platformPath);
  std::error_code ec;
  // Tested here so that the script gets the application's wording with the path it passed, not the
  // office's load error.
  if (!std::filesystem::is_regular_file(host, ec)) {
    throw ExcelError("'" + platformPath +
                     "' could not be found. Check the spelling of the file name, and verify that the file "
                     "location is correct.");
  }
  const std::string absolute = std::filesystem::absolute(host, ec).string();
  OUString url;
  // The host path is read as UTF-8, unlike cell texts; ToOffice() would garble names outside
  // ASCII.
  if (osl::FileBase::getFileURLFromSystemPath(OUString(absolute.c_str(), static_cast<sal_Int32>(absolute.size()), RTL_TEXTENCODING_UTF8), url) != osl::FileBase::E_None)
    throw ExcelError("'" + platformPath + "' could not be opened.");

  PhaseTimer timer(*this, "open");
  return Guarded("Method 'Open' of object 'Workbooks' failed", [&] {
    uno::Sequence<beans::PropertyValue> args(3);
    auto* a = args.getArray();
    // A template opens as a new, unnamed workbook, so a later save does not go to the template
    // itself.
    a[0] = Property("AsTemplate", uno::Any(IsTemplateName(platformPath)));
    // An on-screen session not yet made visible loads the file without showing a window; a
    // headless office shows none anyway.
    a[1] = Property("Hidden", uno::Any(!unattended_ && !visible ? true : false));
    a[2] = Property("MacroExecutionMode", uno::Any(sal_Int16(0)));  // NEVER_EXECUTE
    uno::Reference<frame::XComponentLoader> loader(desktop_, uno::UNO_QUERY_THROW);
    auto component = loader->loadComponentFromURL(url, "_blank", 0, args);
    uno::Reference<sheet::XSpreadsheetDocument> doc(component, uno::UNO_QUERY);
    // The office also loads files that are no spreadsheets, such as text documents; these are
    // closed again before the error, or they would stay open in it.
    if (!doc.is()) {
      uno::Reference<util::XCloseable> closeable(component, uno::UNO_QUERY);
      if (closeable.is()) closeable->close(true);
      throw ExcelError("'" + platformPath + "' is not a workbook.");
    }
    auto book = std::make_shared<BookHandle>(weak_from_this(), doc, Context());
    // The sheet the file was saved with in front, as the application shows it.
    std::string first;
    uno::Reference<frame::XModel> model(doc, uno::UNO_QUERY);
    uno::Reference<sheet::XSpreadsheetView> view(model.is() ? model->getCurrentController() : nullptr,
                                                 uno::UNO_QUERY);
    if (view.is()) {
      uno::Reference<container::XNamed> named(view->getActiveSheet(), uno::UNO_QUERY);
      if (named.is()) first = FromOffice(named->getName());
    }
    if (first.empty()) {
      const auto names = doc->getSheets()->getElementNames();
      if (names.getLength() > 0) first = FromOffice(names[0]);
    }
    if (!first.empty()) book->active = book->SheetNamed(first);
    ApplyCalculation(*book);
    book->HoldBack(true);
    // Listed at the end, so that a workbook that failed in an earlier step is neither among the
    // books nor active.
    books.push_back(book);
    active = book;
    return book;
  });
}

void BookHandle::HoldBack(bool on) {
  // The office counts the locks on a document's controllers: locking twice would need two unlocks,
  // so a repeated call does nothing.
  if (heldBack_ == on || !doc_.is()) return;
  // While the layer has the workbook, the office keeps no undo steps and
  // does not repaint; when the layer leaves it to the user, it repaints
  // once. Saving and calculating need neither: a save is given the active
  // sheet first. (Row heights are fitted as cells change: fitting them all
  // at the end costs more.)
  uno::Reference<beans::XPropertySet> props(doc_, uno::UNO_QUERY_THROW);
  props->setPropertyValue("IsUndoEnabled", uno::Any(!on));
  uno::Reference<frame::XModel> model(doc_, uno::UNO_QUERY_THROW);
  if (on) model->lockControllers();
  else model->unlockControllers();
  heldBack_ = on;
  // The formula bar's name box lists every sheet's names, and fills itself
  // again on every sheet copy: it is put away while the layer has the
  // workbook and comes back, filled once, when the user gets it.
  if (formulaBarShown_ == on) ShowFormulaBar(model, !on);
  // Comes after heldBack_ has changed; before that, ShowActive() would put the switch off again.
  if (!on && viewBehind_) ShowActive();
}

void BookHandle::ShowFormulaBar(const uno::Reference<frame::XModel>& model, bool shown) {
  uno::Reference<frame::XController> controller = model->getCurrentController();
  uno::Reference<frame::XDispatchProvider> frame(controller.is() ? controller->getFrame() : nullptr, uno::UNO_QUERY);
  if (!frame.is()) return;  // no window: no formula bar
  auto helper = frame::DispatchHelper::create(context_);
  uno::Sequence<beans::PropertyValue> args(1);
  args.getArray()[0] = Property("InputLineVisible", uno::Any(shown));
  helper->executeDispatch(frame, ".uno:InputLineVisible", "", 0, args);
  formulaBarShown_ = shown;
}

void BookHandle::ShowActive(bool evenHeldBack) {
  // While the workbook is held back the switch is only noted, and HoldBack(false) makes up for it;
  // evenHeldBack switches at once.
  viewBehind_ = heldBack_ && !evenHeldBack;
  if (viewBehind_ || !active || !doc_.is()) return;
  uno::Reference<frame::XModel> model(doc_, uno::UNO_QUERY);
  if (!model.is()) return;
  uno::Reference<sheet::XSpreadsheetView> view(model->getCurrentController(), uno::UNO_QUERY);
  if (view.is()) view->setActiveSheet(active->Sheet());
}

void Session::ApplyCalculation(BookHandle& book) {
  uno::Reference<sheet::XCalculatable> calc(book.Doc(), uno::UNO_QUERY_THROW);
  calc->enableAutomaticCalculation(calculation != XlCalculation::Manual);
}

void Session::Closed(BookHandle* book) {
  std::erase_if(books, [&](const auto& b) { return b.get() == book; });
  // When the active workbook closes, the last of those left in the list takes its place.
  if (active.get() == book) active = books.empty() ? nullptr : books.back();
}

void Session::Put(SheetHandle& sheet, long row, long column, PendingCell cell) {
  pendingSheets_[sheet.Id()] = sheet.weak_from_this();
  // The model answers reads without the office; the buffer holds what is still to be sent. The
  // cell is copied into the first before it is moved into the second, as the other order would
  // store an emptied cell.
  sheet.model.written[CellPos{row, column}] = cell;
  buffer_.Put(sheet.Id(), row, column, std::move(cell));
}

void Session::PutFormat(SheetHandle& sheet, const Area& area, std::int32_t key) {
  pendingSheets_[sheet.Id()] = sheet.weak_from_this();
  sheet.model.formatsSet.emplace_back(area, key);
  pendingFormats_.push_back(FormatArea{sheet.Id(), area, key});
}

bool Session::Holds(const SheetHandle& sheet) const {
  if (buffer_.HoldsSheet(sheet.Id())) return true;
  return std::any_of(pendingFormats_.begin(), pendingFormats_.end(),
                     [&](const FormatArea& f) { return f.sheet == sheet.Id(); });
}

void Session::SendBlock(const PendingBlock& block, SheetHandle& handle) {
  // A block's positions count from 1 and its edges belong to it: B2 to D3 is asked for as (1, 1,
  // 3, 2).
  auto range = handle.Cells()->getCellRangeByPosition(block.left - 1, block.top - 1, block.right() - 1, block.bottom() - 1);
  // The office takes arrays of exactly the range's size, so all rows of a block must be as wide as
  // the first.
  const sal_Int32 width = static_cast<sal_Int32>(block.rows[0].size());
  if (block.kind == BlockKind::Clear) {
    // Contents go; formats and notes stay, as when a cell is emptied.
    using namespace sheet::CellFlags;
    uno::Reference<sheet::XSheetOperation>(range, uno::UNO_QUERY_THROW)->clearContents(VALUE | DATETIME | STRING | FORMULA);
  } else if (block.kind == BlockKind::Formulas) {
    uno::Sequence<uno::Sequence<OUString>> data(static_cast<sal_Int32>(block.rows.size()));
    auto* rows = data.getArray();
    for (std::size_t r = 0; r < block.rows.size(); ++r) {
      rows[r].realloc(width);
      auto* out = rows[r].getArray();
      for (sal_Int32 c = 0; c < width; ++c) out[c] = ToOffice(block.rows[r][c].text);
    }
    uno::Reference<sheet::XCellRangeFormula>(range, uno::UNO_QUERY_THROW)->setFormulaArray(data);
  } else {
    // Values go typed, a number as a double and a text as a string that is not interpreted: "1-2"
    // stays a text, where the formula array above could turn it into a date.
    uno::Sequence<uno::Sequence<uno::Any>> data(static_cast<sal_Int32>(block.rows.size()));
    auto* rows = data.getArray();
    for (std::size_t r = 0; r < block.rows.size(); ++r) {
      rows[r].realloc(width);
      auto* out = rows[r].getArray();
      for (sal_Int32 c = 0; c < width; ++c) {
        const PendingCell& cell = block.rows[r][c];
        switch (cell.kind) {
          case PendingCell::Kind::Number: out[c] <<= cell.number; break;
          case PendingCell::Kind::Text: out[c] <<= ToOffice(cell.text); break;
          default: out[c] <<= OUString(); break;  // an empty text leaves the cell empty
        }
      }
    }
    uno::Reference<sheet::XCellRangeData>(range, uno::UNO_QUERY_THROW)->setDataArray(data);
  }
}

void Session::SendFormats(std::vector<FormatArea> areas) {
  if (areas.empty() || books.empty()) return;
  std::map<std::uint64_t, int> sheetIndex;  // sheets do not move while this runs
  // Areas with one key form a group, so a format used in many places costs a few calls per
  // workbook, not a call for each area.
  for (const FormatGroup& group : GroupFormatAreas(areas)) {
    // One list of ranges per workbook, its format set in one call.
    std::map<BookHandle*, std::vector<table::CellRangeAddress>> byBook;
    for (const FormatArea& f : group.areas) {
      auto handle = pendingSheets_[f.sheet].lock();
      if (!handle) continue;  // its workbook was closed
      auto book = handle->Book();
      auto index = sheetIndex.find(f.sheet);
      if (index == sheetIndex.end()) index = sheetIndex.emplace(f.sheet, SheetIndexOf(*handle)).first;
      table::CellRangeAddress a;
      a.Sheet = static_cast<sal_Int16>(index->second);
      a.StartColumn = f.area.left - 1;
      a.StartRow = f.area.top - 1;
      a.EndColumn = f.area.right - 1;
      a.EndRow = f.area.bottom - 1;
      byBook[book.get()].push_back(a);
    }
    for (auto& [book, addresses] : byBook) {
      uno::Reference<lang::XMultiServiceFactory> factory(book->Doc(), uno::UNO_QUERY_THROW);
      uno::Reference<sheet::XSheetCellRangeContainer> ranges(
          factory->createInstance("com.sun.star.sheet.SheetCellRanges"), uno::UNO_QUERY_THROW);
      ranges->addRangeAddresses(
          uno::Sequence<table::CellRangeAddress>(addresses.data(), static_cast<sal_Int32>(addresses.size())), false);
      uno::Reference<beans::XPropertySet>(ranges, uno::UNO_QUERY_THROW)
          ->setPropertyValue("NumberFormat", uno::Any(group.key));
    }
  }
}

namespace {

// The office's row fitting off for some workbooks, on again at the end.
class RowFittingHeld {
 public:
  explicit RowFittingHeld(const std::set<BookHandle*>& books) {
    for (BookHandle* book : books) {
      uno::Reference<beans::XPropertySet> props(book->Doc(), uno::UNO_QUERY_THROW);
      props->setPropertyValue("IsAdjustHeightEnabled", uno::Any(false));
      held_.push_back(props);
    }
  }
  ~RowFittingHeld() {
    for (const auto& props : held_) {
      // A destructor must not throw, and one workbook that fails must not leave the others without
      // row fitting.
      try {
        props->setPropertyValue("IsAdjustHeightEnabled", uno::Any(true));
      } catch (...) {
      }
    }
  }
  RowFittingHeld(const RowFittingHeld&) = delete;
  RowFittingHeld& operator=(const RowFittingHeld&) = delete;

 private:
  std::vector<uno::Reference<beans::XPropertySet>> held_;
};

}  // namespace

void Session::Flush() {
  // Copies waiting are made first: as their sheets were when copied.
  for (auto& book : books) book->PlacePendingCopies();
  if (buffer_.Empty() && pendingFormats_.empty()) return;
  PhaseTimer timer(*this, "flush");
  ++stats.flushes;
  stats.cells += buffer_.Size();
  // Answers what may be written to a cell that lies within a block but is not part of its writes,
  // without changing what the sheet ends up with; no answer means that the cell cannot be filled.
  auto fill = [&](std::uint64_t sheet, long row, long column, bool pendingFormula) -> std::optional<PendingCell> {
    auto handle = pendingSheets_[sheet].lock();
    if (!handle) return std::nullopt;
    const SheetModel& model = handle->model;
    // An empty value may stand in for a formula still to be sent, which then overwrites it. This
    // needs a learned sheet, as its notes are not known before.
    if (pendingFormula) {
      if (model.layout->learned && !model.layout->notes.count(CellPos{row, column})) return PendingCell{};
      return std::nullopt;
    }
    return model.Filler(row, column);
  };
  auto blocks = buffer_.TakeBlocks(fill);
  std::stable_partition(blocks.begin(), blocks.end(),
                        [](const PendingBlock& b) { return b.kind != BlockKind::Formulas; });
  stats.blocks += blocks.size();
  // Taken out before sending, so an error below does not make the next flush send them again. A
  // moved-from vector need not be empty, hence the clear().
  auto formats = std::move(pendingFormats_);
  pendingFormats_.clear();
  // Blocks of values go first, formulas (which may write over their fillers)
  // after them. Blocks of one kind never share a cell, so they go on a few
  // threads at once: each call waits for its answer, and the waits overlap.
  // Within each kind, blocks whose rows all have heights set by hand go
  // with the office's row fitting held: it would measure every cell of
  // those rows after each block and then keep the heights as they are.
  using Work = std::pair<const PendingBlock*, std::shared_ptr<SheetHandle>>;
  // The entries point into blocks, which must not change from here on; the shared pointers keep
  // the sheet handles alive while the threads use them. A block of formulas on hand-set rows goes
  // to groups[1][1].
  std::vector<Work> groups[2][2];  // [formulas][rows set by hand]
  for (const auto& block : blocks)
    if (auto handle = pendingSheets_[block.sheet].lock())  // else closed
      groups[block.kind == BlockKind::Formulas][handle->model.layout->RowsSetByHand(block.top, block.bottom())]
          .emplace_back(&block, std::move(handle));
  Guarded("Application-defined or object-defined error", [&] {
    for (const auto& kind : groups) {
      if (!kind[1].empty()) {
        std::set<BookHandle*> held;
        for (const auto& w : kind[1]) held.insert(w.second->Book().get());
        // Fitting comes back on at the end of this scope, before the remaining blocks of the same
        // kind are sent, whose rows may need it.
        RowFittingHeld hold(held);
        SendInParallel(kind[1]);
      }
      SendInParallel(kind[0]);
    }
    SendFormats(std::move(formats));
  });
  pendingSheets_.clear();
}

// Runs the work for indexes 0 to count - 1 on up to 8 threads, the caller's included, and returns
// when all have stopped: 5 pieces take 4 new threads, 1 piece takes none.
void RunInParallel(std::size_t count, const std::function<void(std::size_t)>& work) {
  constexpr std::size_t kThreads = 8;
  std::atomic<std::size_t> next{0};
  std::mutex failureMutex;
  std::exception_ptr failure;
  auto run = [&] {
    // The atomic counter hands each index to one thread, and a thread busy with a slow piece does
    // not hold up the others.
    for (std::size_t i; (i = next.fetch_add(1)) < count;) {
      try {
        work(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(failureMutex);
        // The first failure is kept. Setting next to the end stops the threads from taking more;
        // pieces under way still finish.
        if (!failure) failure = std::current_exception();
        next = count;
      }
    }
  };
  std::vector<std::thread> threads;
  for (std::size_t t = 1; t < kThreads && t < count; ++t) threads.emplace_back(run);
  run();
  // The threads use locals of this function by reference, so they are joined before an exception
  // may leave it.
  for (auto& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
}

void Session::SendInParallel(const std::vector<std::pair<const PendingBlock*, std::shared_ptr<SheetHandle>>>& work) {
  RunInParallel(work.size(), [&](std::size_t i) { SendBlock(*work[i].first, *work[i].second); });
}

void Session::FlushCell(SheetHandle& sheet, long row, long column) {
  // Takes one waiting cell out and leaves the rest in the buffer. When nothing waits for this
  // cell, the office is not called.
  auto cell = buffer_.Take(sheet.Id(), row, column);
  if (!cell) return;
  PendingBlock block;
  block.sheet = sheet.Id();
  block.top = row;
  block.left = column;
  // Read before the cell is moved from in the next line.
  block.kind = BlockKindOf(*cell);
  block.rows = {{std::move(*cell)}};
  ++stats.blocks;
  Guarded("Application-defined or object-defined error", [&] { SendBlock(block, sheet); });
}

namespace {

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Session::PhaseTimer::PhaseTimer(Session& session, std::string phase)
    : session_(session), phase_(std::move(phase)), start_(SteadySeconds()), calls_(session.CallsSent()) {}

Session::PhaseTimer::~PhaseTimer() {
  session_.stats.seconds[phase_] += SteadySeconds() - start_;
  session_.stats.calls[phase_] += session_.CallsSent() - calls_;
}

void Session::ReportStats() noexcept {
  const char* path = std::getenv("TALLYSTRAND_OFFICE_STATS");
  // Nothing is written unless the variable names a file and the connection has counted its calls.
  if (!path || !*path || !connection_.counts) return;
  try {
    const auto& c = *connection_.counts;
    std::string line = "program=" + plat::ProgramName() + " calls=" + std::to_string(c.sent.load()) +
                       " replies=" + std::to_string(c.received.load());
    // Calls from the first copy to the first save, or to now when nothing was saved: 120 at the
    // copy and 500 at the save give 380.
    if (stats.callsAtFirstCopy)
      line += " page_calls=" + std::to_string(stats.callsAtFirstSave.value_or(c.sent.load()) - *stats.callsAtFirstCopy);
    line += " flushes=" + std::to_string(stats.flushes) + " blocks=" + std::to_string(stats.blocks) +
            " cells=" + std::to_string(stats.cells) + " copies=" + std::to_string(stats.copies) +
            " restarts=" + std::to_string(process_ ? process_->Restarts() : 0);
    for (const auto& [phase, seconds] : stats.seconds) {
      char figure[32];
      std::snprintf(figure, sizeof figure, "%.3f", seconds);
      line += " t_" + phase + "=" + figure;
    }
    for (const auto& [phase, calls] : stats.calls) line += " calls_" + phase + "=" + std::to_string(calls);
    if (FILE* f = std::fopen(path, "a")) {
      std::fprintf(f, "%s\n", line.c_str());
      std::fclose(f);
    }
  } catch (...) {
  }
}

void Session::Quit() noexcept {
  if (!ended_) {
    ReportStats();
    // Writes still waiting are dropped, as the workbooks are closed without saving.
    buffer_.Clear();
    pendingFormats_.clear();
    pendingSheets_.clear();
    for (auto& book : books) {
      // Each workbook and the office itself get a try of their own, so one failure does not stop
      // the rest of the ending.
      try {
        uno::Reference<util::XCloseable> closeable(book->Doc(), uno::UNO_QUERY);
        if (closeable.is()) closeable->close(true);
      } catch (...) {
      }
      book->Release();
    }
    books.clear();
    active.reset();
    try {
      if (desktop_.is()) desktop_->terminate();
    } catch (...) {
      // The office may drop the link while it goes; that is the expected end.
    }
    desktop_.clear();
    connection_.Close();
    ended_ = true;
  }
  // The office has closed every workbook and is going; its user
  // installation is removed with it, so nothing of its own ending matters.
  if (process_) {
    process_->Terminate(true);
    process_.reset();
  }
}

void Session::Detach() noexcept {
  if (ended_) return;
  try {
    // The user takes over the workbooks, so waiting writes are sent first; an error cannot leave a
    // noexcept function and is dropped.
    Flush();
  } catch (...) {
  }
  ReportStats();
  for (auto& book : books) {
    try {
      // Needs the document, so it comes before Release(). It gives back undo, repainting and the
      // formula bar.
      book->HoldBack(false);
    } catch (...) {
    }
    book->Release();
  }
  books.clear();
  active.reset();
  desktop_.clear();
  connection_.Close();
  ended_ = true;
  // Must come before the reset, or the destructor would end the office that the user is to keep.
  if (process_) process_->Detach();
  process_.reset();
}

}  // namespace excel

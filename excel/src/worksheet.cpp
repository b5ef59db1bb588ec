// Worksheets: name, visibility, copies, and ranges by reference.
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeReferrer.hpp>
#include <com/sun/star/sheet/XNamedRanges.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>

#include <cctype>

#include "session.h"
#include "platform/text.h"

using namespace css;

namespace excel {

namespace {

std::string Upper(std::string_view s) { return plat::AsciiUpper(s); }

// The cells a defined name refers to, looked up without regard to case.
std::optional<BookHandle::NamedRect> LookUpName(const uno::Reference<uno::XInterface>& owner, const std::string& name) {
  uno::Reference<beans::XPropertySet> props(owner, uno::UNO_QUERY);
  if (!props.is()) return std::nullopt;
  uno::Reference<sheet::XNamedRanges> names(props->getPropertyValue("NamedRanges"), uno::UNO_QUERY);
  if (!names.is()) return std::nullopt;
  const std::string wanted = Upper(name);
  for (const auto& candidate : names->getElementNames()) {
    if (Upper(FromOffice(candidate)) != wanted) continue;
    uno::Reference<sheet::XCellRangeReferrer> referrer(names->getByName(candidate), uno::UNO_QUERY);
    if (!referrer.is()) return std::nullopt;
    uno::Reference<sheet::XCellRangeAddressable> cells(referrer->getReferredCells(), uno::UNO_QUERY);
    if (!cells.is()) return std::nullopt;  // a name for a constant or formula
    const auto a = cells->getRangeAddress();
    return BookHandle::NamedRect{a.Sheet, Rect{a.StartRow + 1, a.StartColumn + 1, a.EndRow + 1, a.EndColumn + 1}};
  }
  return std::nullopt;
}

// The cells a defined name refers to on the sheet (one the office has): its
// own name first, then a workbook name pointing at it. Only reads: copies
// waiting may stay waiting.
std::optional<Area> ResolveName(SheetHandle& sheet, const std::string& name, const std::string& failed) {
  auto local = Guarded(failed, [&] { return LookUpName(sheet.SheetAsIs(), name); });
  if (local) return Area{local->rect.top, local->rect.left, local->rect.bottom, local->rect.right};
  auto book = sheet.Book();
  const std::string key = Upper(name);
  auto global = book->globalNames.find(key);
  if (global == book->globalNames.end())
    global = book->globalNames.emplace(key, Guarded(failed, [&] { return LookUpName(book->Doc(), name); })).first;
  auto index = [&] {
    return uno::Reference<sheet::XCellRangeAddressable>(sheet.SheetAsIs(), uno::UNO_QUERY_THROW)
        ->getRangeAddress()
        .Sheet;
  };
  if (global->second && global->second->sheetIndex == Guarded(failed, index)) {
    const Rect& r = global->second->rect;
    return Area{r.top, r.left, r.bottom, r.right};
  }
  return std::nullopt;
}

// Whether the office surely takes `name` for a sheet; a name it might
// refuse is set the long way, after the copy is made.
bool PlainSheetName(std::string_view name) {
  if (name.empty() || name.front() == '\'' || name.back() == '\'') return false;
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || std::string_view("[]*?:/\\").find(c) != std::string_view::npos)
      return false;
  return true;
}

}  // namespace

std::string Worksheet::Name() const {
  sheet_->Owner();
  if (sheet_->pendingCopy && !sheet_->pendingCopy->name)
    Guarded("Method 'Copy' of object '_Worksheet' failed", [&] { sheet_->Book()->PlacePendingCopies(); });
  return sheet_->Name();
}

void Worksheet::SetName(std::string_view name) {
  sheet_->Owner();
  const std::string failed = "Method 'Name' of object '_Worksheet' failed";
  Guarded(failed, [&] {
    auto book = sheet_->Book();
    if (sheet_->pendingCopy) {
      // A copy named before it is made: made under its name.
      for (const auto& other : book->SheetsAsIs()->getElementNames())
        if (Upper(FromOffice(other)) == Upper(name))
          throw ExcelError("Cannot rename a sheet to the same name as another sheet.");
      for (const auto& other : book->pendingCopies)
        if (other != sheet_ && other->pendingCopy->name && Upper(*other->pendingCopy->name) == Upper(name))
          throw ExcelError("Cannot rename a sheet to the same name as another sheet.");
      const std::string wanted(name);
      if (PlainSheetName(wanted)) {
        sheet_->pendingCopy->name = wanted;
        return;
      }
      book->PlacePendingCopies();
    }
    PhaseTimer timer(sheet_->Owner().stats, "rename");
    if (Upper(name) != Upper(sheet_->Name())) {
      for (const auto& other : book->Sheets()->getElementNames())
        if (Upper(FromOffice(other)) == Upper(name))
          throw ExcelError("Cannot rename a sheet to the same name as another sheet.");
    }
    const auto& named = sheet_->Named();
    named->setName(ToOffice(name));
    // The office leaves the name as it was when it refuses one.
    const std::string now = FromOffice(named->getName());
    sheet_->SetCachedName(now);
    if (now != name) throw ExcelError(failed);
  });
}

XlSheetVisibility Worksheet::Visible() const {
  sheet_->Owner();
  return Guarded("Unable to get the Visible property of the Worksheet class", [&] {
    uno::Reference<beans::XPropertySet> props(sheet_->Sheet(), uno::UNO_QUERY_THROW);
    bool visible = true;
    props->getPropertyValue("IsVisible") >>= visible;
    sheet_->visible = visible;
    return visible ? XlSheetVisibility::Visible : XlSheetVisibility::Hidden;
  });
}

void Worksheet::SetVisible(XlSheetVisibility visibility) {
  Session& session = sheet_->Owner();
  session.Flush();
  Guarded("Unable to set the Visible property of the Worksheet class", [&] {
    uno::Reference<beans::XPropertySet> props(sheet_->Sheet(), uno::UNO_QUERY_THROW);
    props->setPropertyValue("IsVisible", uno::Any(visibility == XlSheetVisibility::Visible));
    sheet_->visible = visibility == XlSheetVisibility::Visible;
  });
}

long Worksheet::Index() const {
  sheet_->Owner();
  return Guarded("Unable to get the Index property of the Worksheet class",
                 [&] { return static_cast<long>(SheetIndexOf(*sheet_)) + 1; });
}

Worksheet Worksheet::Copy(const Worksheet& before) const {
  Session& session = sheet_->Owner();
  auto book = sheet_->Book();
  if (!before.sheet_ || before.sheet_->Book() != book) throw ExcelError("Method 'Copy' of object '_Worksheet' failed");
  if (!session.stats.callsAtFirstCopy) session.stats.callsAtFirstCopy = session.CallsSent();
  PhaseTimer timer(session.stats, "copy");
  return Guarded("Method 'Copy' of object '_Worksheet' failed", [&] {
    // The copy starts as this sheet is now: what the layer knows of this
    // sheet holds for the copy too, learned once for all copies. Writes
    // buffered for other sheets can wait.
    if (!sheet_->model.layout->learned) sheet_->Learn();
    if (session.Holds(*sheet_)) session.Flush();
    // The office makes the copy, with the others waiting, when anything
    // needs its sheets: a script names its copies straight away and fills
    // them, which the layer holds back until then.
    auto copy = book->DeferCopy(sheet_, before.sheet_);
    book->active = copy;
    book->ShowActive();
    return Worksheet(copy);
  });
}

void Worksheet::Activate() const {
  sheet_->Owner();
  auto book = sheet_->Book();
  book->active = sheet_;
  Guarded("Method 'Activate' of object '_Worksheet' failed", [&] { book->ShowActive(); });
}

excel::Range Worksheet::Range(std::string_view reference) const {
  sheet_->Owner();
  const std::string failed = "Method 'Range' of object '_Worksheet' failed";
  std::string_view ref = reference;
  while (!ref.empty() && ref.front() == ' ') ref.remove_prefix(1);
  while (!ref.empty() && ref.back() == ' ') ref.remove_suffix(1);
  Rect rect;
  if (ParseCellReference(ref, rect)) return excel::Range(sheet_, rect.top, rect.left, rect.bottom, rect.right);
  if (ref.empty()) throw ExcelError(failed);

  // A name resolves the same on every copy of a sheet: each copy has its own
  // names, pointing at its own cells, and a workbook name used on the
  // copied sheet becomes the copy's own.
  const std::string key = Upper(ref);
  auto& names = sheet_->model.layout->names;
  auto known = names.find(key);
  if (known == names.end()) {
    // Asked of the sheet a waiting copy is made from, which has the same.
    SheetHandle* named = sheet_.get();
    while (named->pendingCopy) named = named->pendingCopy->source.get();
    known = names.emplace(key, ResolveName(*named, std::string(ref), failed)).first;
  }
  if (!known->second) throw ExcelError(failed);
  const Area& r = *known->second;
  return excel::Range(sheet_, r.top, r.left, r.bottom, r.right);
}

excel::Range Worksheet::Cells(long row, long column) const {
  sheet_->Owner();
  if (row < 1 || column < 1 || row > kMaxRows || column > kMaxColumns)
    throw ExcelError("Application-defined or object-defined error");
  return excel::Range(sheet_, row, column, row, column);
}

excel::Range Worksheet::Rows(long n) const {
  sheet_->Owner();
  if (n < 1 || n > kMaxRows) throw ExcelError("Application-defined or object-defined error");
  return excel::Range(sheet_, n, 1, n, kMaxColumns);
}

excel::Range Worksheet::Columns(long k) const {
  sheet_->Owner();
  if (k < 1 || k > kMaxColumns) throw ExcelError("Application-defined or object-defined error");
  return excel::Range(sheet_, 1, k, kMaxRows, k);
}

bool Worksheet::operator==(const Worksheet& other) const { return sheet_ == other.sheet_; }

}  // namespace excel

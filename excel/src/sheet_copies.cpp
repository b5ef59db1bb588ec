// Sheet copies: held back until the office's sheets are needed, then made
// together where that costs the office least.
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>

#include <algorithm>
#include <exception>
#include <optional>

#include "session.h"

using namespace css;

namespace excel {

namespace {

// From about this many copies on, a view made again costs less than the
// view's own work on each copy.
constexpr std::size_t kCopiesWithoutView = 100;

}  // namespace

std::shared_ptr<SheetHandle> BookHandle::DeferCopy(const std::shared_ptr<SheetHandle>& source,
                                                   const std::shared_ptr<SheetHandle>& before) {
  auto copy = std::make_shared<SheetHandle>(weak_from_this(), nullptr, std::string(), Owner().NewSheetId());
  copy->pendingCopy = SheetHandle::PendingCopy{source, before, std::nullopt};
  copy->model = source->model;
  if (source->visible == true) copy->visible = true;
  sheets_.push_back(copy);
  pendingCopies.push_back(copy);
  return copy;
}

void BookHandle::PlacePendingCopies() {
  if (pendingCopies.empty()) return;
  // Taken first: what follows asks for sheets, which must not place them again.
  auto copies = std::move(pendingCopies);
  pendingCopies.clear();
  PhaseTimer timer(Owner().stats, "copy");
  std::optional<BookView::WithoutView> withoutView;
  if (copies.size() >= kCopiesWithoutView) withoutView.emplace(View());
  if (copies.size() > 1 && PlaceCopiesTogether(copies)) return;
  for (std::size_t i = 0; i < copies.size(); ++i) {
    try {
      PlaceCopy(copies[i]);
    } catch (...) {
      for (std::size_t j = i + 1; j < copies.size(); ++j) pendingCopies.push_back(copies[j]);
      throw;
    }
  }
}

namespace {

// "Template (2)", "Template (3)"... as the application names copies.
std::string ApplicationCopyName(const uno::Reference<sheet::XSpreadsheets>& sheets, const std::string& source) {
  for (int n = 2;; ++n) {
    std::string candidate = source + " (" + std::to_string(n) + ")";
    if (!sheets->hasByName(ToOffice(candidate))) return candidate;
  }
}

}  // namespace

// The office copies the sheet and names the copy in one call. When it
// refuses the name it may have made the copy all the same: the copy then
// keeps the application's name, as when a name is refused later.
void BookHandle::MakeCopy(const std::shared_ptr<SheetHandle>& copy, int position, bool appended) {
  const SheetHandle::PendingCopy what = *copy->pendingCopy;
  Session& session = Owner();
  const auto& sheets = SheetsAsIs();
  const std::string copyName = what.name ? *what.name : ApplicationCopyName(sheets, what.source->Name());
  try {
    sheets->copyByName(ToOffice(what.source->Name()), ToOffice(copyName), static_cast<sal_Int16>(position));
  } catch (const uno::Exception&) {
    if (!what.name) throw;
    uno::Reference<container::XIndexAccess> byIndex(sheets, uno::UNO_QUERY_THROW);
    const bool made =
        appended ? byIndex->getCount() > position
                 : uno::Reference<container::XNamed>(byIndex->getByIndex(position), uno::UNO_QUERY_THROW)->getName() !=
                       ToOffice(what.before->Name());
    if (made) {
      ++session.stats.copies;
      globalNames.clear();
      uno::Reference<sheet::XSpreadsheet> atPosition(byIndex->getByIndex(position), uno::UNO_QUERY_THROW);
      const std::string fallback = ApplicationCopyName(sheets, what.source->Name());
      uno::Reference<container::XNamed>(atPosition, uno::UNO_QUERY_THROW)->setName(ToOffice(fallback));
      copy->Attach(atPosition, fallback);
    } else {
      copy->pendingCopy->name.reset();  // made now under the application's name
      MakeCopy(copy, position, appended);
    }
    throw ExcelError("Method 'Name' of object '_Worksheet' failed");
  }
  ++session.stats.copies;
  globalNames.clear();  // sheet positions have moved
  uno::Reference<sheet::XSpreadsheet> sheet(sheets->getByName(ToOffice(copyName)), uno::UNO_QUERY_THROW);
  copy->Attach(std::move(sheet), copyName);
}

void BookHandle::PlaceCopy(const std::shared_ptr<SheetHandle>& copy) {
  MakeCopy(copy, SheetIndexOf(*copy->pendingCopy->before), false);
}

bool BookHandle::PlaceCopiesTogether(std::vector<std::shared_ptr<SheetHandle>>& copies) {
  // Each copy goes in front of the sheet it was copied before, which may be
  // another copy waiting: the final order, worked out here.
  const auto& sheets = SheetsAsIs();
  const auto officeNames = sheets->getElementNames();
  struct Place {
    std::string name;
    SheetHandle* copy;  // null for a sheet the office has
  };
  std::vector<Place> order;
  for (const auto& n : officeNames) order.push_back(Place{FromOffice(n), nullptr});
  auto officeSheet = [&](const SheetHandle& sheet) {
    return !sheet.pendingCopy &&
           std::any_of(order.begin(), order.end(), [&](const Place& p) { return !p.copy && p.name == sheet.Name(); });
  };
  for (const auto& copy : copies) {
    const SheetHandle::PendingCopy& what = *copy->pendingCopy;
    if (!what.name || !officeSheet(*what.source)) return false;
    const SheetHandle* before = what.before.get();
    auto at = std::find_if(order.begin(), order.end(), [&](const Place& p) {
      return before->pendingCopy ? p.copy == before : !p.copy && p.name == before->Name();
    });
    if (at == order.end()) return false;
    order.insert(at, Place{*what.name, copy.get()});
  }

  // At the end of the office's sheets a copy costs the office about half
  // what it costs in front of another sheet, which updates every sheet
  // there. Copies are appended in their final order; the sheets that belong
  // behind them then move to the end, in order.
  std::vector<std::shared_ptr<SheetHandle>> inOrder;
  for (const Place& p : order)
    if (p.copy)
      inOrder.push_back(*std::find_if(copies.begin(), copies.end(), [&](const auto& c) { return c.get() == p.copy; }));
  std::exception_ptr failure;
  std::size_t made = 0;
  try {
    for (; made < inOrder.size(); ++made)
      MakeCopy(inOrder[made], officeNames.getLength() + static_cast<int>(made), true);
  } catch (...) {
    failure = std::current_exception();
    if (!inOrder[made]->pendingCopy) ++made;  // made under another name
  }
  // Copies not made keep waiting, in the order they were asked for.
  for (const auto& copy : copies)
    if (copy->pendingCopy) pendingCopies.push_back(copy);
  std::erase_if(order, [](const Place& p) { return p.copy && p.copy->pendingCopy; });
  for (Place& p : order)
    if (p.copy) p.name = p.copy->Name();  // a refused name left the application's

  // The office's order now: its own sheets, then the copies. Sheets stay
  // where they are while they follow the final order from its start; every
  // one after that moves to the end.
  std::vector<std::string> now;
  for (const auto& n : officeNames) now.push_back(FromOffice(n));
  for (std::size_t i = 0; i < made; ++i) now.push_back(inOrder[i]->Name());
  std::size_t stay = 0, from = 0;
  for (; stay < order.size(); ++stay) {
    auto at = std::find(now.begin() + static_cast<std::ptrdiff_t>(from), now.end(), order[stay].name);
    if (at == now.end()) break;
    from = static_cast<std::size_t>(at - now.begin()) + 1;
  }
  Guarded("Method 'Copy' of object '_Worksheet' failed", [&] {
    for (std::size_t i = stay; i < order.size(); ++i)
      sheets->moveByName(ToOffice(order[i].name), static_cast<sal_Int16>(now.size()));
  });
  if (failure) std::rethrow_exception(failure);
  return true;
}

}  // namespace excel

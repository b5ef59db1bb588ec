#include "sheet_model.h"

namespace excel {

std::optional<std::int32_t> SheetModel::FormatKey(long row, long column) const {
  for (auto it = formatsSet.rbegin(); it != formatsSet.rend(); ++it)
    if (it->first.Contains(row, column)) return it->second;
  if (!layout->learned) return std::nullopt;
  for (const auto& [area, key] : layout->formats)
    if (area.Contains(row, column)) return key;
  return 0;
}

std::optional<PendingCell> SheetModel::Filler(long row, long column) const {
  const CellPos at{row, column};
  if (auto w = written.find(at); w != written.end()) {
    if (w->second.kind == PendingCell::Kind::Formula) return std::nullopt;
    if (w->second.kind == PendingCell::Kind::Empty && (!layout->learned || layout->notes.count(at)))
      return std::nullopt;
    return w->second;
  }
  if (!layout->learned || layout->notes.count(at)) return std::nullopt;
  const auto cell = layout->cells.find(at);
  if (cell == layout->cells.end()) return PendingCell{};  // known empty
  if (!cell->second.refill) return std::nullopt;
  // A constant of the template goes back as it is: a number as the number,
  // a text as text (a block's texts are never typed).
  PendingCell same;
  switch (cell->second.kind) {
    case SheetLayout::Cell::Kind::Number:
      same.kind = PendingCell::Kind::Number;
      same.number = cell->second.number;
      return same;
    case SheetLayout::Cell::Kind::Text:
      same.kind = PendingCell::Kind::Text;
      same.text = cell->second.text;
      return same;
    default:
      return std::nullopt;
  }
}

std::vector<FormatGroup> GroupFormatAreas(const std::vector<FormatArea>& inOrder) {
  std::vector<FormatGroup> groups;
  for (const FormatArea& a : inOrder) {
    // The latest group of this key that no later group of another key
    // overlaps at this area.
    std::size_t target = groups.size();
    for (std::size_t g = groups.size(); g-- > 0;) {
      if (groups[g].key == a.key) {
        target = g;
        break;
      }
      bool overlaps = false;
      for (const FormatArea& other : groups[g].areas)
        if (other.sheet == a.sheet && other.area.Overlaps(a.area)) {
          overlaps = true;
          break;
        }
      if (overlaps) break;
    }
    if (target == groups.size()) groups.push_back(FormatGroup{a.key, {}});
    groups[target].areas.push_back(a);
  }
  return groups;
}

}  // namespace excel

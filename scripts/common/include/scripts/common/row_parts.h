// The rows of a list on a form, in parts: the rows of one part, top to
// bottom, then those of the next (a list that continues lower on the page
// or on its lower half). The list pages' rows, the week sheets' detail
// lists and Monthly's lists are counted in it.
#pragma once

#include <functional>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <vector>

namespace script {

struct RowPart {
  long firstRow;
  int rows;
};

class RowParts {
 public:
  RowParts(std::initializer_list<RowPart> parts) : parts_(parts) {}

  int Capacity() const {
    int rows = 0;
    for (const RowPart& p : parts_) rows += p.rows;
    return rows;
  }
  // The sheet row of entry n (1-based).
  long RowOf(int n) const {
    for (const RowPart& p : parts_) {
      if (n <= p.rows) return p.firstRow + n - 1;
      n -= p.rows;
    }
    throw std::out_of_range("detail list entry");
  }

 private:
  std::vector<RowPart> parts_;
};

// A list filled entry by entry on its rows.
class DetailList {
 public:
  using Part = RowPart;
  DetailList(std::initializer_list<Part> parts) : rows_(parts) {}

  // A list with no last row: `firstRow` and every row below it.
  static DetailList From(long firstRow) { return DetailList({{firstRow, std::numeric_limits<int>::max()}}); }

  bool Full() const { return used_ == Capacity(); }
  int Used() const { return used_; }
  int Capacity() const { return rows_.Capacity(); }
  void Clear() { used_ = 0; }
  // The row of list entry n (1-based).
  long RowOf(int n) const { return rows_.RowOf(n); }
  // The next row; a full list calls `overflow` first, which must clear it.
  long NextRow(const std::function<void()>& overflow) {
    if (Full()) {
      overflow();
      if (Full()) throw std::logic_error("a detail list overflow must clear the list");
    }
    return RowOf(++used_);
  }

 private:
  RowParts rows_;
  int used_ = 0;
};

}  // namespace script

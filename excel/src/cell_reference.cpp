/*
 * Parses A1-style references into 1-based rectangles, writes addresses from row and column
 * numbers, and counts a reference's cells. ParseCellReference splits at the colon and has
 * ParseCell read each corner; ReferenceCellCount builds on it. Results are written only once the
 * whole text is accepted.
 */
#include "cell_reference.h"

#include "excel/excel.h"

#include <algorithm>
#include <cctype>

namespace excel {

namespace {

bool ParseCell(std::string_view s, long& row, long& column) {
  std::size_t i = 0;
  if (i < s.size() && s[i] == '$') ++i;
  long col = 0;
  std::size_t letters = 0;
  while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) {
    col = col * 26 + (std::toupper(static_cast<unsigned char>(s[i])) - 'A' + 1);
    ++i;
    // Checked inside the loop, so a long run of letters stops before col can overflow; AMJ gives
    // 1024, the last column allowed.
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
  if (!ParseCell(reference.substr(0, colon), r1, c1) || !ParseCell(reference.substr(colon + 1), r2, c2)) return false;
  out = {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
  return true;
}

std::string CellAddress(long row, long column, bool absolute) {
  std::string letters;
  // Column letters have no zero digit, hence c - 1: 28 gives B, then 27 / 26 = 1 puts A in front,
  // making AB.
  for (long c = column; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return absolute ? "$" + letters + "$" + std::to_string(row) : letters + std::to_string(row);
}

long ReferenceCellCount(std::string_view reference) {
  Rect r;
  if (!ParseCellReference(reference, r)) return 0;
  return (r.bottom - r.top + 1) * (r.right - r.left + 1);
}

}  // namespace excel

// Columns nobody formatted, in a 97-2003 template as the office writes it.
//
// The office writes one column record for every column right of the form,
// to the last the old format has, with the cell format they all share. Read
// back, a column with a format of its own is a column the office keeps for
// the sheet, and every copy of the sheet keeps it too: a template sheet of
// thirteen columns becomes one of 257, and each week's copy of it costs the
// office for all of them, in the copy, in every later copy and in the save.
// The trim narrows that record to its first column and gives the rest the
// sheet's default width instead, which the reader gives any column without
// a record: the same columns, each with its width within half a character.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace excel {

struct TrimmedSheet {
  int sheet = 0;         // worksheets counted from 0, in the file's order
  int firstColumn = 0;   // the rest of the sheet from this column on
  int defaultWidth = 0;  // the sheet's default width now, in characters
};

// Trims every worksheet of the 97-2003 file `file` in place and says what it
// trimmed. A sheet stays as it is when its last column record does not
// reach the sheet's end, covers cells, has a format, hidden columns or an
// outline, or when a column left of it has no record (its width is the
// default width, which the trim would change).
// Throws std::runtime_error for a file that is not a 97-2003 workbook.
std::vector<TrimmedSheet> TrimUnformattedColumns(std::vector<std::uint8_t>& file);

}  // namespace excel

#include "template_columns.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "compound_file.h"

namespace excel {

namespace {

// The workbook stream is a run of records: a 16-bit type, a 16-bit length,
// that many bytes. Each sheet is a substream from its BOF to its EOF.
constexpr std::uint16_t kBof = 0x0809, kEof = 0x000A, kFont = 0x0031, kDefColWidth = 0x0055, kStandardWidth = 0x0099,
                        kColInfo = 0x007D, kDimensions = 0x0200;
constexpr std::uint16_t kWorksheet = 0x0010;  // BOF's substream type
constexpr std::uint16_t kLastColumn = 255;    // IV, the old format's last column
constexpr std::uint16_t kDefaultCellFormat = 15;

struct Sheet {
  std::optional<std::size_t> defColWidth, standardWidth, lastColInfo;  // record data offsets
  std::uint16_t columnsUsed = 0;                                       // DIMENSIONS' first column past the cells
  // The columns from A on that the records before the last one cover
  // without a gap; -1 after a gap (a column there has the default width).
  int covered = 0;
};

// The space the application adds to a default width given in characters,
// in 1/256 of a character, for the workbook's font of `height` twips.
double DefaultWidthMargin(int height) { return 40960.0 / std::max(height - 15, 60) + 50.0; }

void Trim(CompoundStream& stream, const Sheet& sheet, int fontHeight, int index, std::vector<TrimmedSheet>& out) {
  if (!sheet.lastColInfo || (!sheet.defColWidth && !sheet.standardWidth)) return;
  const std::size_t at = *sheet.lastColInfo;
  const std::uint16_t first = stream.U16(at), last = stream.U16(at + 2), width = stream.U16(at + 4),
                      format = stream.U16(at + 6), options = stream.U16(at + 8);
  // A column left of the rest without a record of its own has the default
  // width, which must stay.
  if (last < kLastColumn || first >= last || first < sheet.columnsUsed || format != kDefaultCellFormat ||
      options != 0 || sheet.covered != first)
    return;
  stream.SetU16(at + 2, first);
  TrimmedSheet trimmed{index, first + 1, 0};
  if (sheet.standardWidth) {
    // A standard width is kept in 1/256 of a character, as the column's.
    stream.SetU16(*sheet.standardWidth, width);
    trimmed.defaultWidth = static_cast<int>(std::lround(width / 256.0));
  } else {
    const long characters = std::lround((width - DefaultWidthMargin(fontHeight)) / 256.0);
    trimmed.defaultWidth = static_cast<int>(std::clamp(characters, 0L, 255L));
    stream.SetU16(*sheet.defColWidth, static_cast<std::uint16_t>(trimmed.defaultWidth));
  }
  out.push_back(trimmed);
}

}  // namespace

std::vector<TrimmedSheet> TrimUnformattedColumns(std::vector<std::uint8_t>& file) {
  std::string why;
  auto stream = FindStream(file, "Workbook", &why);
  if (!stream) throw std::runtime_error("not a 97-2003 workbook: " + why);
  std::vector<TrimmedSheet> trimmed;
  Sheet sheet;
  bool inWorksheet = false;
  int fontHeight = 200, fonts = 0, worksheets = 0;
  for (std::size_t at = 0; at + 4 <= stream->size();) {
    const std::uint16_t type = stream->U16(at), length = stream->U16(at + 2);
    const std::size_t data = at + 4;
    if (data + length > stream->size()) throw std::runtime_error("not a 97-2003 workbook: a record runs past its end");
    if (type == kBof && length >= 4) {
      sheet = Sheet{};
      inWorksheet = stream->U16(data + 2) == kWorksheet;
    } else if (type == kEof && inWorksheet) {
      Trim(*stream, sheet, fontHeight, worksheets++, trimmed);
      inWorksheet = false;
    } else if (type == kFont && fonts++ == 0 && length >= 2) {
      fontHeight = stream->U16(data);  // the first font is the workbook's own
    } else if (inWorksheet) {
      if (type == kDefColWidth && length == 2) sheet.defColWidth = data;
      if (type == kStandardWidth && length == 2) sheet.standardWidth = data;
      if (type == kColInfo && length >= 10) {
        if (sheet.lastColInfo) {
          const std::uint16_t first = stream->U16(*sheet.lastColInfo), last = stream->U16(*sheet.lastColInfo + 2);
          sheet.covered = first == sheet.covered ? last + 1 : -1;
        }
        sheet.lastColInfo = data;
      }
      if (type == kDimensions && length >= 12) sheet.columnsUsed = stream->U16(data + 10);
    }
    at = data + length;
  }
  return trimmed;
}

}  // namespace excel

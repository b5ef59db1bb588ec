/*
 * Builds small binary workbooks in memory and checks which of them have the column record for the
 * rest of the sheet shortened, and that the others come back unchanged. Workbook turns a set of
 * column properties into a record stream, and CompoundFile wraps that stream in a container with
 * its sectors out of order. After the trim, ReadBack extracts the stream again and picks out
 * fields by their distance from its end, so it depends on the exact records and order that
 * Workbook writes. Damaged containers must be refused with an exception.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "compound_file.h"
#include "template_columns.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian, written in place: the buffer must already reach past at + 1, since nothing here
// grows it.
void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}
std::uint16_t Get16(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }

// Appends a four-byte header, type and then length in bytes, followed by the words. Type 0x0055
// with the one word 8 becomes 55 00 02 00 08 00. A record thus takes 4 + 2 * words bytes, which
// ReadBack counts on.
void Record(Bytes& s, std::uint16_t type, const std::vector<std::uint16_t>& words) {
  const std::size_t length = words.size() * 2;
  s.insert(s.end(), {static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(type >> 8),
                     static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8)});
  for (std::uint16_t w : words) s.insert(s.end(), {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8)});
}

constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF;

// A compound file of 512-byte sectors holding `stream` as "Workbook", its
// sectors (or, below the 4096-byte cutoff, its 64-byte small sectors) in
// reverse order, so that only their chain gives the stream.
Bytes CompoundFile(const Bytes& stream) {
  const bool small = stream.size() < 4096;
  // Both divisions round up. The default stream of 102 bytes takes 2 small sectors within 1 full
  // sector; with 6000 bytes of padding it is 6106 bytes long and takes 12 full sectors.
  const std::size_t unit = small ? 64 : 512, units = (stream.size() + unit - 1) / unit;
  const std::size_t areaSectors = small ? (units * 64 + 511) / 512 : 0;
  // Sectors: 0 the allocation table, 1 the directory, 2 the small sectors'
  // table, then the stream's sectors (or the small-stream area's).
  const std::size_t dataSectors = small ? areaSectors : units;
  Bytes file((4 + dataSectors) * 512, 0);
  const std::uint8_t signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::copy(std::begin(signature), std::end(signature), file.begin());
  Put16(file, 0x18, 0x3E);
  Put16(file, 0x1A, 3);
  Put16(file, 0x1C, 0xFFFE);
  // Sector sizes are stored as powers of two, 2^9 = 512 and 2^6 = 64, and must agree with the unit
  // sizes used above.
  Put16(file, 0x1E, 9);
  Put16(file, 0x20, 6);
  Put32(file, 0x2C, 1);
  Put32(file, 0x30, 1);
  Put32(file, 0x38, 4096);
  Put32(file, 0x3C, small ? 2 : kEnd);
  Put32(file, 0x40, small ? 1 : 0);
  Put32(file, 0x44, kEnd);
  for (std::size_t i = 0; i < 109; ++i) Put32(file, 0x4C + 4 * i, i == 0 ? 0 : kFree);
  // The header fills the first 512 bytes, so sector 0 starts at 512 and sector 1 at 1024.
  auto sector = [](std::size_t n) { return (n + 1) * 512; };
  for (std::size_t i = 0; i < 128; ++i) Put32(file, sector(0) + 4 * i, kFree);
  Put32(file, sector(0), 0xFFFFFFFD);
  Put32(file, sector(0) + 4, kEnd);
  // Without small sectors this sector stays unused, but it keeps its place so that the data starts
  // at sector 3 either way.
  Put32(file, sector(0) + 8, small ? kEnd : kFree);
  // Unit i of the stream is placed at unit (units - 1 - i).
  auto placed = [&](std::size_t i) { return units - 1 - i; };
  // Small sectors have a table of their own and are numbered from 0 within their area; full
  // sectors use the main table and start at 3.
  std::size_t table = small ? sector(2) : sector(0);
  std::size_t firstData = small ? 0 : 3;  // the first sector number of the data
  if (small) {
    for (std::size_t i = 0; i < 128; ++i) Put32(file, table + 4 * i, kFree);
    // The area's own sectors are chained in ascending order; only the small sectors inside it are
    // reversed.
    for (std::size_t s = 0; s < areaSectors; ++s)
      Put32(file, sector(0) + 4 * (3 + s), s + 1 < areaSectors ? 3 + s + 1 : kEnd);
  }
  for (std::size_t i = 0; i < units; ++i) {
    // With 2 small units, unit 0 sits at 1 and unit 1 at 0, so entry 1 points to 0 and entry 0
    // ends the chain. The directory must therefore give 1 as the start.
    Put32(file, table + 4 * (firstData + placed(i)), i + 1 < units ? firstData + placed(i + 1) : kEnd);
    const std::size_t at = small ? sector(3) + placed(i) * 64 : sector(3 + placed(i));
    for (std::size_t k = 0; k < unit && i * unit + k < stream.size(); ++k) file[at + k] = stream[i * unit + k];
  }
  auto entry = [&](std::size_t n, const char* name, std::uint8_t type, std::uint32_t start, std::uint32_t size) {
    const std::size_t at = sector(1) + 128 * n;
    std::size_t length = 0;
    for (; name[length]; ++length) file[at + 2 * length] = static_cast<std::uint8_t>(name[length]);
    // The name's length is in bytes and includes its terminator: Workbook has 8 characters, so 18.
    Put16(file, at + 0x40, static_cast<std::uint32_t>(2 * (length + 1)));
    file[at + 0x42] = type;
    Put32(file, at + 0x74, start);
    Put32(file, at + 0x78, size);
  };
  // The root entry locates the area that holds the small sectors; a large stream has none.
  entry(0, "Root Entry", 5, small ? 3 : kEnd, small ? static_cast<std::uint32_t>(units * 64) : 0);
  entry(1, "Workbook", 2, static_cast<std::uint32_t>(firstData + placed(0)), static_cast<std::uint32_t>(stream.size()));
  return file;
}

struct Columns {
  // The defaults describe a record that is to be trimmed: columns count from 0, the form takes 0
  // to 12, and the rest starts at 13, exactly where the cells stop.
  std::uint16_t first = 13, last = 256, width = 3949, format = 15, options = 0;
  std::uint16_t cellsUpTo = 13;  // DIMENSIONS' first column past the cells
  bool standardWidth = false;
  bool gap = false;
  std::size_t padding = 0;  // bytes of an unknown record, to make the stream large
};

Bytes Workbook(const Columns& c) {
  Bytes s;
  Record(s, 0x0809, {0x0600, 0x0005, 0, 0});  // BOF: workbook globals
  Record(s, 0x0031, {200, 0, 0x190, 0, 0});   // FONT: 10 points
  // Goes before the worksheet, so the distances from the end that ReadBack uses do not change.
  if (c.padding) Record(s, 0x0123, std::vector<std::uint16_t>(c.padding / 2, 0xAAAA));
  Record(s, 0x000A, {});
  Record(s, 0x0809, {0x0600, 0x0010, 0, 0});  // BOF: worksheet
  Record(s, 0x0055, {8});                     // DEFCOLWIDTH
  if (c.standardWidth) Record(s, 0x0099, {2048});
  // The form's columns, one of them (E) without a record when `gap`.
  if (c.gap) {
    Record(s, 0x007D, {0, 3, 2931, 15, 0, 0});
    Record(s, 0x007D, {5, 12, 2931, 15, 0, 0});
  } else {
    Record(s, 0x007D, {0, 12, 2931, 15, 0, 0});
  }
  Record(s, 0x007D, {c.first, c.last, c.width, c.format, c.options, 0});
  Record(s, 0x0200, {0, 0, 108, 0, 0, c.cellsUpTo, 0});  // DIMENSIONS
  Record(s, 0x000A, {});
  return s;
}

// The last column record's first and last column, and the default widths.
struct Read {
  std::uint16_t first, last, defColWidth, standardWidth;
};
Read ReadBack(Bytes& file, bool standardWidth, bool gap) {
  std::string why;
  auto stream = excel::FindStream(file, "Workbook", &why);
  EXPECT_TRUE(stream) << why;
  Bytes s;
  for (std::size_t i = 0; stream && i < stream->size(); ++i) s.push_back(stream->Byte(i));
  const std::size_t colInfo = s.size() - 4 - 18 - 16 + 4;  // before DIMENSIONS and EOF
  // In the default stream of 102 bytes, colInfo is 68 and this is 46: back over the column
  // record's header, one form record of 16 bytes and the 6 bytes of DEFCOLWIDTH, then past its
  // header.
  const std::size_t widths = colInfo - 4 - 16 * (gap ? 2 : 1) - (standardWidth ? 6 : 0) - 6 + 4;  // DEFCOLWIDTH's
  return Read{Get16(s, colInfo), Get16(s, colInfo + 2), Get16(s, widths),
              standardWidth ? Get16(s, widths + 6) : std::uint16_t{0}};
}

TEST(TemplateColumns, TrimsOnlyTheUnformattedRestOfTheSheet) {
  struct Case {
    const char* what;
    Columns columns;
    bool trimmed;
    std::uint16_t defColWidth, standardWidth;
  } cases[] = {
      {"the office's record of the rest, large stream", {.padding = 6000}, true, 14, 0},
      {"the same in small sectors", {}, true, 14, 0},
      {"a standard width takes the exact width", {.standardWidth = true}, true, 8, 3949},
      {"a narrow rest", {.width = 2953}, true, 10, 0},
      {"cells in the rest", {.cellsUpTo = 20}, false, 8, 0},
      {"a format of its own", {.format = 21}, false, 8, 0},
      {"hidden columns", {.options = 1}, false, 8, 0},
      {"not to the sheet's end", {.last = 200}, false, 8, 0},
      {"a single column", {.first = 256}, false, 8, 0},
      {"a form's column of the default width", {.gap = true}, false, 8, 0},
  };
  for (const auto& c : cases) {
    Bytes file = CompoundFile(Workbook(c.columns));
    const Bytes before = file;
    const auto trimmed = excel::TrimUnformattedColumns(file);
    const Read read = ReadBack(file, c.columns.standardWidth, c.columns.gap);
    EXPECT_EQ(trimmed.size(), c.trimmed ? 1u : 0u) << c.what;
    EXPECT_EQ(read.first, c.columns.first) << c.what;
    // A trimmed record keeps its first column, so 13 to 256 becomes 13 to 13, and the first column
    // reported as freed is 14.
    EXPECT_EQ(read.last, c.trimmed ? c.columns.first : c.columns.last) << c.what;
    EXPECT_EQ(read.defColWidth, c.defColWidth) << c.what;
    if (c.columns.standardWidth) {
      EXPECT_EQ(read.standardWidth, c.standardWidth) << c.what;
    }
    if (!c.trimmed) {
      EXPECT_EQ(file, before) << c.what;
    }
    // The size check above does not stop the test, so this keeps an empty result from being
    // indexed.
    if (c.trimmed && !trimmed.empty()) {
      EXPECT_EQ(trimmed[0].sheet, 0) << c.what;
      EXPECT_EQ(trimmed[0].firstColumn, c.columns.first + 1) << c.what;
      // Only the record's last column and one default width changed.
      std::size_t changed = 0;
      // Two 16-bit fields make four bytes at most; fewer differ when a byte keeps its value, as
      // the high byte does in going from 8 to 14.
      for (std::size_t i = 0; i < file.size(); ++i) changed += file[i] != before[i];
      EXPECT_LE(changed, 4u) << c.what;
    }
  }
}

TEST(TemplateColumns, RefusesWhatIsNotAWorkbook) {
  Bytes notCompound(2048, 0x41);
  EXPECT_THROW(excel::TrimUnformattedColumns(notCompound), std::runtime_error);

  // As the sectors are placed in reverse, the one cut off the end of the file holds the start of
  // the stream.
  Bytes broken = CompoundFile(Workbook({.padding = 6000}));
  broken.resize(broken.size() - 512);  // the stream's last sector is gone
  EXPECT_THROW(excel::TrimUnformattedColumns(broken), std::runtime_error);

  Bytes cut = CompoundFile(Workbook({.padding = 6000}));
  // The size field of directory entry 1, in sector 1. It now claims 16000 bytes, while the chain's
  // 12 sectors hold 6144.
  Put32(cut, (1 + 1) * 512 + 128 + 0x78, 2 * 6000 + 4000);  // a size past its chain
  EXPECT_THROW(excel::TrimUnformattedColumns(cut), std::runtime_error);
}

}  // namespace

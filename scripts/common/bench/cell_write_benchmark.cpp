// Prints how long 30,000 single-cell writes take through the spreadsheet
// layer (as the scripts write, cell by cell) against the same cells in one
// block write. The layer batches single-cell writes, so the ratio should
// stay under 2.
//
// usage: script_cell_write_benchmark TEMPLATE.xlt
#include <chrono>
#include <cstdio>
#include <string>

#include "excel/excel.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/testing/test_prefix.h"
#include "scripts/common/workbook.h"

namespace {

// The passes fill rows 101 to 1100, 1201 to 2200 and 2300 to 3299. Above 1099 rows they would
// overlap, and the spot check assumes that row 1000 is the last.
constexpr long kRows = 1000;
constexpr long kColumns = 30;

// Every third column is text, the rest are quarters: row 2, column 1 gives 201 / 4 = 50.25.
// Quarters of this size are exact in a double, so written values can be compared with ==.
excel::Variant CellValue(long r, long c) {
  if (c % 3 == 0) return excel::Variant("Item " + std::to_string(r));
  return excel::Variant(static_cast<double>(r * 100 + c) / 4.0);
}

script::Value ScriptValue(long r, long c) {
  const excel::Variant v = CellValue(r, c);
  return v.IsText() ? script::Value(v.Text()) : script::Value(v.Number());
}

// Builds the letters from the right, with no digit for zero: 26 gives "Z", 27 "AA", 28 "AB".
std::string ColumnName(long c) {
  std::string name;
  for (; c > 0; c = (c - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
  return name;
}

template <typename F>
double Seconds(F&& f) {
  // A steady clock, so a change of the system time cannot distort a measurement.
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s TEMPLATE.xlt\n", argv[0]);
    return 2;
  }
  plat::test::TestPrefix prefix;
  // The workbook opened is a copy inside the private prefix, not the caller's template.
  plat::test::WriteHostFile(prefix.Host("drive_c/Bench/Bench.xlt"), plat::test::ReadHostFile(argv[1]));
  try {
    excel::Application app;
    excel::Workbook book = app.Workbooks().Open("C:\\Bench\\Bench.xlt");
    excel::Worksheet sheet = book.Worksheets("Template");
    // Keeps automatic recalculation out of the timings.
    app.SetCalculation(excel::XlCalculation::Manual);

    const double single = Seconds([&] {
      for (long r = 1; r <= kRows; ++r)
        for (long c = 1; c <= kColumns; ++c) sheet.Cells(r + 100, c).SetValue(CellValue(r, c));
      // Single-cell writes are batched, so the flush must be timed too; otherwise pending writes
      // would be charged to the next pass.
      app.Flush();
    });

    const double byReference = Seconds([&] {
      for (long r = 1; r <= kRows; ++r)
        for (long c = 1; c <= kColumns; ++c)
          script::WriteCell(ColumnName(c) + std::to_string(r + 1200), ScriptValue(r, c), sheet);
      app.Flush();
    });

    // Filled before the timer starts, so the block pass measures just the write; the other two
    // passes also make their values while timed.
    excel::Block block(kRows, std::vector<excel::Variant>(kColumns));
    for (long r = 1; r <= kRows; ++r)
      for (long c = 1; c <= kColumns; ++c) block[r - 1][c - 1] = CellValue(r, c);
    const double blockWrite = Seconds([&] {
      sheet.Cells(2300, 1).SetValues(block);
      app.Flush();
    });

    // Spot check that all three wrote the same thing.
    for (long base : {100L, 1200L, 2299L}) {
      const excel::Variant v = sheet.Cells(base + 1000, 30).Value();
      if (!(v == CellValue(1000, 30))) {
        std::fprintf(stderr, "cell at row %ld holds something else\n", base + 1000);
        return 1;
      }
    }
    std::printf("cells written:               %ld\n", kRows * kColumns);
    std::printf("single-cell writes (Cells):  %.3f s\n", single);
    std::printf("WriteCell by reference:      %.3f s\n", byReference);
    std::printf("one block write:             %.3f s\n", blockWrite);
    std::printf("ratio single / block:        %.2f\n", single / blockWrite);
    std::printf("ratio WriteCell / block:     %.2f\n", byReference / blockWrite);
    app.Quit();
  } catch (const excel::ExcelError& e) {
    std::fprintf(stderr, "spreadsheet failure: %s\n", e.Description().c_str());
    return 1;
  }
  return 0;
}

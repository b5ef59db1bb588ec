// How much the write-behind buffer saves: 30,000 single-cell writes through
// the layer against the same cells written as one block, on a fresh office
// instance in a private prefix. Prints figures; the target is a ratio under 2.
//
//   excel_write_bench [template.xlt] [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "excel/excel.h"

namespace {

constexpr long kRows = 1000;
constexpr long kColumns = 30;  // 30,000 cells

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Both write paths take their values from here with 1-based row and column, so the two sheets can
// be compared. Every third column is text, the rest numbers: row 4 gives 3.0 in column 2 and "Item
// 4" in column 3.
excel::Variant CellValue(long row, long column) {
  if (column % 3 == 0) return excel::Variant("Item " + std::to_string(row));
  return excel::Variant(row * 0.25 + column);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string templatePath = argc > 1 ? argv[1] : TS_EXCEL_BENCH_TEMPLATE;
  // atoi yields 0 for text that is no number; raising it to 1 keeps the medians below from
  // indexing an empty vector.
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

  char folder[] = "/tmp/excel-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  // Both variables must be set before the Application is constructed, since its constructor starts
  // the office and goes headless on the second.
  setenv("TALLYSTRAND_PREFIX", folder, 1);
  setenv("TALLYSTRAND_UNATTENDED", "1", 1);

  int status = 0;
  try {
    auto start = std::chrono::steady_clock::now();
    excel::Application app;
    std::printf("office start:              %8.3f s\n", Seconds(start));
    excel::Workbook book = app.Workbooks().Open(templatePath);
    app.SetCalculation(excel::XlCalculation::Manual);
    excel::Worksheet tmpl = book.Worksheets("Template");

    excel::Block block(kRows, std::vector<excel::Variant>(kColumns));
    for (long r = 0; r < kRows; ++r)
      for (long c = 0; c < kColumns; ++c) block[r][c] = CellValue(r + 1, c + 1);

    std::vector<double> single, whole;
    for (int round = 0; round < rounds; ++round) {
      // Copy makes the new sheet active, which is why the unqualified app.Cells writes below land
      // on it.
      excel::Worksheet a = tmpl.Copy(app.ActiveSheet());
      start = std::chrono::steady_clock::now();
      for (long r = 1; r <= kRows; ++r)
        for (long c = 1; c <= kColumns; ++c) app.Cells(r + 10, c).SetValue(CellValue(r, c));
      // Flushing inside the timed span charges the buffered writes to this figure; otherwise they
      // would spill into a later step.
      app.Flush();
      single.push_back(Seconds(start));

      excel::Worksheet b = tmpl.Copy(app.ActiveSheet());
      start = std::chrono::steady_clock::now();
      app.Range(b.Cells(11, 1), b.Cells(10 + kRows, kColumns)).SetValues(block);
      app.Flush();
      whole.push_back(Seconds(start));

      // AD1010 is column 30, row 1000 + 10: the last cell written, "Item 1000" on both sheets.
      // Reading it falls outside both timings.
      if (a.Range("AD1010").Value() != b.Range("AD1010").Value()) {
        std::fprintf(stderr, "the two sheets differ\n");
        status = 1;
      }
    }

    // For scale: what unbuffered calls cost (each read is one round trip or more).
    start = std::chrono::steady_clock::now();
    for (long r = 1; r <= 300; ++r) (void)app.Cells(10 + r, 2).Value();
    const double perRead = Seconds(start) / 300;

    std::sort(single.begin(), single.end());
    std::sort(whole.begin(), whole.end());
    // With an even number of rounds this is the upper middle value: of 4 sorted times, the third.
    const double s = single[single.size() / 2], w = whole[whole.size() / 2];
    std::printf("cells per write:           %8ld\n", kRows * kColumns);
    std::printf("single-cell writes:        %8.3f s (median of %d)\n", s, rounds);
    std::printf("one block write:           %8.3f s (median of %d)\n", w, rounds);
    std::printf("ratio single / block:      %8.2f (target < 2)\n", s / w);
    std::printf("one cell read:             %8.3f ms\n", perRead * 1000);
    // At 1 ms per read, 30,000 cells come to 30 s.
    std::printf("unbuffered estimate:       %8.1f s for %ld cell writes at that rate\n", perRead * kRows * kColumns,
                kRows * kColumns);
  } catch (const excel::ExcelError& e) {
    std::fprintf(stderr, "%s\n", e.Description().c_str());
    status = 1;
  }
  // The Application ended with the try block, so the office is closed before its folder goes. The
  // error_code overload keeps a failed removal from throwing.
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return status;
}

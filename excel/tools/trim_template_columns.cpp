// Build tool: trims the columns nobody formatted from a template the office
// has just written (see template_columns.h), in place.
//
// usage: trim-template-columns FILE.xlt
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "template_columns.h"

// Exit status 2 means a wrong command line, 1 a failure while reading, trimming or writing, 0
// success.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: trim-template-columns FILE.xlt\n");
    return 2;
  }
  const std::filesystem::path path = argv[1];
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot be read");
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // The trimmed bytes are in `file` itself; the result only feeds the report below.
    const auto trimmed = excel::TrimUnformattedColumns(file);
    // Beside the template, so the rename stays within one file system.
    const std::filesystem::path part = path.string() + ".part";
    {
      std::ofstream out(part, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
      // A failed write leaves the stream failed, so this one check covers it too, before the
      // template is replaced.
      if (!out.flush()) throw std::runtime_error("cannot be written");
    }
    std::filesystem::rename(part, path);
    // Indexes count from 0 but print from 1: firstColumn 12 shows as column 13.
    for (const auto& sheet : trimmed)
      std::printf("%s: sheet %d, columns from %d on: one record, default width %d characters\n",
                  path.filename().c_str(), sheet.sheet + 1, sheet.firstColumn + 1, sheet.defaultWidth);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "trim-template-columns: %s: %s\n", path.c_str(), e.what());
    return 1;
  }
  return 0;
}

// make-handheld DESCRIPTION.json DIR: writes a handheld folder from a
// readable description (format in palm/README.md).
#include <cstdio>
#include <string>
#include <vector>

#include "palm/expense_layout.h"
#include "palm/handheld_description.h"
#include "palm/pdb.h"
#include "platform/encoding.h"

// Exit status is 2 for a wrong number of arguments, 1 when a step fails and 0 on success.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-handheld DESCRIPTION.json DIR\n");
    return 2;
  }
  std::vector<std::uint8_t> text;
  std::string error;
  if (!palm::ReadWholeFile(argv[1], text, error)) {
    std::fprintf(stderr, "make-handheld: %s\n", error.c_str());
    return 1;
  }
  std::vector<palm::PdbDatabase> databases;
  if (!palm::DescribeHandheld(
          std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), databases,
          error)) {
    // The message may quote texts already converted to Windows-1252, hence the conversion back to
    // UTF-8.
    std::fprintf(stderr, "make-handheld: %s: %s\n", argv[1], plat::Cp1252ToUtf8(error).c_str());
    return 1;
  }
  // Runs only once the whole description has been accepted, so a mistake in it leaves the folder
  // as it was.
  if (!palm::WriteHandheldFolder(argv[2], databases, error)) {
    std::fprintf(stderr, "make-handheld: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %zu databases\n", argv[2], databases.size());
  for (const palm::PdbDatabase& db : databases) {
    // The padding counts bytes, so a name with non-ASCII letters gets fewer blanks.
    std::printf("  %-31s %s/%s  %zu record%s\n", plat::Cp1252ToUtf8(db.name).c_str(),
                palm::FourCCText(db.type).c_str(), palm::FourCCText(db.creator).c_str(),
                db.records.size(), db.records.size() == 1 ? "" : "s");
  }
  return 0;
}

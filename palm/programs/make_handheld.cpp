// make-handheld DESCRIPTION.json DIR: writes a handheld folder from a
// readable description (format in palm/README.md).
#include <cstdio>
#include <string>
#include <vector>

#include "palm/expense_layout.h"
#include "palm/handheld_description.h"
#include "palm/pdb.h"
#include "platform/command_line.h"
#include "platform/encoding.h"

namespace {

const plat::CliProgram kProgram{
    .name = "make-handheld",
    .synopsis = {"DESCRIPTION.json DIR"},
    .summary =
        "Writes the handheld folder DIR (one Palm database file per database) from the\n"
        "readable description DESCRIPTION.json: the user's settings and each expense\n"
        "report with its expenses, laid out as the handheld application stores them.",
    .minOperands = 2,
    .maxOperands = 2,
};

}  // namespace

int main(int argc, char** argv) {
  const plat::CommandLine cli(kProgram, argc, argv);
  // Once this returns no status, the operand limits of kProgram hold, so both indexes below exist.
  if (auto status = cli.Finished()) return *status;
  const std::string description = cli.Operands()[0], folder = cli.Operands()[1];
  std::vector<std::uint8_t> text;
  std::string error;
  if (!palm::ReadWholeFile(description, text, error)) {
    std::fprintf(stderr, "make-handheld: %s\n", error.c_str());
    return plat::kExitFailure;
  }
  std::vector<palm::PdbDatabase> databases;
  // The view points into text without copying it; a vector has no closing NUL, so the length must
  // go along.
  if (!palm::DescribeHandheld(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), databases,
                              error)) {
    // Some of these messages quote description texts already converted to Windows-1252, so the
    // message is turned back into UTF-8 for the terminal. The file errors above and below are
    // printed as they come.
    std::fprintf(stderr, "make-handheld: %s: %s\n", description.c_str(), plat::Cp1252ToUtf8(error).c_str());
    return plat::kExitFailure;
  }
  // The folder is touched after the whole description has been accepted; a mistake in the
  // description therefore leaves the databases of an earlier run in place.
  if (!palm::WriteHandheldFolder(folder, databases, error)) {
    std::fprintf(stderr, "make-handheld: %s\n", error.c_str());
    return plat::kExitFailure;
  }
  std::printf("%s: %zu databases\n", folder.c_str(), databases.size());
  // The name column is 31 wide because that is the longest database name the description reader
  // accepts.
  for (const palm::PdbDatabase& db : databases) {
    std::printf("  %-31s %s/%s  %zu record%s\n", plat::Cp1252ToUtf8(db.name).c_str(), palm::FourCCText(db.type).c_str(),
                palm::FourCCText(db.creator).c_str(), db.records.size(), db.records.size() == 1 ? "" : "s");
  }
  return plat::kExitOk;
}

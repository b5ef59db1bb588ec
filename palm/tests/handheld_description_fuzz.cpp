// Fuzz target for the handheld description reader (make-handheld's JSON):
// any input is refused with a reason or becomes databases that the database
// file writer accepts. Quiet: nothing is printed.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "palm/handheld_description.h"
#include "palm/pdb.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<palm::PdbDatabase> databases;
  std::string error;
  if (!palm::DescribeHandheld(text, databases, error)) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  for (const palm::PdbDatabase& db : databases) {
    std::vector<std::uint8_t> image;
    if (!palm::SerializePdb(db, image, error)) std::abort();
    palm::PdbDatabase back;
    if (!palm::ParsePdb(image, back, error) || back.name != db.name || back.records.size() != db.records.size())
      std::abort();
  }
  return 0;
}

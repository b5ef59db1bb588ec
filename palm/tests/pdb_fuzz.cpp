// Any byte string: ParsePdb either refuses it or gives a database that
// serialises and parses back to itself; it never reads outside the input.
#include <cstdint>
#include <cstdlib>

#include "palm/fault_rules.h"
#include "palm/pdb.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  palm::PdbDatabase db, again;
  std::string error;
  if (palm::ParsePdb({data, size}, db, error)) {
    std::vector<std::uint8_t> image;
    if (!palm::SerializePdb(db, image, error)) std::abort();
    if (!palm::ParsePdb(image, again, error) || !(again == db)) std::abort();
  }
  std::vector<palm::FaultRule> rules;
  palm::ParseFaultRules(std::string_view(reinterpret_cast<const char*>(data), size), rules, error);
  return 0;
}

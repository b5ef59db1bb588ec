// The "faults" file of a handheld folder: rules that make Sync Manager
// operations fail (format in palm/sync_manager.h and palm/README.md).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace palm {

struct FaultRule {
  std::string operation;
  std::optional<std::string> database;  // nullopt: any
  std::optional<std::uint32_t> index;   // nullopt: any
  std::int32_t result = 0;
};

// Parses the whole text. A malformed line is refused: false, with `error`
// naming its line number and what is wrong.
bool ParseFaultRules(std::string_view text, std::vector<FaultRule>& rules, std::string& error);

// The result of the first rule matching, or nullopt.
std::optional<std::int32_t> FindFault(const std::vector<FaultRule>& rules, std::string_view operation,
                                      std::string_view database, std::optional<std::uint32_t> index = {});

}  // namespace palm

// How a batch's office is named to the scripts it starts: the value of
// kSharedOfficeVariable, "<pid> <pipe name>".
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace excel {

struct SharedOfficeAddress {
  pid_t pid = -1;
  std::string pipeName;
};

std::string FormatSharedOfficeAddress(const SharedOfficeAddress& address);
// nullopt for a value that is not one.
std::optional<SharedOfficeAddress> ParseSharedOfficeAddress(std::string_view value);
// The address in this process's environment, when there is one.
std::optional<SharedOfficeAddress> SharedOfficeFromEnvironment();
// Whether the process still exists (it is not this process's child, so
// only its existence can be asked).
bool OfficeProcessExists(pid_t pid);

}  // namespace excel

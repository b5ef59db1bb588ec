// Copying built files (host paths) into the prefix.
#pragma once

#include <string>

namespace setup {

// Copies `fromHost` over `toHost` by a durable replacement (host_file.h), so
// that a program that is running keeps its old image and a failed copy or a
// crash leaves the old file in place. The target gets the source's
// permission bits. False, with the reason in `error`, on failure.
bool ReplaceHostFile(const std::string& fromHost, const std::string& toHost, std::string& error);

// Writes `text` as the whole file `toHost`, the same way; `executable` sets
// the execute bits.
bool WriteHostFileAtomically(const std::string& toHost, const std::string& text, bool executable, std::string& error);

}  // namespace setup

// Whether a file or folder of the host may be trusted: it decides what the
// programs load and run, so it must be the user's own and writable by
// nobody else.
#pragma once

#include <optional>
#include <string>

namespace plat {

// Why `hostPath` (links followed) cannot be trusted by the user this
// process runs as, or nothing when it can: it must belong to that user (or
// to root when `rootMayOwn`, as the system's own files do) and must not be
// writable by others: not by everyone, and by its group only when that is
// the user's own group. A path that does not exist is nothing to distrust.
// The reason reads "it belongs to another user (uid 1000)" or "other users
// can write to it (mode 0777)".
std::optional<std::string> UntrustedReason(const std::string& hostPath, bool rootMayOwn = false);

// The user's home folder: HOME when set and not empty, else the password
// database's entry of the user; empty when neither gives one.
std::string HomeFolder();

}  // namespace plat

// Replacing a file so that a reader sees either the old or the new content:
// write a temporary file beside it, flush it to disk, rename it over the old
// one. On any failure the temporary file is removed and the old file stays.
//
// Test seam: the environment variable TALLYSTRAND_FAKE_WRITE_LIMIT=n lets
// only n bytes reach the temporary file; the next write fails with ENOSPC,
// as on a full disk.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace palm {

// false with `error` (the system's reason) and `errnoOut` (errno) on failure.
bool ReplaceFileAtomically(const std::string& hostPath,
                           std::span<const std::uint8_t> content,
                           std::string& error, int* errnoOut = nullptr);

}  // namespace palm

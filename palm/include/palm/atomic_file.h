// Replacing a file so that a reader sees either the old or the new content:
// write a temporary file beside it, flush it to disk, rename it over the old
// one. On any failure the temporary file is removed and the old file stays.
//
// The temporary file ("<name>.XXXXXX") is locked (flock) by its writer for
// as long as it exists, so a file of that form that nobody holds was left by
// a writer that died (a kill): RemoveDeadTemporaryFiles takes those away.
//
// Test seam: the environment variable TALLYSTRAND_FAKE_WRITE_LIMIT=n lets
// only n bytes reach the temporary file (or the patched bytes); the next
// write fails with ENOSPC, as on a full disk.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace palm {

// false with `error` (the system's reason) and `errnoOut` (errno) on failure.
bool ReplaceFileAtomically(const std::string& hostPath,
                           std::span<const std::uint8_t> content,
                           std::string& error, int* errnoOut = nullptr);

// Overwriting bytes of a file in place, for changes where every byte on its
// own keeps the file valid (a crash may leave any mix of the old and the new
// bytes, each whole), then flushing it to disk: far cheaper than a new copy.
// `expected` is what the file holds at `offset` now and `fileSize` its size;
// when the file differs (it was replaced since it was read) nothing is
// written and the result is kChanged. On a failed write the old bytes are
// put back as far as the disk allows, and the result is kFailed with
// `error` and `errnoOut`. The test seam applies to the patch's write.
enum class PatchResult { kDone, kChanged, kFailed };
PatchResult PatchFileInPlace(const std::string& hostPath, std::uint64_t fileSize,
                             std::size_t offset, std::span<const std::uint8_t> expected,
                             std::span<const std::uint8_t> content, std::string& error,
                             int* errnoOut = nullptr);

// Removes from `hostFolder` the temporary files "<name><suffix>.XXXXXX"
// (suffix ".pdb", say) that no living writer holds; a file being written
// now stays. Returns how many it removed.
int RemoveDeadTemporaryFiles(const std::string& hostFolder, const std::string& suffix);

}  // namespace palm

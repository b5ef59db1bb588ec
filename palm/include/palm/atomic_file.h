// Replacing a database file so that a reader sees either the old or the new
// content: the platform's durable replacement (platform/host_file.h), with
// the handheld's error texts. On any failure the temporary file is removed
// and the old file stays.
//
// The temporary file ("<name>.XXXXXX") is locked (flock) by its writer for
// as long as it exists, so a file of that form that nobody holds was left by
// a writer that died (a kill): RemoveDeadTemporaryFiles takes those away.
//
// Both writes go through the platform's file seam, so the test-only fault
// plan (platform/fault_plan.h) can fill the disk part way through them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace palm {

// false with `error` (the system's reason) and `errnoOut` (errno) on failure.
bool ReplaceFileAtomically(const std::string& hostPath, std::span<const std::uint8_t> content, std::string& error,
                           int* errnoOut = nullptr);

// Overwriting bytes of a file in place, for changes where every byte on its
// own keeps the file valid (a crash may leave any mix of the old and the new
// bytes, each whole), then flushing it to disk: far cheaper than a new copy.
// `expected` is what the file holds at `offset` now and `fileSize` its size;
// when the file differs (it was replaced since it was read) nothing is
// written and the result is kChanged. On a failed write the old bytes are
// put back as far as the disk allows, and the result is kFailed with
// `error` and `errnoOut`.
enum class PatchResult { kDone, kChanged, kFailed };
PatchResult PatchFileInPlace(const std::string& hostPath, std::uint64_t fileSize, std::size_t offset,
                             std::span<const std::uint8_t> expected, std::span<const std::uint8_t> content,
                             std::string& error, int* errnoOut = nullptr);

// Removes from `hostFolder` the temporary files "<name><suffix>.XXXXXX"
// (suffix ".pdb", say) that no living writer holds; a file being written
// now stays. Returns how many it removed.
int RemoveDeadTemporaryFiles(const std::string& hostFolder, const std::string& suffix);

}  // namespace palm

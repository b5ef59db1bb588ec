// The test-only fault plan: one place that makes host calls fail on
// purpose, so a full disk or a failed start can be tried at every writer.
//
// The plan is the text of TALLYSTRAND_FAULT_PLAN, so a program started by a
// test follows it too (plat::test::FaultPlan sets it). Rules, separated by
// ';' or new lines:
//
//   write N [ERRNO]   the Nth write through the file seam fails (ENOSPC
//                     unless another errno name or number is given);
//                     "N+" fails the Nth and every later one
//   open N, sync N, rename N [ERRNO]   the same for those calls (EIO)
//   space N           N more bytes fit on the disk: the write that would
//                     pass them puts what fits, the next fails with ENOSPC
//   alloc N           the Nth allocation through TryAllocate fails; "N+"
//   free-bytes N      FreeBytes (files.h) reports N
//   start N           every program start fails with the code N (process.h)
//
// Calls are counted from the moment the plan text changes; a plan that
// names no call lets everything through. Without the variable the seam
// costs one getenv per call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace plat {

enum class FaultCall { kOpen, kWrite, kSync, kRename, kAlloc };

// 0 when the call goes through; else the errno it fails with. Counts it.
int PlannedFault(FaultCall call);

// For a write of `size` bytes: how many the plan lets reach the file (size
// when it lets all), with the errno of the failure in `err` when it cuts.
std::size_t PlannedWrite(std::size_t size, int& err);

std::optional<std::uint64_t> PlannedFreeBytes();
std::optional<int> PlannedStartError();

// malloc, unless the plan fails this allocation (nullptr).
void* TryAllocate(std::size_t size);
// Whether the plan names allocations at all (callers that pool their
// allocations make each one single then, so that each can fail).
bool AllocationsPlanned();

}  // namespace plat

// Office calls on a few threads at once.
#pragma once

#include <cstddef>
#include <functional>

namespace excel {

// Runs work(0) ... work(count - 1) on a few threads at once: each office
// call waits for its answer, and the waits overlap. The first failure ends
// the run and is rethrown.
void RunInParallel(std::size_t count, const std::function<void(std::size_t)>& work);

}  // namespace excel

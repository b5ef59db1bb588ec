// Test support: the fault plan (platform/fault_plan.h) for the lifetime of
// an object. Each plan counts its calls from zero, even when the same text
// was in force before; programs the test starts meanwhile follow it too.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::test {

class FaultPlan {
 public:
  explicit FaultPlan(std::string_view rules);
  ~FaultPlan();  // puts the earlier plan (or none) back
  FaultPlan(const FaultPlan&) = delete;
  FaultPlan& operator=(const FaultPlan&) = delete;

 private:
  std::optional<std::string> previous_;
};

// Plans that make one writing of `bytes` bytes fail at every point before
// its file is in place: the first open, the first write, the disk filling
// after every byte (a sample of 64 points for a large file), the first
// sync, the first rename. A writer under each must fail and leave the old
// file.
std::vector<std::string> WriteFaultPlans(std::size_t bytes);

}  // namespace plat::test

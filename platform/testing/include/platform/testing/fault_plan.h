// Test support: the fault plan (platform/fault_plan.h) for the lifetime of
// an object. Each plan counts its calls from zero, even when the same text
// was in force before; programs the test starts meanwhile follow it too.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

}  // namespace plat::test

#include "platform/testing/fault_plan.h"

#include "platform/process.h"

namespace plat::test {
namespace {

constexpr const char* kVariable = "TALLYSTRAND_FAULT_PLAN";

}  // namespace

FaultPlan::FaultPlan(std::string_view rules) : previous_(GetEnv(kVariable)) {
  // A number of its own makes the text new, so the counts start again.
  static unsigned generation = 0;
  SetEnv(kVariable, std::string(rules) + "; #" + std::to_string(++generation));
}

FaultPlan::~FaultPlan() { SetEnv(kVariable, previous_); }

}  // namespace plat::test

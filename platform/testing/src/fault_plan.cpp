/*
 * Puts a fault plan in force through an environment variable for an object's lifetime, and lists
 * the plans that break one file write at successive points.
 */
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

std::vector<std::string> WriteFaultPlans(std::size_t bytes) {
  std::vector<std::string> plans = {"open 1", "write 1", "sync 1", "rename 1"};
  constexpr std::size_t kSample = 64;
  // Up to 256 bytes each byte is a point; 1000 bytes give a step of 15, so 67 points.
  const std::size_t step = bytes <= 4 * kSample ? 1 : bytes / kSample;
  for (std::size_t at = 0; at < bytes; at += step) plans.push_back("space " + std::to_string(at));
  // The steps can miss the last byte: for 1000 they end at 990, so 999 is added.
  if (bytes > 0) plans.push_back("space " + std::to_string(bytes - 1));
  return plans;
}

}  // namespace plat::test

/*
 * Makes chosen system calls fail on purpose, following a plan given as text in an environment
 * variable. The text is parsed into one shared Plan under a mutex and parsed again when it
 * changes. Callers ask before the real call: they get an errno to report, a smaller write size, or
 * made-up free space. An unset or empty variable is answered before the mutex is taken.
 */
#include "platform/fault_plan.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
namespace {

constexpr int kCalls = 5;

// The n-th call fails with err, counting from 1; with orLater the calls after it fail too.
struct CallRule {
  std::uint64_t n = 0;  // 0: none
  bool orLater = false;
  int err = 0;
};

struct Plan {
  std::string text;
  CallRule rules[kCalls];
  std::uint64_t counts[kCalls] = {};
  // Bytes that may still be written; PlannedWrite counts it down. Unset means no limit, 0 a full
  // disk.
  std::optional<std::uint64_t> space;
  std::optional<std::uint64_t> freeBytes;
  std::optional<int> startError;
};

std::mutex g_mutex;
Plan g_plan;  // guarded by g_mutex

// Takes the word only if it is decimal digits to its end, so "12x", "-1" and "" give nullopt.
std::optional<std::uint64_t> Number(std::string_view word) {
  std::uint64_t value = 0;
  auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || ptr != word.data() + word.size()) return std::nullopt;
  return value;
}

int ErrnoByName(std::string_view word, int fallback) {
  struct Named {
    const char* name;
    int value;
  };
  static constexpr Named kNames[] = {{"ENOSPC", ENOSPC}, {"EIO", EIO},       {"EDQUOT", EDQUOT},
                                     {"EACCES", EACCES}, {"EROFS", EROFS},   {"EXDEV", EXDEV},
                                     {"ENOMEM", ENOMEM}, {"EMFILE", EMFILE}, {"EFBIG", EFBIG}};
  if (word.empty()) return fallback;
  for (const Named& n : kNames)
    if (word == n.name) return n.value;
  if (auto v = Number(word)) return static_cast<int>(*v);
  return fallback;
}

// The words are views into the rule's text and last no longer than it does.
std::vector<std::string_view> Words(std::string_view rule) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < rule.size()) {
    while (i < rule.size() && (rule[i] == ' ' || rule[i] == '\t' || rule[i] == '\r')) ++i;
    std::size_t end = i;
    while (end < rule.size() && rule[end] != ' ' && rule[end] != '\t' && rule[end] != '\r') ++end;
    if (end > i) words.push_back(rule.substr(i, end - i));
    i = end;
  }
  return words;
}

void ParseRule(std::string_view rule, Plan& plan) {
  const std::vector<std::string_view> w = Words(rule);
  if (w.size() < 2) return;
  static constexpr struct {
    const char* name;
    FaultCall call;
    int defaultErr;
  } kCallNames[] = {{"open", FaultCall::kOpen, EIO},
                    {"write", FaultCall::kWrite, ENOSPC},
                    {"sync", FaultCall::kSync, EIO},
                    {"rename", FaultCall::kRename, EIO},
                    {"alloc", FaultCall::kAlloc, ENOMEM}};
  for (const auto& c : kCallNames) {
    if (w[0] != c.name) continue;
    std::string_view count = w[1];
    CallRule r;
    // "write 3+ EIO" fails the third write and the ones after it; "write 3 EIO" only the third.
    if (!count.empty() && count.back() == '+') {
      r.orLater = true;
      count.remove_suffix(1);
    }
    const auto n = Number(count);
    // 0 would mean "no rule" in CallRule, so such a rule is dropped whole.
    if (!n || *n == 0) return;
    r.n = *n;
    r.err = ErrnoByName(w.size() > 2 ? w[2] : std::string_view(), c.defaultErr);
    // A later rule for the same call replaces the earlier one.
    plan.rules[static_cast<int>(c.call)] = r;
    return;
  }
  const auto n = Number(w[1]);
  if (!n) return;
  if (w[0] == "space")
    plan.space = *n;
  else if (w[0] == "free-bytes")
    plan.freeBytes = *n;
  else if (w[0] == "start")
    plan.startError = static_cast<int>(*n);
}

// The plan in force, made anew (counts from zero) when the text changed.
// nullptr when there is none. The caller holds g_mutex.
Plan* CurrentPlan() {
  const char* text = std::getenv("TALLYSTRAND_FAULT_PLAN");
  if (text == nullptr || *text == '\0') {
    if (!g_plan.text.empty()) g_plan = Plan{};
    return nullptr;
  }
  if (g_plan.text != text) {
    g_plan = Plan{};
    // Stored before parsing, because the views below point into g_plan.text.
    g_plan.text = text;
    std::string_view rest(g_plan.text);
    while (!rest.empty()) {
      const std::size_t end = rest.find_first_of(";\n");
      ParseRule(rest.substr(0, end), g_plan);
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }
  return &g_plan;
}

bool NoPlan() {
  const char* text = std::getenv("TALLYSTRAND_FAULT_PLAN");
  return text == nullptr || *text == '\0';
}

}  // namespace

int PlannedFault(FaultCall call) {
  if (NoPlan()) return 0;
  std::lock_guard lock(g_mutex);
  Plan* plan = CurrentPlan();
  if (plan == nullptr) return 0;
  const int i = static_cast<int>(call);
  // Counted even without a rule, and before the comparison, so the first call is number 1.
  const std::uint64_t count = ++plan->counts[i];
  const CallRule& r = plan->rules[i];
  if (r.n == 0) return 0;
  return count == r.n || (r.orLater && count > r.n) ? r.err : 0;
}

std::size_t PlannedWrite(std::size_t size, int& err) {
  if (NoPlan()) return size;
  // PlannedFault locks g_mutex itself, so it must finish before the lock below: std::mutex cannot
  // be taken twice by one thread.
  if (const int e = PlannedFault(FaultCall::kWrite)) {
    err = e;
    return 0;
  }
  std::lock_guard lock(g_mutex);
  Plan* plan = CurrentPlan();
  if (plan == nullptr || !plan->space) return size;
  if (*plan->space == 0 && size > 0) {
    err = ENOSPC;
    return 0;
  }
  // With 10 bytes of space, a write of 8 is granted whole and leaves 2; the next write of 8 is
  // granted 2, and the one after gets ENOSPC.
  const std::size_t fits = static_cast<std::size_t>(std::min<std::uint64_t>(size, *plan->space));
  *plan->space -= fits;
  return fits;
}

std::optional<std::uint64_t> PlannedFreeBytes() {
  if (NoPlan()) return std::nullopt;
  std::lock_guard lock(g_mutex);
  Plan* plan = CurrentPlan();
  return plan ? plan->freeBytes : std::nullopt;
}

std::optional<int> PlannedStartError() {
  if (NoPlan()) return std::nullopt;
  std::lock_guard lock(g_mutex);
  Plan* plan = CurrentPlan();
  return plan ? plan->startError : std::nullopt;
}

// A planned fault looks like exhausted memory; otherwise the block comes from malloc and is
// released with free.
void* TryAllocate(std::size_t size) {
  if (PlannedFault(FaultCall::kAlloc) != 0) return nullptr;
  return std::malloc(size);
}

// Only looks for an alloc rule; it does not advance the count.
bool AllocationsPlanned() {
  if (NoPlan()) return false;
  std::lock_guard lock(g_mutex);
  Plan* plan = CurrentPlan();
  return plan != nullptr && plan->rules[static_cast<int>(FaultCall::kAlloc)].n != 0;
}

}  // namespace plat

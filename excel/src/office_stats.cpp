// The counts of TALLYSTRAND_OFFICE_STATS: calls and seconds by phase.

#include "session.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/message_box.h"

namespace excel {

namespace {

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Session::PhaseTimer::PhaseTimer(Session& session, std::string phase)
    : session_(session), phase_(std::move(phase)), start_(SteadySeconds()), calls_(session.CallsSent()) {}

Session::PhaseTimer::~PhaseTimer() {
  session_.stats.seconds[phase_] += SteadySeconds() - start_;
  session_.stats.calls[phase_] += session_.CallsSent() - calls_;
}

void Session::ReportStats() noexcept {
  const char* path = std::getenv("TALLYSTRAND_OFFICE_STATS");
  if (!path || !*path || !connection_.counts) return;
  try {
    const auto& c = *connection_.counts;
    std::string line = "program=" + plat::ProgramName() + " calls=" + std::to_string(c.sent.load()) +
                       " replies=" + std::to_string(c.received.load());
    if (stats.callsAtFirstCopy)
      line += " page_calls=" + std::to_string(stats.callsAtFirstSave.value_or(c.sent.load()) - *stats.callsAtFirstCopy);
    line += " flushes=" + std::to_string(stats.flushes) + " blocks=" + std::to_string(stats.blocks) +
            " cells=" + std::to_string(stats.cells) + " copies=" + std::to_string(stats.copies) +
            " restarts=" + std::to_string(process_ ? process_->Restarts() : 0);
    for (const auto& [phase, seconds] : stats.seconds) {
      char figure[32];
      std::snprintf(figure, sizeof figure, "%.3f", seconds);
      line += " t_" + phase + "=" + figure;
    }
    for (const auto& [phase, calls] : stats.calls) line += " calls_" + phase + "=" + std::to_string(calls);
    if (FILE* f = std::fopen(path, "a")) {
      std::fprintf(f, "%s\n", line.c_str());
      std::fclose(f);
    }
  } catch (...) {
  }
}

}  // namespace excel

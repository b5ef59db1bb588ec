/*
 * Times phases of work by scope and writes the totals as one line of name=value pairs. A
 * PhaseTimer notes the clock and the link's message count when made, and its destructor adds both
 * differences to the OfficeStats it refers to, which must outlive it. Report reads only those
 * totals, so a timer still alive has not yet contributed.
 */
#include "office_stats.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/message_box.h"

namespace excel {

namespace {

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

PhaseTimer::PhaseTimer(OfficeStats& stats, std::string phase)
    : stats_(stats), phase_(std::move(phase)), start_(SteadySeconds()), calls_(stats.CallsSent()) {}

// Added rather than assigned, so a phase timed twice shows the sum of both.
PhaseTimer::~PhaseTimer() {
  stats_.seconds[phase_] += SteadySeconds() - start_;
  stats_.calls[phase_] += stats_.CallsSent() - calls_;
}

void OfficeStats::Report(int restarts) const noexcept {
  const char* path = std::getenv("TALLYSTRAND_OFFICE_STATS");
  if (!path || !*path || !link) return;
  try {
    const auto& c = *link;
    std::string line = "program=" + plat::ProgramName() + " calls=" + std::to_string(c.sent.load()) +
                       " replies=" + std::to_string(c.received.load());
    // With 120 messages sent at the first copy and 500 at the first save this gives 380; with no
    // save yet, the count so far takes its place.
    if (callsAtFirstCopy)
      line += " page_calls=" + std::to_string(callsAtFirstSave.value_or(c.sent.load()) - *callsAtFirstCopy);
    line += " flushes=" + std::to_string(flushes) + " blocks=" + std::to_string(blocks) +
            " cells=" + std::to_string(cells) + " copies=" + std::to_string(copies) +
            " restarts=" + std::to_string(restarts) + " attached=" + (attached ? "1" : "0");
    for (const auto& [phase, time] : seconds) {
      char figure[32];
      std::snprintf(figure, sizeof figure, "%.3f", time);
      line += " t_" + phase + "=" + figure;
    }
    for (const auto& [phase, sent] : calls) line += " calls_" + phase + "=" + std::to_string(sent);
    if (FILE* f = std::fopen(path, "a")) {
      std::fprintf(f, "%s\n", line.c_str());
      std::fclose(f);
    }
  } catch (...) {}
}

}  // namespace excel

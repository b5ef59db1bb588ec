// What the layer did, for TALLYSTRAND_OFFICE_STATS: each count is added to
// where its calls are made, and an Application's counts are written as one
// line when it ends.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "uno_connection.h"

namespace excel {

struct OfficeStats {
  std::uint64_t flushes = 0, blocks = 0, cells = 0, copies = 0;
  std::map<std::string, double> seconds;       // by phase: start, open, copy, flush, calculate, save_xlsx...
  std::map<std::string, std::uint64_t> calls;  // messages sent, by phase
  // Messages sent before the first sheet copy and before the first save:
  // what lies between is the filling of the pages.
  std::optional<std::uint64_t> callsAtFirstCopy, callsAtFirstSave;
  // The link's own counts of messages, once connected.
  std::shared_ptr<RemoteCallCounts> link;
  bool attached = false;  // to a batch's office rather than one of its own

  std::uint64_t CallsSent() const { return link ? link->sent.load() : 0; }
  // Appends one line of counts to the file TALLYSTRAND_OFFICE_STATS names.
  void Report(int restarts) const noexcept;
};

// Adds the time from its making to its end, and the messages sent
// meanwhile, to one phase of the counts.
class PhaseTimer {
 public:
  PhaseTimer(OfficeStats& stats, std::string phase);
  ~PhaseTimer();
  PhaseTimer(const PhaseTimer&) = delete;
  PhaseTimer& operator=(const PhaseTimer&) = delete;

 private:
  OfficeStats& stats_;
  std::string phase_;
  double start_;
  std::uint64_t calls_;
};

}  // namespace excel

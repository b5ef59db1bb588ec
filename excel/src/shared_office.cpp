/*
 * Keeps one headless office running across a batch's runs and hands its address to them through an
 * environment variable. BeforeRun either keeps the current office or ends it, starts another,
 * checks that it accepts a connection and then publishes its pid and pipe name. An unattended
 * Session reads that address back and attaches. AfterRun records the outcome on which the next
 * BeforeRun decides, so the two calls belong in pairs around a run.
 */
#include "excel/shared_office.h"

#include <signal.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "excel/excel.h"
#include "office_process.h"
#include "shared_office_address.h"
#include "uno_connection.h"

namespace excel {

std::string FormatSharedOfficeAddress(const SharedOfficeAddress& address) {
  return std::to_string(address.pid) + " " + address.pipeName;
}

std::optional<SharedOfficeAddress> ParseSharedOfficeAddress(std::string_view value) {
  const auto space = value.find(' ');
  if (space == std::string_view::npos || space + 1 >= value.size()) return std::nullopt;
  SharedOfficeAddress address;
  long pid = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + space, pid);
  // The number must fill everything before the space: "812x p" stops at the x and is refused. Zero
  // and negative values would make kill() address process groups.
  if (ec != std::errc() || end != value.data() + space || pid <= 0) return std::nullopt;
  address.pid = static_cast<pid_t>(pid);
  address.pipeName = std::string(value.substr(space + 1));
  if (address.pipeName.find_first_of(" ,;") != std::string::npos) return std::nullopt;
  return address;
}

std::optional<SharedOfficeAddress> SharedOfficeFromEnvironment() {
  const char* value = std::getenv(kSharedOfficeVariable);
  if (!value || !*value) return std::nullopt;
  return ParseSharedOfficeAddress(value);
}

bool OfficeProcessExists(pid_t pid) {
  // Signal 0 delivers nothing and only tests for existence; EPERM means the process exists under
  // another user.
  if (pid <= 0 || (kill(pid, 0) != 0 && errno != EPERM)) return false;
  // A killed office stays a zombie until the batch reaps it: gone all the
  // same.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto close = line.rfind(')');
  // The process name may itself hold spaces or parentheses, so the last ')' is sought; the state
  // letter stands two places on. In "812 (soffice.bin) Z 1" these are positions 16 and 18. An
  // unreadable entry counts as existing.
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

struct SharedOffice::State {
  int runsPerOffice = kRunsPerOffice;
  std::unique_ptr<OfficeProcess> process;
  int runs = 0;  // runs on the current office
  bool lastFailed = false;
  int starts = 0;

  void End() {
    unsetenv(kSharedOfficeVariable);
    if (process) process->Terminate();
    process.reset();
  }
};

SharedOffice::SharedOffice(int runsPerOffice) : state_(std::make_unique<State>()) {
  if (runsPerOffice <= 0) {
    if (const char* v = std::getenv("TALLYSTRAND_RUNS_PER_OFFICE"); v && std::atoi(v) > 0)
      runsPerOffice = std::atoi(v);
    else
      runsPerOffice = kRunsPerOffice;
  }
  state_->runsPerOffice = runsPerOffice;
}

SharedOffice::~SharedOffice() { state_->End(); }

void SharedOffice::BeforeRun() {
  State& s = *state_;
  // With a limit of 3, the fourth call finds runs at 3 and replaces the office.
  if (s.process && s.process->Running() && !s.lastFailed && s.runs < s.runsPerOffice) return;
  s.End();
  s.runs = 0;
  s.lastFailed = false;
  // Headless, as unattended runs have it; it ends with this process however
  // that ends.
  s.process = std::make_unique<OfficeProcess>(true);
  ++s.starts;
  // Ready before the script comes: it then attaches at once. The link is
  // given up again; the office listens for the next.
  double seconds = 30;
  if (const char* wait = std::getenv("TALLYSTRAND_OFFICE_CONNECT_SECONDS")) seconds = std::atof(wait);
  try {
    UnoConnection probe = ConnectToOffice(*s.process, seconds);
    probe.Close();
  } catch (...) {
    s.End();
    throw;
  }
  setenv(kSharedOfficeVariable, FormatSharedOfficeAddress({s.process->Pid(), s.process->PipeName()}).c_str(), 1);
}

void SharedOffice::AfterRun(bool succeeded) {
  ++state_->runs;
  if (!succeeded) state_->lastFailed = true;
}

int SharedOffice::Starts() const { return state_->starts; }

}  // namespace excel

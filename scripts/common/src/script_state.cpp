#include "scripts/common/script_state.h"

#include "platform/calendar.h"
#include "platform/message_box.h"

namespace script {

ScriptState gState;

void ResetScriptState() { gState = ScriptState{}; }

const plat::RegionalSettings& Regional() {
  if (!gState.regional) gState.regional = plat::LoadRegionalSettings();
  return *gState.regional;
}

void ShowScriptMessage(const std::string& text) {
  plat::ShowMessageBox(nullptr, text, gState.appTitle, plat::MbIcon::Warning);
}

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string RTrim(const std::string& s) {
  const auto last = s.find_last_not_of(' ');
  return last == std::string::npos ? std::string{} : s.substr(0, last + 1);
}

// Serial days on the office's epoch (30 December 1899 is day 0).
long DateToSerial(const ScriptDate& d) { return static_cast<long>(plat::SerialDayFromCivil(d.year, d.month, d.day)); }

ScriptDate SerialToDate(long serial) {
  const plat::CivilDate date = plat::CivilFromSerialDay(serial);
  return {static_cast<int>(date.year), date.month, date.day};
}

int Weekday(const ScriptDate& d) {
  // Serial 0 (30 December 1899) was a Saturday.
  const long s = DateToSerial(d);
  return static_cast<int>(((s % 7) + 7 + 6) % 7) + 1;
}

}  // namespace script

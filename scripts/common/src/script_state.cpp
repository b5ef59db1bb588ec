/*
 * Holds the one state object the script's steps share, with text and date helpers built on the
 * platform library. Regional settings are loaded on first use and then kept in that state.
 */
#include "scripts/common/script_state.h"

#include "platform/calendar.h"
#include "platform/message_box.h"
#include "platform/text.h"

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

std::string Trim(const std::string& s) { return std::string(plat::Trim(s)); }

std::string RTrim(const std::string& s) { return std::string(plat::TrimRight(s)); }

// Serial days on the office's epoch (30 December 1899 is day 0).
long DateToSerial(const ScriptDate& d) { return static_cast<long>(plat::SerialDayFromCivil(d.year, d.month, d.day)); }

ScriptDate SerialToDate(long serial) {
  const plat::CivilDate date = plat::CivilFromSerialDay(serial);
  return {static_cast<int>(date.year), date.month, date.day};
}

int Weekday(const ScriptDate& d) {
  // Serial 0 (30 December 1899) was a Saturday.
  const long s = DateToSerial(d);
  // Adding 7 keeps the result in range for days before the epoch: serial -1 gives (-1 + 13) % 7 +
  // 1 = 6, a Friday.
  return static_cast<int>(((s % 7) + 7 + 6) % 7) + 1;
}

}  // namespace script

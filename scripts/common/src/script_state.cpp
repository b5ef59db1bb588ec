/*
 * Holds the one global state that the rest of the script code reads and writes, with helpers for
 * messages, blanks and dates. Dates become day counts and back again, so differences and weekdays
 * need only integer arithmetic.
 */
#include "scripts/common/script_state.h"

#include "platform/message_box.h"

namespace script {

ScriptState gState;

// Also drops the cached regional settings, so a reference obtained from Regional() must not be
// kept across this call.
void ResetScriptState() { gState = ScriptState{}; }

const plat::RegionalSettings& Regional() {
  if (!gState.regional) gState.regional = plat::LoadRegionalSettings();
  return *gState.regional;
}

void ShowScriptMessage(const std::string& text) {
  plat::ShowMessageBox(nullptr, text, gState.appTitle, plat::MbIcon::Warning);
}

// Removes spaces only; tabs and line breaks stay.
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string RTrim(const std::string& s) {
  const auto last = s.find_last_not_of(' ');
  return last == std::string::npos ? std::string{} : s.substr(0, last + 1);
}

// Civil-date arithmetic on the proleptic Gregorian calendar (days since
// 1970-01-01), shifted so that 30 December 1899 is day 0.
namespace {
constexpr long kSerialOf1970 = 25569;

long DaysFromCivil(int y, int m, int d) {
  // January and February count with the year before, which puts the leap day at the end of the
  // counted year. 1 January 1970 becomes day 306 of 1969 and comes out as 0.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}
}  // namespace

long DateToSerial(const ScriptDate& d) { return DaysFromCivil(d.year, d.month, d.day) + kSerialOf1970; }

ScriptDate SerialToDate(long serial) {
  long z = serial - kSerialOf1970 + 719468;
  // Division truncates toward zero, so negative day counts are shifted first to land in the era
  // below.
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2));
  return {year, month, day};
}

int Weekday(const ScriptDate& d) {
  // Serial 0 (30 December 1899) was a Saturday.
  const long s = DateToSerial(d);
  // Serial 0 gives 13 % 7 + 1 = 7, Saturday, and serial 1 gives 1, Sunday. Adding 7 keeps serials
  // before day 0 from going negative.
  return static_cast<int>(((s % 7) + 7 + 6) % 7) + 1;
}

}  // namespace script

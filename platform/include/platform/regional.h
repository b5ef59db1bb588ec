// Regional settings (REG_SZ values under the key
// HKEY_CURRENT_USER\Control Panel\International), date and time pictures,
// local time and locale-free numbers.
//
// Picture letters: d dd ddd dddd (day, 2-digit day, "Tue", "Tuesday"),
// M MM MMM MMMM (month, 2-digit, "Jul", "July"), y yy (2-digit year) yyy and
// yyyy (4-digit year), h hh (12-hour), H HH (24-hour), m mm (minutes),
// s ss (seconds), t (first letter of AM/PM) tt (the whole designator).
// Text in single quotes passes through ('' is one quote); any other character
// is copied. Names are English. A run of letters longer than the longest form
// uses the longest form.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

// The paper a document prints on, as iPaperSize numbers it. Any other
// number in the registry reads as Letter, the default.
enum class PaperSize : int { Letter = 1, A4 = 9 };

struct RegionalSettings {
  std::string shortDate = "M/d/yy";              // sShortDate
  std::string longDate = "dddd, MMMM dd, yyyy";  // sLongDate
  std::string timeFormat = "h:mm:ss tt";         // sTimeFormat
  std::string am = "AM";                         // s1159
  std::string pm = "PM";                         // s2359
  std::string decimal = ".";                     // sDecimal
  std::string thousand = ",";                    // sThousand
  PaperSize paper = PaperSize::Letter;           // iPaperSize
};

// Reads the registry; a missing (or non-REG_SZ) value keeps its default.
RegionalSettings LoadRegionalSettings();

// The values the host's locale gives (LC_ALL, else LC_TIME, LC_NUMERIC or LC_PAPER,
// else LANG), from the locale's own data: "sShortDate" and "sTimeFormat"
// from its date and time formats (with "s1159" and "s2359" when the time
// shows a designator), "sDecimal" and "sThousand" from its number format,
// "iPaperSize" from its paper (LC_PAPER): "1" (Letter) for a paper 216 mm
// wide, "9" (A4) for any other.
// None for the C and POSIX locales, a locale that is not installed, or a
// format the pictures cannot express.
std::vector<std::pair<std::string, std::string>> HostLocaleRegionalValues();
// Writes each of those values that the registry does not hold yet (a value
// already there, of whatever type, is never changed); the names written.
std::vector<std::string> SeedRegionalSettings();

enum class DateOrder { MonthDayYear, DayMonthYear, YearMonthDay };

// From the order of the d, M and y pictures in shortDate alone (quoted text
// ignored). A picture without all three falls back to MonthDayYear for what
// is missing.
DateOrder ShortDateOrder(const RegionalSettings& settings);

// Host time zone (TZ), as localtime_r and mktime convert.
std::tm LocalTime(std::int64_t secondsSince1970);
// tm_isdst < 0 lets the library decide; the input is not changed.
std::int64_t MakeLocalTime(const std::tm& local);

// The host time zone as TZ names it when the object is made: the same
// conversions as LocalTime and MakeLocalTime, without looking at TZ again
// (thousands of dates of one import or one report file).
class LocalZone {
 public:
  LocalZone();
  std::tm LocalTime(std::int64_t secondsSince1970) const;
  std::int64_t MakeLocalTime(const std::tm& local) const;

 private:
  unsigned m_Zone;
};

std::string FormatDatePicture(const std::tm& t, std::string_view picture, const RegionalSettings& settings);
std::string FormatShortDate(const std::tm& t, const RegionalSettings& settings);
std::string FormatLongDate(const std::tm& t, const RegionalSettings& settings);
std::string FormatTimeOfDay(const std::tm& t, const RegionalSettings& settings);
// Append the same text to `out`.
void AppendDatePicture(std::string& out, const std::tm& t, std::string_view picture, const RegionalSettings& settings);

// Reads a date written in the short or the long date format (day, month and
// year in the short picture's order; month names, full or three letters, and
// day names accepted, case ignored), optionally followed by a time
// "h[:mm[:ss]]" with an optional AM/PM designator. Separators between the
// numbers may be any run of non-alphanumeric characters. Two-digit years:
// 00-69 are 2000-2069, 70-99 are 1970-1999. On success fills tm_year, tm_mon,
// tm_mday, tm_hour, tm_min, tm_sec, tm_wday and tm_yday, sets tm_isdst to -1
// and returns true; a date that does not exist (31 April) fails.
bool ParseDate(std::string_view text, const RegionalSettings& settings, std::tm& out);

// printf "%.*f" with a full stop, whatever the host locale.
std::string FormatFixed(double value, int decimals = 6);
void AppendFixed(std::string& out, double value, int decimals = 6);

// A whole decimal number with an optional sign, fraction and exponent,
// full stop as separator, surrounding blanks allowed; nothing else.
bool ParseNumber(std::string_view text, double& value);

// "The system's number format" for a general number: the shortest text that
// reads back to the value (at most 15 significant digits, no exponent for
// ordinary magnitudes, no thousands separator), with sDecimal as the
// separator: 125.5 -> "125.5", 3.0 -> "3".
std::string FormatGeneralNumber(double value, const RegionalSettings& settings);

}  // namespace plat

// What typing a text into a cell makes of it: a formula, a number, a date,
// or the text itself. Decided here, without the office, because the office
// reads dates the US way whatever the regional settings say.
#pragma once

#include <string>
#include <string_view>

#include "platform/regional.h"

namespace excel {

struct TypedInput {
  enum class Kind { Empty, Text, Number, Date, Formula };
  Kind kind = Kind::Empty;
  double number = 0;     // Number; Date: the date serial
  std::string text;      // Text, Formula (as typed, with its "=")
  bool percent = false;  // Number typed with "%"
  bool hasTime = false;  // Date typed with a time of day
};

// Rules, in order: "" is Empty; a leading "=" (after nothing else) is a
// formula; a leading apostrophe makes the rest text; a number in the regional
// format (sign or parentheses, thousands separators in groups of three, the
// regional decimal separator, an exponent, a trailing "%") is a number; a date
// in the regional short or long date format, optionally with a time, is a
// date; anything else is text.
TypedInput InterpretTyping(std::string_view text, const plat::RegionalSettings& regional);

// Only the number rule above; true when the whole text is such a number.
bool ParseRegionalNumber(std::string_view text, const plat::RegionalSettings& regional, double& value, bool& percent);

}  // namespace excel

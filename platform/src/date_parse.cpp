/*
 * Reads a typed date, with an optional time, into a std::tm. The text is cut into numbers and
 * case-folded words, and everything between them is dropped. Words are then sorted into month, day
 * name, AM/PM or literal text of the user's pictures, and an unknown word fails the parse. The
 * numbers get their meaning from position alone, in the order the regional pictures set, and range
 * checks come before the result is written.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "calendar.h"
#include "picture_fields.h"
#include "platform/regional.h"
#include "platform/text.h"

namespace plat {
namespace {

struct Token {
  enum Kind { Number, Word } kind;
  std::string text;
  int value = 0;
};

// Takes an unsigned char so that accented Windows-1252 bytes compare as 0xC0 and up instead of as
// negative values.
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Gives nullopt only for a run of more than four digits, such as "20240131"; that limit also keeps
// std::stoi from overflowing. Text without numbers or words gives an empty list.
std::optional<std::vector<Token>> Tokenize(std::string_view text) {
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t j = i;
    if (IsDigit(c)) {
      while (j < text.size() && IsDigit(static_cast<unsigned char>(text[j]))) ++j;
      if (j - i > 4) return std::nullopt;  // no part of a date has more digits
      Token t{Token::Number, std::string(text.substr(i, j - i)), 0};
      t.value = std::stoi(t.text);
      tokens.push_back(std::move(t));
    } else if (IsLetter(c)) {
      while (j < text.size() && IsLetter(static_cast<unsigned char>(text[j]))) ++j;
      tokens.push_back(Token{Token::Word, FoldCp1252(text.substr(i, j - i)), 0});
    } else {
      ++j;
    }
    i = j;
  }
  return tokens;
}

// Words written as quoted text in a picture ("d 'de' MMMM"), which a date in
// that format carries and the reader skips.
void CollectLiteralWords(std::string_view picture, std::vector<std::string>& words) {
  char quote = 0;
  std::string literal;
  for (char c : picture) {
    if (quote) {
      if (c == quote) {
        quote = 0;
        if (auto tokens = Tokenize(literal))
          for (auto& t : *tokens)
            if (t.kind == Token::Word) words.push_back(t.text);
        literal.clear();
      } else {
        literal += c;
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
    }
  }
}

// Expects a word already folded by Tokenize. "sep" and "september" give 9, "sept" gives 0.
int MonthFromWord(const std::string& w) {
  for (int m = 0; m < 12; ++m) {
    const std::string full = FoldCp1252(detail::kMonthNames[m]);
    if (w == full || w == full.substr(0, 3)) return m + 1;
  }
  return 0;
}

bool IsDayWord(const std::string& w) {
  for (const char* name : detail::kDayNames) {
    const std::string full = FoldCp1252(name);
    if (w == full || w == full.substr(0, 3)) return true;
  }
  return false;
}

// True when the day comes before the year in the picture (quoted text and
// day names ignored); nullopt when it holds not both.
std::optional<bool> DayBeforeYear(std::string_view picture) {
  const detail::PictureFields f = detail::FindPictureFields(picture);
  if (f.day == std::string::npos || f.year == std::string::npos) return std::nullopt;
  return f.day < f.year;
}

// Two digits name a year of 1970 to 2069: the system's times run from 1970
// to 2038, and a date it wrote in a short format must read back as itself.
int FullYear(const Token& t) {
  if (t.text.size() > 2) return t.value;
  return t.value < 70 ? 2000 + t.value : 1900 + t.value;
}

}  // namespace

bool ParseDate(std::string_view text, const RegionalSettings& settings, std::tm& out) {
  auto tokens = Tokenize(text);
  if (!tokens) return false;
  std::vector<std::string> literals;
  CollectLiteralWords(settings.shortDate, literals);
  CollectLiteralWords(settings.longDate, literals);
  CollectLiteralWords(settings.timeFormat, literals);
  const std::string am = FoldCp1252(settings.am), pm = FoldCp1252(settings.pm);

  int monthByName = 0;
  int designator = 0;  // 0 none, 1 AM, 2 PM
  // Points into tokens, which must not change from here on.
  std::vector<const Token*> numbers;
  for (const Token& t : *tokens) {
    if (t.kind == Token::Number) {
      if (designator) return false;  // the designator ends the text
      numbers.push_back(&t);
      continue;
    }
    // Only the first month name counts; a second one falls through and fails unless a later branch
    // accepts it.
    if (int m = MonthFromWord(t.text); m && !monthByName && numbers.size() < 3) {
      monthByName = m;
    } else if (IsDayWord(t.text)) {
      // A day name adds nothing to the date.
    } else if ((t.text == am && !am.empty()) || t.text == "am" || t.text == "a") {
      designator = 1;
    } else if ((t.text == pm && !pm.empty()) || t.text == "pm" || t.text == "p") {
      designator = 2;
    } else if (std::find(literals.begin(), literals.end(), t.text) == literals.end()) {
      return false;
    }
  }

  // A named month leaves two numbers for the date, and up to three more are the time: "July 4,
  // 2021 10:30" has four numbers, 4 and 2021 for the date, 10 and 30 for the time.
  const std::size_t dateCount = monthByName ? 2 : 3;
  if (numbers.size() < dateCount || numbers.size() > dateCount + 3) return false;
  int year = 0, month = 0, day = 0;
  if (monthByName) {
    month = monthByName;
    // With a named month only day and year can be confused. The long picture decides, and the
    // short one steps in when the long one lacks either field.
    std::optional<bool> dayFirst = DayBeforeYear(settings.longDate);
    if (!dayFirst) dayFirst = ShortDateOrder(settings) != DateOrder::YearMonthDay;
    day = (*dayFirst ? numbers[0] : numbers[1])->value;
    year = FullYear(*(*dayFirst ? numbers[1] : numbers[0]));
  } else {
    // "3/4/21" is 4 March 2021 in month-first order and 3 April 2021 in day-first order.
    switch (ShortDateOrder(settings)) {
      case DateOrder::MonthDayYear:
        month = numbers[0]->value, day = numbers[1]->value, year = FullYear(*numbers[2]);
        break;
      case DateOrder::DayMonthYear:
        day = numbers[0]->value, month = numbers[1]->value, year = FullYear(*numbers[2]);
        break;
      case DateOrder::YearMonthDay:
        year = FullYear(*numbers[0]), month = numbers[1]->value, day = numbers[2]->value;
        break;
    }
  }
  if (designator && numbers.size() == dateCount) return false;  // "AM" without a time
  // The month is tested before DaysInMonth is called, so that call only sees months 1 to 12.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > detail::DaysInMonth(year, month))
    return false;

  int hour = 0, minute = 0, second = 0;
  const std::size_t timeCount = numbers.size() - dateCount;
  if (timeCount >= 1) hour = numbers[dateCount]->value;
  if (timeCount >= 2) minute = numbers[dateCount + 1]->value;
  if (timeCount >= 3) second = numbers[dateCount + 2]->value;
  // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13. An hour above 12 with a designator is
  // refused, so "13 PM" fails.
  if (designator) {
    if (hour > 12) return false;
    if (designator == 1 && hour == 12) hour = 0;
    if (designator == 2 && hour < 12) hour += 12;
  }
  // Upper bounds are enough, since a token of digits cannot be negative.
  if (hour > 23 || minute > 59 || second > 59) return false;

  // First write to out: a failed parse leaves the caller's value as it was.
  out = std::tm{};
  out.tm_year = year - 1900;
  out.tm_mon = month - 1;
  out.tm_mday = day;
  out.tm_hour = hour;
  out.tm_min = minute;
  out.tm_sec = second;
  out.tm_wday = detail::DayOfWeek(year, month, day);
  out.tm_yday = detail::DayOfYear(year, month, day);
  out.tm_isdst = -1;
  return true;
}

}  // namespace plat

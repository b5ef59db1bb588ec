/*
 * Translates number format codes between the office's and the application's conventions, and
 * regional date pictures into office codes. Each translator scans its input once from left to
 * right, appending to a new string. The two code translators let CopyLiteral take quoted,
 * bracketed and escaped pieces first, so that letters inside them are not taken for codes; the
 * picture translator has its own quoting rules. Weekdays need whole runs of a letter, measured by
 * RunLength, because the run's length selects the code.
 */
#include "format_codes.h"

#include "platform/text.h"

namespace excel {

namespace {

// Format codes are the office's own words: ASCII letters.
constexpr char Lower(char c) { return plat::AsciiLower(c); }
constexpr char Upper(char c) { return plat::AsciiUpper(c); }
constexpr bool EqualsNoCase(std::string_view a, std::string_view b) { return plat::EqualAsciiNoCase(a, b); }

// Copies a piece that is not a code letter: a quoted text, a [bracket] or an
// escaped character. Returns false when s[i] starts none of these.
bool CopyLiteral(std::string_view s, std::size_t& i, std::string& out) {
  const char c = s[i];
  if (c == '"') {
    std::size_t end = s.find('"', i + 1);
    // An unclosed quote takes the rest of the text: end becomes the last character, so i lands on
    // the size and the caller's loop ends.
    if (end == std::string_view::npos) end = s.size() - 1;
    out.append(s.substr(i, end - i + 1));
    i = end + 1;
    return true;
  }
  if (c == '[') {
    std::size_t end = s.find(']', i + 1);
    if (end == std::string_view::npos) end = s.size() - 1;
    out.append(s.substr(i, end - i + 1));
    i = end + 1;
    return true;
  }
  // A backslash that ends the text escapes nothing, so it is left to the caller as an ordinary
  // character.
  if (c == '\\' && i + 1 < s.size()) {
    out.append(s.substr(i, 2));
    i += 2;
    return true;
  }
  return false;
}

std::size_t RunLength(std::string_view s, std::size_t i, bool ignoreCase) {
  std::size_t n = 1;
  while (i + n < s.size() && (ignoreCase ? Lower(s[i + n]) == Lower(s[i]) : s[i + n] == s[i])) ++n;
  return n;
}

// True when the code shows a date or time (a code letter outside quotes).
bool IsDateCode(std::string_view code) {
  std::string ignored;
  for (std::size_t i = 0; i < code.size();) {
    if (CopyLiteral(code, i, ignored)) continue;
    // Skipped as a word, since its n would otherwise count as the weekday letter N and make a
    // plain number format look like a date.
    if (EqualsNoCase(code.substr(i, 7), "General")) {
      i += 7;
      continue;
    }
    const char u = Upper(code[i++]);
    if (u == 'D' || u == 'M' || u == 'Y' || u == 'H' || u == 'S' || u == 'N') return true;
  }
  return false;
}

bool IsPlainPunctuation(std::string_view text) {
  for (char c : text)
    if (std::string_view(" ,-/.:()").find(c) == std::string_view::npos) return false;
  return true;
}

}  // namespace

std::string ApplicationFormatFromOffice(std::string_view code) {
  if (code.empty() || EqualsNoCase(code, "General") || EqualsNoCase(code, "Standard")) return "General";
  const bool dateCode = IsDateCode(code);
  std::string out;
  std::size_t i = 0;
  while (i < code.size()) {
    // The office quotes the separators of a date picture ("DDDD, ""MMMM
    // DD", "YYYY"); the application writes them bare ("dddd, mmmm dd, yyyy").
    if (dateCode && code[i] == '"') {
      const std::size_t end = code.find('"', i + 1);
      // Quotes come off only around plain punctuation; other text, such as " de ", keeps them
      // through CopyLiteral below, as its letters could be read as codes.
      if (end != std::string_view::npos && IsPlainPunctuation(code.substr(i + 1, end - i - 1))) {
        out.append(code.substr(i + 1, end - i - 1));
        i = end + 1;
        continue;
      }
    }
    if (CopyLiteral(code, i, out)) continue;
    // Must come before the single letters, which would lower the M's and turn AM/PM into Am/Pm.
    if (EqualsNoCase(code.substr(i, 5), "AM/PM")) {
      out.append(code.substr(i, 5));
      i += 5;
      continue;
    }
    if (EqualsNoCase(code.substr(i, 3), "A/P")) {
      out.append(code.substr(i, 3));
      i += 3;
      continue;
    }
    if (EqualsNoCase(code.substr(i, 7), "General")) {
      out += "General";
      i += 7;
      continue;
    }
    const char u = Upper(code[i]);
    // NN is the short weekday and NNN the long one; four or more add a quoted comma and space
    // after the long name. A single N stays as it is.
    if (u == 'N') {
      const std::size_t n = RunLength(code, i, true);
      if (n == 2)
        out += "ddd";
      else if (n == 3)
        out += "dddd";
      else if (n >= 4)
        out += "dddd\", \"";
      else
        out += code[i];
      i += n;
      continue;
    }
    if (u == 'D' || u == 'M' || u == 'Y' || u == 'H' || u == 'S') {
      out += Lower(code[i]);
      ++i;
      continue;
    }
    out += code[i++];
  }
  return out;
}

std::string OfficeFormatFromApplication(std::string_view code) {
  if (code.empty() || EqualsNoCase(code, "General")) return "General";
  std::string out;
  std::size_t i = 0;
  while (i < code.size()) {
    if (CopyLiteral(code, i, out)) continue;
    if (EqualsNoCase(code.substr(i, 5), "AM/PM")) {
      out += "AM/PM";
      i += 5;
      continue;
    }
    if (EqualsNoCase(code.substr(i, 7), "General")) {
      out += "General";
      i += 7;
      continue;
    }
    const char u = Upper(code[i]);
    if (u == 'D') {
      const std::size_t n = RunLength(code, i, true);
      // The reverse of the weekday mapping above: ddd becomes NN, and dddd or longer NNN rather
      // than NNNN, which would bring a separator of its own.
      out += n == 1 ? "D" : n == 2 ? "DD" : n == 3 ? "NN" : "NNN";
      i += n;
      continue;
    }
    if (u == 'M' || u == 'Y' || u == 'H' || u == 'S') {
      out += u;
      ++i;
      continue;
    }
    out += code[i++];
  }
  return out;
}

std::string OfficeFormatFromPicture(std::string_view picture) {
  std::string out;
  std::size_t i = 0;
  while (i < picture.size()) {
    const char c = picture[i];
    if (c == '\'') {
      // 'text' passes through; '' is one quote.
      std::size_t end = i + 1;
      std::string text;
      while (end < picture.size()) {
        if (picture[end] == '\'') {
          if (end + 1 < picture.size() && picture[end + 1] == '\'') {
            text += '\'';
            end += 2;
            continue;
          }
          break;
        }
        text += picture[end++];
      }
      if (!text.empty()) out += "\"" + text + "\"";
      // With no closing quote, end is the size and i goes one past it, which still ends the outer
      // loop.
      i = end + 1;
      continue;
    }
    // Case matters in a picture: M is the month and m the minute, so a run must not mix them.
    // HH:mm gives HH:MM.
    const std::size_t n = RunLength(picture, i, false);
    switch (c) {
      case 'd':
        out += n == 1 ? "D" : n == 2 ? "DD" : n == 3 ? "NN" : "NNN";
        break;
      case 'M':
        out += n == 1 ? "M" : n == 2 ? "MM" : n == 3 ? "MMM" : "MMMM";
        break;
      case 'y':
        out += n <= 2 ? "YY" : "YYYY";
        break;
      case 'h':
        out += n == 1 ? "H" : "HH";
        break;
      case 'H':
        out += n == 1 ? "H" : "HH";
        break;
      case 'm':
        out += n == 1 ? "M" : "MM";
        break;
      case 's':
        out += n == 1 ? "S" : "SS";
        break;
      case 't':
        out += n == 1 ? "A/P" : "AM/PM";
        break;
      default:
        if (std::isalpha(static_cast<unsigned char>(c))) {
          // Letters that are no picture code are quoted, so that the office shows them as text
          // instead of reading them as codes.
          out += "\"" + std::string(n, c) + "\"";
        } else if (c == '"' || c == '\\') {
          // Each one gets its own backslash, so a run of two yields two escaped characters.
          for (std::size_t k = 0; k < n; ++k) {
            out += '\\';
            out += c;
          }
        } else {
          out.append(n, c);
        }
    }
    i += n;
  }
  // Without a designator the office counts hours to 24, which is the
  // readable choice for a 12-hour picture that shows none.
  return out;
}

}  // namespace excel

// The regional settings a new prefix gets from the host's own locale: its
// date, time and number formats and its paper, read from the locale's data with
// newlocale/nl_langinfo_l, so the process's locale is never changed.
#include <langinfo.h>
#include <locale.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/encoding.h"
#include "platform/regional.h"
#include "platform/registry.h"

namespace plat {
namespace {

constexpr std::string_view kInternationalKey = "Control Panel\\International";

// The locale name the C library would use for a category.
std::string LocaleNameFor(const char* categoryVariable) {
  for (const char* name : {"LC_ALL", categoryVariable, "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

bool IsPlainCLocale(const std::string& name) { return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0; }

// A locale text as Windows-1252, or nothing when it has characters that
// code page cannot hold. The narrow no-break spaces some locales group
// digits with become the no-break space.
std::optional<std::string> Cp1252Text(std::string text, locale_t locale) {
  const std::string codeset = nl_langinfo_l(CODESET, locale);
  if (codeset != "UTF-8") {
    for (const char c : text)
      if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    return text;
  }
  for (const char* thin : {"\xE2\x80\xAF", "\xE2\x80\x89"})
    for (std::size_t at; (at = text.find(thin)) != std::string::npos;) text.replace(at, 3, "\xC2\xA0");
  std::string converted = Utf8ToCp1252(text);
  if (Cp1252ToUtf8(converted) != text) return std::nullopt;
  return converted;
}

// A strftime format as a picture of the platform's letters; nothing for a
// conversion the pictures have no letter for.
std::optional<std::string> PictureFromFormat(std::string_view format, locale_t locale, int depth = 0) {
  if (depth > 3) return std::nullopt;
  std::string picture;
  std::string quoted;  // literal letters wait here to be quoted together
  auto flushQuoted = [&] {
    if (!quoted.empty()) picture += "'" + quoted + "'";
    quoted.clear();
  };
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c != '%') {
      if (c == '\'') {
        flushQuoted();
        picture += "''";
      } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        quoted += c;
      } else {
        flushQuoted();
        picture += c;
      }
      continue;
    }
    flushQuoted();
    if (++i >= format.size()) return std::nullopt;
    bool unpadded = false;
    while (i < format.size() &&
           (format[i] == '-' || format[i] == '_' || format[i] == '0' || format[i] == 'E' || format[i] == 'O')) {
      unpadded = unpadded || format[i] == '-';
      ++i;
    }
    if (i >= format.size()) return std::nullopt;
    std::optional<std::string> part;
    switch (format[i]) {
      case 'd':
        part = unpadded ? "d" : "dd";
        break;
      case 'e':
        part = "d";
        break;
      case 'm':
        part = unpadded ? "M" : "MM";
        break;
      case 'y':
        part = "yy";
        break;
      case 'Y':
        part = "yyyy";
        break;
      case 'b':
      case 'h':
        part = "MMM";
        break;
      case 'B':
        part = "MMMM";
        break;
      case 'a':
        part = "ddd";
        break;
      case 'A':
        part = "dddd";
        break;
      case 'H':
        part = unpadded ? "H" : "HH";
        break;
      case 'k':
        part = "H";
        break;
      case 'I':
        part = unpadded ? "h" : "hh";
        break;
      case 'l':
        part = "h";
        break;
      case 'M':
        part = "mm";
        break;
      case 'S':
        part = "ss";
        break;
      case 'p':
      case 'P':
        part = "tt";
        break;
      case 'D':
        part = "MM/dd/yy";
        break;
      case 'F':
        part = "yyyy-MM-dd";
        break;
      case 'T':
        part = "HH:mm:ss";
        break;
      case 'R':
        part = "HH:mm";
        break;
      case 'x':
        part = PictureFromFormat(nl_langinfo_l(D_FMT, locale), locale, depth + 1);
        break;
      case 'X':
        part = PictureFromFormat(nl_langinfo_l(T_FMT, locale), locale, depth + 1);
        break;
      case 'r':
        part = PictureFromFormat(nl_langinfo_l(T_FMT_AMPM, locale), locale, depth + 1);
        break;
      case 'n':
      case 't':
        part = " ";
        break;
      case '%':
        part = "%";
        break;
      default:
        return std::nullopt;
    }
    if (!part) return std::nullopt;
    picture += *part;
  }
  flushQuoted();
  return picture;
}

using Values = std::vector<std::pair<std::string, std::string>>;

void AddTimeValues(Values& values) {
  const std::string name = LocaleNameFor("LC_TIME");
  if (IsPlainCLocale(name)) return;
  const locale_t locale = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return;
  const auto shortDate = Cp1252Text(nl_langinfo_l(D_FMT, locale), locale);
  if (const auto picture = shortDate ? PictureFromFormat(*shortDate, locale) : std::nullopt)
    values.emplace_back("sShortDate", *picture);
  std::string timeFormat = nl_langinfo_l(T_FMT, locale);
  if (timeFormat.empty()) timeFormat = nl_langinfo_l(T_FMT_AMPM, locale);
  const auto time = Cp1252Text(timeFormat, locale);
  if (const auto picture = time ? PictureFromFormat(*time, locale) : std::nullopt) {
    values.emplace_back("sTimeFormat", *picture);
    // The designators matter only to a time that shows one.
    if (picture->find("tt") != std::string::npos) {
      const auto am = Cp1252Text(nl_langinfo_l(AM_STR, locale), locale);
      const auto pm = Cp1252Text(nl_langinfo_l(PM_STR, locale), locale);
      if (am && pm && !am->empty() && !pm->empty()) {
        values.emplace_back("s1159", *am);
        values.emplace_back("s2359", *pm);
      }
    }
  }
  freelocale(locale);
}

void AddNumberValues(Values& values) {
  const std::string name = LocaleNameFor("LC_NUMERIC");
  if (IsPlainCLocale(name)) return;
  const locale_t locale = newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return;
  const auto decimal = Cp1252Text(nl_langinfo_l(RADIXCHAR, locale), locale);
  const auto thousand = Cp1252Text(nl_langinfo_l(THOUSEP, locale), locale);
  if (decimal && !decimal->empty()) {
    values.emplace_back("sDecimal", *decimal);
    // A locale that does not group digits keeps the default separator,
    // unless that would be the decimal separator too.
    if (thousand && !thousand->empty() && *thousand != *decimal)
      values.emplace_back("sThousand", *thousand);
    else if (*decimal == ",")
      values.emplace_back("sThousand", "\xA0");
  }
  freelocale(locale);
}

// The locale's paper, in whole millimetres: Letter is 216 mm wide, A4 210;
// the system knows those two papers only, so any other one is taken for A4.
void AddPaperValue(Values& values) {
  const std::string name = LocaleNameFor("LC_PAPER");
  if (IsPlainCLocale(name)) return;
  const locale_t locale = newlocale(LC_PAPER_MASK, name.c_str(), static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return;
  // glibc gives the number itself, a 32-bit word, in place of the text's
  // address; the rest of the pointer is not part of it.
  const auto width =
      static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, locale)));
  values.emplace_back("iPaperSize", width == 216 ? "1" : "9");
  freelocale(locale);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> HostLocaleRegionalValues() {
  Values values;
  AddTimeValues(values);
  AddNumberValues(values);
  AddPaperValue(values);
  return values;
}

std::vector<std::string> SeedRegionalSettings() {
  std::vector<std::string> written;
  for (const auto& [name, value] : HostLocaleRegionalValues()) {
    if (RegGetValue(RegRoot::CurrentUser, kInternationalKey, name)) continue;
    if (RegSetString(RegRoot::CurrentUser, kInternationalKey, name, value)) written.push_back(name);
  }
  return written;
}

}  // namespace plat

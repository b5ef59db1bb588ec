/*
 * Reads a small text language of fault rules and answers which forced result, if any, applies to
 * an operation. ParseFaultRules cuts the text into lines, splits each into words and checks them
 * into a FaultRule, where an unset database or index means "matches whatever is asked". FindFault
 * then walks the rules in file order and returns the result of the first match. The caller's rules
 * are replaced after the last line has parsed, so a bad line leaves them unchanged.
 */
#include "palm/fault_rules.h"

#include <array>
#include <cerrno>
#include <cstdlib>

namespace palm {

namespace {

// A rule naming an operation outside this list is refused, so a misspelt rule is reported instead
// of silently never matching.
constexpr std::array<std::string_view, 9> kOperations = {
    "register", "unregister", "list", "open", "close", "read-appinfo", "count", "read-record", "reset-flags"};

// Splits a line into words; a word in double quotes may hold spaces.
bool SplitWords(std::string_view line, std::vector<std::string>& words, std::string& error) {
  // For the line read-record "My Trip" 3 -5 the words are read-record, "My Trip with its opening
  // quote kept, 3 and -5. No word comes out empty, which lets the parser look at words[1][0]
  // unchecked.
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) return true;
    std::string word;
    if (line[i] == '"') {
      const std::size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) {
        error = "a quoted name has no closing quote";
        return false;
      }
      word.assign(line.substr(i + 1, close - i - 1));
      i = close + 1;
      if (i < line.size() && line[i] != ' ' && line[i] != '\t') {
        error = "a quoted name must be followed by a space";
        return false;
      }
      words.push_back("\"" + word);  // marks it as a name, never a wildcard
    } else {
      const std::size_t end = line.find_first_of(" \t", i);
      word.assign(line.substr(i, end == std::string_view::npos ? end : end - i));
      i = end == std::string_view::npos ? line.size() : end;
      words.push_back(word);
    }
  }
}

// Refuses quoted words, values outside min to max, and trailing characters: "010" is 10, "-0x10"
// is -16, and "0x" alone fails at the x.
bool ParseNumber(const std::string& word, long long min, long long max, long long& out) {
  if (word.empty() || word[0] == '"') return false;
  // Decimal, or hexadecimal after "0x": a leading zero does not mean octal.
  const bool negative = word[0] == '-';
  const std::size_t digits = negative ? 1 : 0;
  const bool hex =
      word.size() > digits + 2 && word[digits] == '0' && (word[digits + 1] == 'x' || word[digits + 1] == 'X');
  // strtoll reports overflow through errno but does not clear it on success, so an old value must
  // be wiped first.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(word.c_str(), &end, hex ? 16 : 10);
  if (errno || *end || v < min || v > max) return false;
  out = v;
  return true;
}

}  // namespace

bool ParseFaultRules(std::string_view text, std::vector<FaultRule>& rules, std::string& error) {
  std::vector<FaultRule> parsed;
  int lineNo = 0;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // After the last line text becomes empty and ends the loop; a closing newline therefore adds
    // no extra line.
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t first = line.find_first_not_of(" \t");
    // A # starts a comment as the first character after blanks; later in a line it is part of a
    // word.
    if (first == std::string_view::npos || line[first] == '#') continue;
    std::vector<std::string> words;
    std::string why;
    if (!SplitWords(line, words, why)) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    }

    auto fail = [&](const std::string& what) {
      error = "line " + std::to_string(lineNo) + ": " + what;
      return false;
    };
    if (words.size() < 3 || words.size() > 4) return fail("expected OPERATION DATABASE [INDEX] RESULT");
    FaultRule rule;
    rule.operation = words[0];
    bool known = false;
    for (std::string_view op : kOperations) known |= op == rule.operation;
    if (!known) return fail("unknown operation \"" + rule.operation + "\"");
    // A bare * leaves the database unset. A quoted "*" still carries its quote mark here, so it
    // names a database called *.
    if (words[1] != "*") rule.database = words[1][0] == '"' ? words[1].substr(1) : words[1];
    if (words.size() == 4) {
      if (rule.operation != "read-record") return fail("only read-record takes a record index");
      long long index = 0;
      if (words[2] != "*") {
        if (!ParseNumber(words[2], 0, 65535, index))
          return fail("the record index \"" + words[2] + "\" is not a number from 0 to 65535");
        rule.index = std::uint32_t(index);
      }
    }
    // The range spans signed and unsigned 32-bit spellings, so a code can be written either way:
    // 0xFFFFFFFF and -1 both end up as -1.
    long long result = 0;
    if (!ParseNumber(words.back(), INT32_MIN, UINT32_MAX, result) || result == 0)
      return fail("the result \"" + words.back() + "\" is not a nonzero 32-bit number");
    rule.result = std::int32_t(std::uint32_t(result));
    parsed.push_back(std::move(rule));
  }
  rules = std::move(parsed);
  return true;
}

std::optional<std::int32_t> FindFault(const std::vector<FaultRule>& rules, std::string_view operation,
                                      std::string_view database, std::optional<std::uint32_t> index) {
  // The first match wins, so a rule for one record must stand before a wildcard rule for the same
  // operation. A rule with an index does not match a call that gives none.
  for (const FaultRule& r : rules) {
    if (r.operation != operation) continue;
    if (r.database && *r.database != database) continue;
    if (r.index && (!index || *r.index != *index)) continue;
    return r.result;
  }
  return std::nullopt;
}

}  // namespace palm

/*
 * Works out what a run reads and how: the base folder, the report's file name from the command
 * line, and the settings of the options file, all kept in gState. Each line of that file is
 * offered first to the report options and then to the header slots, and the first valid value for
 * a setting stays. InitHeaderKeys must run before ReadOptions, as a slot without its key is
 * skipped. A report option the file leaves unset gets its default in ReadOptions.
 */
#include "scripts/common/options.h"

#include "excel/excel.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/text.h"
#include "scripts/common/load_file.h"

namespace script {

namespace {

using plat::AsciiLower;

bool StartsWithIgnoringCase(const std::string& line, const std::string& name) {
  if (line.size() < name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (AsciiLower(line[i]) != AsciiLower(name[i])) return false;
  return true;
}

using plat::SplitLines;

// Tries the four report options on one line; true when one took it.
bool TryReportOptions(const std::string& line) {
  // An option already set is not tried again, so a repeated line changes nothing. A refused value
  // leaves it unset, and a later line can still set it.
  if (!gState.UseExpenses) {
    gState.UseExpenses = GetOptionValue(line, "UseExpenses", "ALL", "SELECTED");
    if (gState.UseExpenses) return true;
  }
  if (!gState.UseExpenseType) {
    gState.UseExpenseType = GetOptionValue(line, "UseExpenseType", std::nullopt, "");
    if (gState.UseExpenseType) return true;
  }
  if (!gState.FirstDayOfWeek) {
    if (const auto v = GetOptionValue(line, "FirstDayOfWeek", std::nullopt, "")) {
      SetFirstDayOfWeek(*v);
      return true;
    }
  }
  if (!gState.UseWhichCurrency) {
    gState.UseWhichCurrency = GetOptionValue(line, "UseWhichCurrency", "HOME", "FOREIGN");
    if (gState.UseWhichCurrency) return true;
  }
  return false;
}

// A header value goes into one cell, or a few merged into one: a range of
// more cells is refused, since each page would fill every one of them.
constexpr long kMaxHeaderCells = 256;

void TryHeaderSlots(const std::string& line) {
  for (int slot = 0; slot < kHeaderSlots; ++slot) {
    const auto& key = gState.HeaderKeys[slot];
    // Slots without a key, or already given a cell, are passed over; a refused range leaves the
    // slot free for a later line.
    if (!key || gState.HeaderCells[slot]) continue;
    if (auto cell = GetOptionValue(line, *key, std::nullopt, "")) {
      if (excel::ReferenceCellCount(*cell) > kMaxHeaderCells)
        ShowScriptMessage("Invalid value for " + *key + " parameter - bypassed");
      else
        gState.HeaderCells[slot] = std::move(cell);
      return;
    }
  }
}

}  // namespace

void SetBaseFolder() {
  std::string folder = plat::CurrentFolder();
  // "C:\Reports\Scripts" gives "C:\Reports\Scripts\..\", the parent folder, whether or not it came
  // with a backslash at the end.
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  gState.BaseFolder = folder + "\\..\\";
}

void InitHeaderKeys() {
  for (int slot = 0; slot < kHeaderSlots; ++slot) {
    gState.HeaderCells[slot].reset();
    gState.HeaderKeys[slot].reset();
    if (const char* key = ts::report::kHeaderSlotKeys[slot].optionKey) gState.HeaderKeys[slot] = key;
  }
  gState.ReadFailed = false;
}

void ReadCommandLine(const std::vector<std::string>& args) {
  // The arguments are joined by single spaces, so Trip to Rome passed without quotes names "Trip
  // to Rome.txt".
  std::string title;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) title += ' ';
    title += plat::Utf8ToCp1252(args[i]);
  }
  if (title.empty()) {
    ShowScriptMessage("ReportTitle param not passed");
    throw ScriptEnd{};
  }
  gState.ReportFileName = title + ".txt";
}

// Nothing comes back for another name, a missing equals sign or an empty value; only the missing
// sign is reported. "useexpenses = ALL " gives "ALL": the name matches in any case, the value
// keeps its own.
std::optional<std::string> ParseOptionLine(const std::string& line, const std::string& name) {
  if (!StartsWithIgnoringCase(line, name)) return std::nullopt;
  const auto equals = line.find('=', name.size());
  if (equals == std::string::npos) {
    ShowScriptMessage("Syntax for " + name + " parameter invalid - bypassed.");
    return std::nullopt;
  }
  std::string value = Trim(line.substr(equals + 1));
  if (value.empty()) return std::nullopt;
  return value;
}

// Without allowed1 any value passes and allowed2 is not looked at. The comparison is exact, so
// "all" is refused where "ALL" is allowed.
std::optional<std::string> GetOptionValue(const std::string& line, const std::string& name,
                                          const std::optional<std::string>& allowed1, const std::string& allowed2) {
  auto value = ParseOptionLine(line, name);
  if (value && allowed1 && *value != *allowed1 && *value != allowed2) {
    ShowScriptMessage("Invalid value for " + name + " parameter - bypassed");
    return std::nullopt;
  }
  return value;
}

void ReadOptionsFile(const std::string& optionsFileName) {
  ReadOptionsText(LoadFile(gState.BaseFolder + "Scripts\\" + optionsFileName));
}

void ReadOptionsText(const std::string& text) {
  // A file saved as UTF-8 by an editor may begin with a byte order mark,
  // which would hide the first line's name.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  const std::string_view body = std::string_view(text).starts_with(kByteOrderMark)
                                    ? std::string_view(text).substr(kByteOrderMark.size())
                                    : std::string_view(text);
  for (const auto& line : SplitLines(std::string(body))) {
    if (line.empty() || line[0] == '\'') continue;
    if (!TryReportOptions(line)) TryHeaderSlots(line);
  }
}

void ReadOptions(const std::string& optionsFileName) {
  // Cleared first, because TryReportOptions only fills options that are unset.
  gState.UseExpenses.reset();
  gState.UseExpenseType.reset();
  gState.FirstDayOfWeek.reset();
  gState.UseWhichCurrency.reset();
  ReadOptionsFile(optionsFileName);
  if (!gState.UseExpenses) gState.UseExpenses = "ALL";
  if (!gState.UseExpenseType) gState.UseExpenseType = "BUSINESS-REIMBURSABLE";
  if (!gState.FirstDayOfWeek) gState.FirstDayOfWeek = 2;
  if (!gState.UseWhichCurrency) gState.UseWhichCurrency = "HOME";
}

void SetFirstDayOfWeek(const std::string& text) {
  static const char* const kDays[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
  // Monday stands unless the text is exactly one of the names: "FRIDAY" gives 6, "Friday" leaves
  // 2.
  gState.FirstDayOfWeek = 2;
  for (int i = 0; i < 7; ++i)
    if (text == kDays[i]) gState.FirstDayOfWeek = i + 1;
}

}  // namespace script

// The bundled sample handheld, synchronised by hotsync with the built
// plug-in, then each transfer file imported by the receiver's core into its
// report file: the same user, reports, expenses, amounts and dates as the
// sample's description.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/regional.h"
#include "platform/registry.h"
#include "platform/testing/test_prefix.h"
#include "transfer/shared_settings.h"

namespace {

// An unset variable gives ".", so the paths built from it are then relative to the working
// directory.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : ".";
}

// Bytes are taken as they are; line ends and code page are dealt with by the caller. A file that
// cannot be opened gives an empty string, which the checks on its lines then report.
std::string ReadText(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Runs a command; its standard output, trimmed, into `out`.
int RunCommand(const std::string& command, std::string* out = nullptr) {
  // The shell runs the command, so arguments with spaces must go through Quote. Only standard
  // output is captured; standard error is not redirected.
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
  // The output is read to its end before closing, so a command with much to print is not cut off
  // by a closed pipe.
  const int status = pclose(pipe);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (out) *out = text;
  // pclose returns a wait status, not the exit code. A command killed by a signal has no exit code
  // and gives -1, which no caller takes for success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Keeps spaces and other special characters from the shell. The text itself must not contain a
// single quote, since that would end the quoting.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// "84.00" as the report file writes a double.
std::string Fixed(const std::string& decimal) {
  // A text that does not parse is reported as a test failure, and formatting goes on with whatever
  // v then holds. An ASSERT cannot be used in a function that returns a value.
  double v = 0;
  EXPECT_TRUE(plat::ParseNumber(decimal, v)) << decimal;
  return plat::FormatFixed(v);
}

// "2026-03-08" and "06:10" as the report file writes a date.
std::string DateField(const std::string& date, const std::string& time) {
  std::tm t{};
  t.tm_year = std::stoi(date.substr(0, 4)) - 1900;
  t.tm_mon = std::stoi(date.substr(5, 2)) - 1;
  t.tm_mday = std::stoi(date.substr(8, 2));
  t.tm_hour = time.empty() ? 0 : std::stoi(time.substr(0, 2));
  t.tm_min = time.empty() ? 0 : std::stoi(time.substr(3, 2));
  const plat::RegionalSettings regional;
  return "#" + plat::FormatShortDate(t, regional) + " " + plat::FormatTimeOfDay(t, regional) + "#";
}

TEST(SampleHandheld, ReportsMatchTheDescription) {
  plat::test::TestPrefix prefix;
  plat::CreateFolderPath(plat::WindowsFolder());
  plat::RegSetString(plat::RegRoot::LocalMachine, "SOFTWARE\\HotSync Manager\\Conduits\\Tallystrand", "Library",
                     Env("TS_BINARY_DIR") + "/lib/libTallyCond.so");
  const std::string description = Env("TS_SOURCE_DIR") + "/palm/sample/sample-handheld.json";
  const std::string handheld = prefix.Host("handheld");
  ASSERT_EQ(RunCommand(Env("TS_BINARY_DIR") + "/bin/make-handheld " + Quote(description) + " " + Quote(handheld) +
                       " >/dev/null"),
            0);
  ASSERT_EQ(RunCommand(Env("TS_BINARY_DIR") + "/bin/hotsync --handheld " + Quote(handheld) + " >/dev/null"), 0);
  EXPECT_TRUE(plat::test::MessageBoxes().empty());

  // The receiver works in its installation folder, which always exists.
  const std::string work = "C:\\Program Files\\Tallystrand";
  ASSERT_TRUE(plat::CreateFolderPath(work));

  const nlohmann::json sample = nlohmann::json::parse(ReadText(description));
  const auto files = plat::FindEntries(ts::GetDropFolder(), "*");
  ASSERT_EQ(files.size(), sample["reports"].size());

  for (const auto& report : sample["reports"]) {
    const std::string title = report["title"];
    SCOPED_TRACE(title);
    std::string database = report.value("database", title);
    database.erase(std::remove(database.begin(), database.end(), ' '), database.end());
    std::string reportPath;
    ASSERT_EQ(
        RunCommand(Env("TS_BINARY_DIR") + "/bin/transfer-to-report " +
                       Quote(plat::HostPath(ts::GetDropFolder() + "\\" + database)) + " " + Quote(plat::HostPath(work)),
                   &reportPath),
        0);
    // The report file is named after the title the conduit carried (the
    // sample's titles hold nothing a file name would lose).
    EXPECT_EQ(reportPath.substr(reportPath.rfind('/') + 1), title + ".txt");
    const std::string text = plat::Cp1252ToUtf8(ReadText(reportPath));
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    const auto has = [&](const std::string& wanted) {
      return std::find(lines.begin(), lines.end(), wanted) != lines.end();
    };
    const auto& user = sample["user"];
    EXPECT_TRUE(has("Name, \"" + user["name"].get<std::string>() + "\""));
    EXPECT_TRUE(has("Comp, \"" + user["company"].get<std::string>() + "\""));
    EXPECT_TRUE(has("EmpID, \"" + user["employeeId"].get<std::string>() + "\""));
    EXPECT_TRUE(has("Location, \"" + report["location"].get<std::string>() + "\""));
    EXPECT_TRUE(has("Purpose, \"" + report["purpose"].get<std::string>() + "\""));
    EXPECT_TRUE(has("CashAdvance, " + Fixed(report.value("cashAdvance", "0"))));
    EXPECT_TRUE(has("TotalExpenses, " + std::to_string(report["expenses"].size())));

    // Each expense: its own line with its date, category and amount.
    std::vector<bool> used(lines.size(), false);
    for (const auto& e : report["expenses"]) {
      const std::string start =
          DateField(e["date"], e.value("time", "")) + ", \"" + e["category"].get<std::string>() + "\", ";
      const std::string amount = e.contains("amount") ? ", " + Fixed(e["amount"]) + ", " : std::string();
      // The expense type as the scripts select by it ("Deductible").
      std::string type = e.value("type", "business");
      type[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
      const std::string typeField = ", \"" + type + "\", ";
      bool found = false;
      for (std::size_t i = 0; i < lines.size() && !found; ++i)
        if (!used[i] && lines[i].rfind(start, 0) == 0 && lines[i].find(amount) != std::string::npos &&
            lines[i].find(typeField) != std::string::npos)
          used[i] = found = true;
      EXPECT_TRUE(found) << start << amount << typeField;
    }
  }
}

}  // namespace

/*
 * Builds an installed receiver inside a test prefix, runs the real program against it and reads
 * back what it left behind. A test first fills the folders through ReceiverInstall, then starts a
 * ReceiverProcess, which gets its own environment and a file for its error output. Results come
 * back through files: the scripts' calls.log, the drop and report folders, the profile and the
 * message log. XServer supplies the display and must outlive the programs that draw on it. Server
 * and receiver are both child processes, ended and reaped by their owners' destructors.
 */
#include "receiver_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "transfer/record_file.h"
#include "transfer/transfer_records.h"

// POSIX leaves this declaration to the program. Xvfb gets the environment as it is, the receiver
// an edited copy.
extern char** environ;

namespace fs = std::filesystem;

namespace rcvr::test {
namespace {

// Empty parts in the middle are kept, but one at the end is not: "a||b" gives three parts, "a|"
// just one, and an empty line none. Callers therefore check the size before they index.
std::vector<std::string> Split(const std::string& line, char sep) {
  std::vector<std::string> parts;
  std::stringstream in(line);
  for (std::string part; std::getline(in, part, sep);) parts.push_back(part);
  return parts;
}

// N comes from the array itself, so the limit cannot disagree with the field: a char[4] given
// "Lunch" holds "Lun" and the terminator.
template <std::size_t N>
void CopyText(char (&field)[N], const std::string& text) {
  // fields are zero-filled by the caller; longer texts are cut to fit
  const std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

}  // namespace

// Does not throw when the server fails to start; display_ then stays empty and Ok() is false,
// which the test has to check. With -displayfd, Xvfb picks a free display and writes its number to
// the pipe once it is ready, so no sleep or retry is needed.
XServer::XServer(int depth, int width, int height) {
  int fds[2];
  if (pipe(fds) != 0) return;
  const std::string fd = std::to_string(fds[1]);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
  std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
  // GTK 3 draws only on TrueColor visuals; an 8-bit screen gets the
  // TrueColor class of 256 colours as its default visual.
  if (depth <= 8) args.insert(args.end(), {"-cc", "4"});
  // These pointers lead into the strings of args, so args must be complete by now and stay
  // unchanged until the spawn.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int err = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end has to go before the read below. Were it open, a server
  // that died without a number would never give end of file, and the loop would hang.
  close(fds[1]);
  if (err != 0) {
    close(fds[0]);
    return;
  }
  // Kept before the number is read, so the destructor also ends a server that never reported one.
  pid_ = pid;
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // "7" and a line break from the server become ":7".
  if (!number.empty()) display_ = ":" + number;
}

// SIGTERM lets Xvfb remove its lock file and socket; waitpid then keeps it from staying a zombie.
XServer::~XServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

// Holds a reference to the prefix, which must therefore outlive this object.
ReceiverInstall::ReceiverInstall(const plat::test::TestPrefix& prefix) : prefix_(prefix) {
  fs::create_directories(prefix_.Host("drive_c/WINDOWS"));
}

std::string ReceiverInstall::InstallFolder() const { return prefix_.Host("drive_c/Program Files/Tallystrand"); }
std::string ReceiverInstall::ScriptsFolder() const { return InstallFolder() + "/Scripts"; }
std::string ReceiverInstall::ReportsFolder() const { return InstallFolder() + "/Expense Reports"; }
std::string ReceiverInstall::DropFolder() const { return prefix_.Host("drive_c/WINDOWS/TEMP/ToTallystRcvr"); }
std::string ReceiverInstall::ProfilePath() const { return prefix_.Host("drive_c/WINDOWS/Tallystrand Receiver.INI"); }

void ReceiverInstall::AddScripts(const std::vector<std::string>& names) const {
  fs::create_directories(ScriptsFolder());
  for (const std::string& name : names)
    fs::copy_file(RECORD_SCRIPT, ScriptsFolder() + "/" + name + ".exe", fs::copy_options::overwrite_existing);
}

// The calls follow the order of the file: begin, user, report header, expenses, finish. A failure
// to begin or finish throws, so a test does not go on with a broken transfer.
void ReceiverInstall::WriteTransfer(const std::string& fileName, const TransferPlan& plan) const {
  fs::create_directories(DropFolder());
  ts::RecordFile file;
  const std::string path = DropFolder() + "/" + fileName;
  if (ts::BeginTransferFile(file, path) != 0) throw std::runtime_error("cannot begin " + path);
  ts::UserRecord user;
  CopyText(user.userName, "Pat Example");
  CopyText(user.homeCurrencyName, "US Dollar");
  CopyText(user.homeCurrencyPrefix, "$");
  ts::WriteUserRecord(file, user);
  ts::ReportHeaderRecord header;
  CopyText(header.title, plan.title);
  header.submitted = plan.submitted ? 1 : 0;
  ts::WriteReportHeaderRecord(file, header);
  std::int16_t index = 0;
  for (const Expense& e : plan.expenses) {
    ts::ExpenseRecord record;
    record.year = 2000;
    record.month = 7;
    record.day = e.day;
    record.hour = 12;
    record.categoryIndex = e.categoryIndex;
    record.amount = e.amount;
    // With two decimals an amount of 1250 stands for 12.50.
    record.amountDecimals = 2;
    record.exchangeRate = 1;
    record.selected = 1;
    // Slots that are not set below are written as empty texts.
    std::array<std::string, ts::ExpenseTextCount> texts;
    texts[0] = e.category;
    texts[1] = "Cash";
    texts[8] = "US Dollar";
    texts[9] = "$";
    ts::WriteExpense(file, index++, record, texts);
  }
  if (ts::FinishTransferFile(file) != 0) throw std::runtime_error("cannot finish " + path);
}

void ReceiverInstall::WriteProfile(const std::string& text) const { plat::test::WriteHostFile(ProfilePath(), text); }

// The script looks for "linger" in its working folder each time it runs, so a change applies to
// later calls. Removing a file that is not there is no error.
void ReceiverInstall::SetScriptRunTime(double seconds) const {
  const std::string path = ScriptsFolder() + "/linger";
  if (seconds > 0)
    plat::test::WriteHostFile(path, std::to_string(seconds));
  else
    fs::remove(path);
}

void ReceiverInstall::WriteReportFile(const std::string& title) const {
  plat::test::WriteHostFile(ReportsFolder() + "/" + title + ".txt", "Tallystrand report file\r\n");
}

std::string ReceiverInstall::ReadProfile() const {
  return fs::exists(ProfilePath()) ? plat::test::ReadHostFile(ProfilePath()) : std::string();
}

// Without a log the stream fails to open and the result is empty, which means no script ran.
// Element 3 of a call is its first argument, after name, folder and count.
std::vector<std::vector<std::string>> ReceiverInstall::ScriptCalls() const {
  std::vector<std::vector<std::string>> calls;
  std::ifstream in(ScriptsFolder() + "/calls.log");
  for (std::string line; std::getline(in, line);) calls.push_back(Split(line, '|'));
  return calls;
}

std::vector<std::string> ReceiverInstall::CalledTitles() const {
  std::vector<std::string> titles;
  for (const auto& call : ScriptCalls()) titles.push_back(call.size() > 3 ? call[3] : "?");
  return titles;
}

std::vector<std::string> ReceiverInstall::DropEntries() const {
  std::vector<std::string> names;
  if (fs::exists(DropFolder()))
    for (const auto& e : fs::directory_iterator(DropFolder())) names.push_back(e.path().filename());
  // Directory order is unspecified; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> ReceiverInstall::Reports() const {
  std::vector<std::string> names;
  if (fs::exists(ReportsFolder()))
    for (const auto& e : fs::directory_iterator(ReportsFolder())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

ReceiverProcess::ReceiverProcess(const ReceiverInstall& install, const RunOptions& options)
    : timeoutSeconds_(options.timeoutSeconds) {
  // Starts from the test's own environment. The map keeps one value for each name, and options.env
  // is applied last, so a test can override or remove even the settings made here.
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) env[std::string(*e, static_cast<std::size_t>(eq - *e))] = eq + 1;
  }
  env["TALLYSTRAND_UNATTENDED"] = "1";
  env["GDK_BACKEND"] = "x11";
  env["NO_AT_BRIDGE"] = "1";
  env["TALLYSTRAND_SCRIPT_PAUSE"] = std::to_string(options.scriptPause);
  if (options.display.empty())
    env.erase("DISPLAY");
  else
    env["DISPLAY"] = options.display;
  if (!options.steps.empty()) env["TALLYSTRAND_RECEIVER_TEST_STEPS"] = options.steps;
  for (const auto& [name, value] : options.env) {
    if (value.empty())
      env.erase(name);
    else
      env[name] = value;
  }
  std::vector<std::string> envText;
  for (const auto& [name, value] : env) envText.push_back(name + "=" + value);
  // Pointers are taken in a second pass, because a growing envText would move its strings.
  std::vector<char*> envp;
  for (std::string& s : envText) envp.push_back(s.data());
  envp.push_back(nullptr);

  fs::create_directories(install.InstallFolder());
  // Counts the starts within this test program, so a second run in the same install does not
  // overwrite the error output of the first.
  static int started = 0;
  errPath_ = install.InstallFolder() + "/../receiver-stderr-" + std::to_string(++started) + ".txt";
  std::string program = RECEIVER_PROGRAM;
  std::vector<std::string> args = options.args;
  std::vector<char*> argv{program.data()};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the order they are added, so the program is already in the install folder
  // when its streams are opened.
  posix_spawn_file_actions_addchdir_np(&actions, install.InstallFolder().c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int err = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) throw std::runtime_error("cannot start the receiver: " + std::string(std::strerror(err)));
  pid_ = pid;
  // One deadline for the whole run: if WaitForActivity uses 20 of 60 seconds, Wait has 40 left.
  deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds_);
}

ReceiverProcess::~ReceiverProcess() { Kill(); }

// Both conditions matter: kill with pid -1 would signal every process it may, and the number of a
// reaped child can belong to another process.
void ReceiverProcess::Kill() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    reaped_ = true;
  }
}

// Reads the whole log on each round, so a line logged before the call counts as well.
bool ReceiverProcess::WaitForActivity(const std::string& text) {
  while (std::chrono::steady_clock::now() < deadline_) {
    for (const std::string& line : Activities())
      if (line == text) return true;
    if (pid_ <= 0 || reaped_) return false;
    // This reaps the program, so its status must be kept for Wait, which can no longer ask the
    // system for it.
    if (waitpid(pid_, &status_, WNOHANG) == pid_) {
      reaped_ = true;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

RunResult ReceiverProcess::Wait() {
  RunResult result;
  int status = status_;
  while (pid_ > 0 && !reaped_) {
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (std::chrono::steady_clock::now() > deadline_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      result.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // From here on the destructor has nothing to kill.
  pid_ = -1;
  // A program ended by a signal has no exit code, so the result stays -1 even when the time did
  // not run out.
  if (!result.timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.errorOutput = plat::test::ReadHostFile(errPath_);
  return result;
}

RunResult RunReceiver(const ReceiverInstall& install, const RunOptions& options) {
  ReceiverProcess process(install, options);
  return process.Wait();
}

std::string Screenshot(const std::string& display, const std::string& name) {
  const char* build = std::getenv("TS_BINARY_DIR");
  const std::string folder = std::string(build ? build : ".") + "/test-artefacts/receiver";
  fs::create_directories(folder);
  const std::string path = folder + "/" + name + ".png";
  const std::string command = "DISPLAY=" + display + " import -window root '" + path + "' 2>/dev/null";
  // Both tests are needed: a picture from an earlier run may still be there when import fails.
  return std::system(command.c_str()) == 0 && fs::exists(path) ? path : std::string();
}

std::vector<std::string> Activities() {
  std::vector<std::string> lines;
  for (const plat::test::LogEntry& e : plat::test::ReadMessageLog())
    if (e.kind == "activity") lines.push_back(e.text);
  return lines;
}

// Searching backwards from position 0 can match just at the start of the line, which makes this a
// prefix test.
std::optional<std::string> ActivityStarting(const std::string& start) {
  for (const std::string& line : Activities())
    if (line.rfind(start, 0) == 0) return line;
  return std::nullopt;
}

std::vector<std::string> Boxes() {
  std::vector<std::string> lines;
  for (const plat::test::LogEntry& e : plat::test::MessageBoxes())
    lines.push_back(e.caption + "|" + e.icon + "|" + e.text);
  return lines;
}

}  // namespace rcvr::test

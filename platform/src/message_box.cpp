#include "platform/message_box.h"

#include <dlfcn.h>
#include <errno.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "message_log.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/modules.h"
#include "platform/paths.h"
#include "toolkit_calls.h"

namespace plat {
namespace {

std::mutex nameMutex;
std::string programName;

const char* IconName(MbIcon icon) {
  switch (icon) {
    case MbIcon::Information:
      return "information";
    case MbIcon::Warning:
      return "warning";
    case MbIcon::Error:
      return "error";
  }
  return "information";
}

// The display library, loaded by the probe on first use: a program that
// never asks whether there is a screen never loads it.
using OpenDisplayFn = void* (*)(const char*);
OpenDisplayFn OpenDisplayCall() {
  static const OpenDisplayFn call = [] {
    void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    return x11 != nullptr ? reinterpret_cast<OpenDisplayFn>(::dlsym(x11, "XOpenDisplay")) : nullptr;
  }();
  return call;
}

// Whether interactive boxes can be shown: not unattended and a toolkit runs.
bool Interactive() { return !IsUnattended() && EnsureToolkit(); }

}  // namespace

void SetProgramName(std::string_view name) {
  std::lock_guard lock(nameMutex);
  programName = name;
}

std::string ProgramName() {
  std::lock_guard lock(nameMutex);
  return programName.empty() ? Utf8ToCp1252(program_invocation_short_name) : programName;
}

bool IsUnattended() {
  const char* v = std::getenv("TALLYSTRAND_UNATTENDED");
  return (v != nullptr && std::strcmp(v, "1") == 0) || !HasDisplay();
}

// An X server that is not started with -noreset (Xvfb, as xvfb-run starts it)
// resets whenever its last client disconnects, and refuses connections while
// it does. With many short-lived programs on one display, a probe that opened
// and closed its own connection could reset the server just before the
// toolkit connected, or meet a reset another program's exit caused. So the
// probe retries for a moment, and the connection it made is kept for the life
// of the process: while it is open the server cannot reset under this
// program. It is never used again (not even closed), so a server that goes
// away later cannot end the program through Xlib's I/O error handler.
bool HasDisplay() {
  // Asked once per DISPLAY value: opening a connection costs a round trip.
  static std::mutex mutex;
  static std::string askedFor;
  static bool answer = false;
  static bool asked = false;
  static std::vector<void*> held;  // one per DISPLAY value that answered
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return false;
  std::lock_guard lock(mutex);
  if (asked && askedFor == display) return answer;
  const OpenDisplayFn openDisplay = OpenDisplayCall();
  constexpr int kAttempts = 40;  // about two seconds
  constexpr auto kPause = std::chrono::milliseconds(50);
  void* d = nullptr;
  for (int attempt = 0; attempt < kAttempts && d == nullptr && openDisplay != nullptr; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kPause);
    d = openDisplay(display);
  }
  answer = d != nullptr;
  if (d != nullptr) held.push_back(d);
  asked = true;
  askedFor = display;
  return answer;
}

int ShowMessageBox(void* owner, std::string_view text, std::string_view caption, MbIcon icon) {
  if (!Interactive()) {
    detail::WriteLogLine("message", caption, IconName(icon), text, true);
    return IDOK;
  }
  detail::Toolkit()->showBox(owner, Cp1252ToUtf8(text).c_str(), Cp1252ToUtf8(caption).c_str(), static_cast<int>(icon));
  return IDOK;
}

void LogActivity(std::string_view what) { detail::WriteLogLine("activity", "", "", what, IsUnattended()); }

void LogFailure(std::string_view reason) { detail::WriteLogLine("failure", "", "", reason, true); }

void SystemBeep() {
  detail::WriteLogLine("beep", "", "", "", false);
  if (Interactive()) detail::Toolkit()->bell();
}

void ShowHelp(std::string_view helpFile, std::uint32_t context) {
  detail::WriteLogLine("help", helpFile, "", std::to_string(context), IsUnattended());
  // A browser, not the file's default application: only an address keeps
  // the topic's anchor.
  if (Interactive() && FileExists(helpFile)) detail::Toolkit()->openAddress(HelpTopicUrl(helpFile, context).c_str());
}

std::vector<int> DialogClicks() {
  std::vector<int> clicks;
  const char* env = std::getenv("TALLYSTRAND_DIALOG_CLICKS");
  if (env != nullptr) {
    std::string_view list(env);
    while (!list.empty()) {
      const std::size_t comma = list.find(',');
      std::string_view item = list.substr(0, comma);
      while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
      while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
      int id = 0;
      auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), id);
      if (item.empty() || ec != std::errc() || ptr != item.data() + item.size()) {
        clicks.clear();
        break;
      }
      clicks.push_back(id);
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
  }
  if (clicks.empty()) clicks.push_back(IDCANCEL);
  return clicks;
}

void ReportFailedToCreateDocument(std::string_view appTitle) {
  ShowMessageBox(nullptr, "Failed to create empty document.", appTitle, MbIcon::Warning);
}

void ReportFileException(std::string_view appTitle, std::string_view path, std::string_view reason) {
  std::string text = "An error occurred while accessing ";
  text += path;
  text += ": ";
  text += reason;
  text += ".";
  ShowMessageBox(nullptr, text, appTitle, MbIcon::Warning);
}

bool EnsureToolkit() {
  static std::mutex mutex;
  static int state = 0;  // 0 not tried, 1 running, -1 failed
  std::lock_guard lock(mutex);
  if (state != 0) return state > 0;
  const detail::ToolkitCalls* toolkit = HasDisplay() ? detail::Toolkit() : nullptr;
  state = toolkit != nullptr && toolkit->start() ? 1 : -1;
  return state > 0;
}

namespace detail {

const ToolkitCalls* Toolkit() {
  static const ToolkitCalls* const calls = [] {
    std::string error;
    void* module = LoadModule(kToolkitModuleFile, reinterpret_cast<const void*>(&Toolkit), error);
    auto entry = reinterpret_cast<ToolkitCallsEntry>(ModuleSymbol(module, kToolkitCallsSymbol));
    if (entry == nullptr) {
      WriteLogLine("failure", "", "", "cannot load the window toolkit: " + error, true);
      return static_cast<const ToolkitCalls*>(nullptr);
    }
    return entry();
  }();
  return calls;
}

}  // namespace detail

}  // namespace plat

// What the platform asks of the window toolkit, and the module that holds
// it (platform/toolkit/): the message box, the bell, opening an address in
// the desktop's browser, and starting the toolkit in a process that has none.
// The rest of the platform layer never links the toolkit.
#pragma once

namespace plat::detail {

struct ToolkitCalls {
  // True when a toolkit runs: the program's own, or one started now and
  // kept until the process ends. Called only while a display answers.
  bool (*start)();
  // A modal box with an OK button; texts UTF-8, `icon` an MbIcon value,
  // `owner` a window of the toolkit or nullptr.
  void (*showBox)(void* owner, const char* text, const char* caption, int icon);
  void (*bell)();
  // A help page's address (file://...#topic): a browser keeps the anchor,
  // a file's default application would not.
  void (*openAddress)(const char* url);
};

inline constexpr char kToolkitModuleFile[] = "libts_toolkit.so";
inline constexpr char kToolkitCallsSymbol[] = "TallystrandToolkitCalls";
using ToolkitCallsEntry = const ToolkitCalls* (*)();

// The toolkit module's calls, loaded on first use; nullptr (and the reason
// on standard error, once) when it cannot be loaded.
const ToolkitCalls* Toolkit();

}  // namespace plat::detail

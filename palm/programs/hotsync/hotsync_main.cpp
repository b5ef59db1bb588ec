// hotsync: our HotSync Manager.
//
//   hotsync --handheld DIR [--conduit NAME]   one HotSync with the handheld
//                                             folder DIR (a host path)
//   hotsync --configure [--conduit NAME]      each conduit's configuration
//   hotsync --info [--conduit NAME]           each conduit's name, version
//                                             and information
//
// Conduits are registered under HKEY_LOCAL_MACHINE\SOFTWARE\HotSync
// Manager\Conduits\<name>: "Library" (REG_SZ, platform path of the plug-in),
// "Action" (DWORD, the permanent action, 2 when missing), "NextAction"
// (DWORD, the action for the next HotSync only, 0 when none).
//
// Exit status: 0 when every conduit succeeded; 1 when a conduit reported a
// failure (a nonzero result); 2 for a usage error, a prefix without an
// installation, no registered conduit, a handheld that cannot be attached,
// or a conduit that cannot be loaded.
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "conduit_plugin.h"
#include "platform/command_line.h"
#include "palm/hotsync_log.h"
#include "palm/sync_manager.h"
#include "platform/encoding.h"
#include "platform/file_lock.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"

namespace {

using hotsync::ConduitEntry;
using hotsync::ConduitPlugin;

// The order of the values matters: the commands keep the larger one with std::max, so one conduit
// that failed (1) and one that could not be loaded (2) give exit status 2, whichever came first.
constexpr int kExitFailed = 1, kExitSetup = 2;

// Registry texts, conduit names and progress messages are held in Windows-1252 and pass through
// here just before printing. The handheld folder comes from the command line and is printed as it
// is.
std::string Utf8(const std::string& cp1252) { return plat::Cp1252ToUtf8(cp1252); }

// Only a label for messages. An action without a case here is still handed to the conduit
// unchanged.
std::string ActionName(std::int32_t action) {
  switch (action) {
    case HS_ACTION_FAST_SYNC:
      return "synchronize the files";
    case HS_ACTION_SLOW_SYNC:
      return "synchronize the files (slow)";
    case HS_ACTION_HANDHELD_TO_DESKTOP:
      return "handheld overwrites desktop";
    case HS_ACTION_DESKTOP_TO_HANDHELD:
      return "desktop overwrites handheld";
    case HS_ACTION_INSTALL:
      return "install";
    case HS_ACTION_BACKUP:
      return "backup";
    case HS_ACTION_DO_NOTHING:
      return "do nothing";
    default:
      return "unknown action";
  }
}

// Shows a result both ways, since the codes are listed in hexadecimal but may also be negative:
// 0x4007 gives "0x4007 (16391)" and -1 gives "0xFFFFFFFF (-1)".
std::string Hex(std::int32_t v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "0x%X (%d)", unsigned(v), v);
  return buffer;
}

// Fills a fixed-size text field of a conduit structure. Longer text is cut so that a NUL remains:
// "abcdef" into 4 bytes leaves "abc". The size must be at least 1, because size - 1 would wrap
// around at 0.
void CopyText(char* dest, std::size_t size, const std::string& text) {
  // Clearing the whole field first supplies the terminating NUL and leaves no stale bytes behind a
  // short text.
  std::memset(dest, 0, size);
  std::memcpy(dest, text.data(), std::min(text.size(), size - 1));
}

// Conduit whose progress is being shown.
std::string g_current;

// Handed to OpenConduit as its progress callback. It receives only the text, so the conduit's name
// has to come from g_current, which RunHotSync sets before each call. A null text prints as an
// empty message.
void Progress(const char* text) {
  std::printf("  %s: %s\n", Utf8(g_current).c_str(), text ? Utf8(text).c_str() : "");
  // When the output goes to a pipe or file it is fully buffered; without the flush, progress would
  // show up only much later.
  std::fflush(stdout);
}

// ReadOptions asks for these options by the same strings, so an option renamed here must be
// renamed there too.
const plat::CliProgram kProgram{
    .name = "hotsync",
    .synopsis = {"--handheld DIR [--conduit NAME]", "--configure [--conduit NAME]", "--info [--conduit NAME]"},
    .summary =
        "The HotSync Manager: runs the conduits registered in the prefix\n"
        "(TALLYSTRAND_PREFIX, default ~/.tallystrand) with the handheld folder DIR,\n"
        "shows their configuration, or names them. tallystrand-setup installs and\n"
        "registers the Tallystrand conduit.",
    .options = {{"handheld", "DIR", "one HotSync with the handheld folder DIR"},
                {"configure", "", "each conduit's configuration; the choice is saved"},
                {"info", "", "each conduit's name, version and information"},
                {"conduit", "NAME", "only the conduit registered as NAME"}},
    .exitStatus =
        "0 when every conduit succeeded, 1 when a conduit reported a failure,\n"
        "2 for a wrong command line, a prefix without an installation, no\n"
        "registered conduit, a handheld that cannot be attached or a conduit that\n"
        "cannot be loaded.",
};

// The command line once checked. The handheld folder is filled in only for Sync; an absent conduit
// name means that every registered conduit takes part.
struct Options {
  enum class Command { None, Sync, Configure, Info } command = Command::None;
  std::string handheld;
  std::optional<std::string> conduit;
};

// The one command asked for; a usage error for none or more than one.
std::optional<int> ReadOptions(const plat::CommandLine& cli, Options& o) {
  int commands = 0;
  if (auto dir = cli.Value("handheld")) {
    o.command = Options::Command::Sync;
    o.handheld = *dir;
    ++commands;
  }
  if (cli.Has("configure")) {
    o.command = Options::Command::Configure;
    ++commands;
  }
  if (cli.Has("info")) {
    o.command = Options::Command::Info;
    ++commands;
  }
  // Counting is what catches combinations: --handheld with --info reaches 2 and is refused,
  // although the command field by then holds Info.
  if (commands != 1) return cli.UsageError("give one of --handheld, --configure and --info");
  // Converted because SelectConduits compares it with registry key names, which are Windows-1252.
  if (auto name = cli.Value("conduit")) o.conduit = plat::Utf8ToCp1252(*name);
  return std::nullopt;
}

// The prefix was set up: its machine hive, where conduits are registered,
// exists. A HotSync into a prefix that was never set up would do nothing.
bool PrefixIsInstalled() {
  const std::string prefix = plat::PrefixHostPath();
  std::error_code ec;
  // With the error code argument a path that cannot be examined gives false and no exception, so
  // it ends in the same message as a missing file.
  if (std::filesystem::is_regular_file(prefix + "/system.reg", ec)) return true;
  std::fprintf(stderr,
               "hotsync: the prefix %s holds no installation; make one with tallystrand-setup "
               "(TALLYSTRAND_PREFIX names the prefix)\n",
               prefix.c_str());
  return false;
}

// The registered conduits, or only the one asked for.
bool SelectConduits(const Options& o, std::vector<ConduitEntry>& out) {
  out = hotsync::RegisteredConduits();
  if (o.conduit) {
    // Case is ignored, as registry key names are not case-sensitive on Windows: "tally" also
    // selects a key named "Tally".
    std::erase_if(out, [&](const ConduitEntry& c) { return strcasecmp(c.keyName.c_str(), o.conduit->c_str()) != 0; });
    if (out.empty()) {
      std::fprintf(stderr, "hotsync: no conduit named \"%s\" is registered under HKEY_LOCAL_MACHINE\\%s\n",
                   Utf8(*o.conduit).c_str(), hotsync::kConduitsKey);
      return false;
    }
  } else if (out.empty()) {
    std::fprintf(stderr,
                 "hotsync: no conduit is registered under HKEY_LOCAL_MACHINE\\%s; "
                 "tallystrand-setup installs the Tallystrand conduit\n",
                 hotsync::kConduitsKey);
    return false;
  }
  return true;
}

// Loads one conduit and reports problems on stderr, so callers only need to set their status. The
// name in `required` must be spelled as LoadConduit records it in the missing list; null accepts a
// plug-in whatever it lacks, and the caller must then test each function pointer before calling
// it.
std::optional<ConduitPlugin> Load(const ConduitEntry& c, const char* required) {
  std::string error;
  std::optional<ConduitPlugin> p = hotsync::LoadConduit(c, error);
  if (!p) {
    std::fprintf(stderr, "hotsync: conduit %s: %s\n", Utf8(c.keyName).c_str(), error.c_str());
    return std::nullopt;
  }
  // Printed even when the missing exports do not matter to the current command; only the check of
  // `required` below makes one of them fatal.
  if (!p->missing.empty()) {
    std::string names;
    for (const std::string& m : p->missing) names += (names.empty() ? "" : ", ") + m;
    std::fprintf(stderr, "hotsync: conduit %s (%s) does not export %s\n", Utf8(c.keyName).c_str(),
                 Utf8(*c.library).c_str(), names.c_str());
  }
  if (required) {
    for (const std::string& m : p->missing) {
      if (m == required) {
        std::fprintf(stderr, "hotsync: conduit %s cannot be used without %s\n", Utf8(c.keyName).c_str(), required);
        return std::nullopt;
      }
    }
  }
  return p;
}

// One HotSync at a time per prefix: two at once would write the drop folder
// and the registry together. A second one waits, and says so when the wait
// is noticeable.
plat::FileLock WaitForOtherHotSyncs() {
  plat::LockWait wait;
  wait.onWait = [] {
    std::printf("Another HotSync is in progress on this PC; waiting for it to finish\n");
    std::fflush(stdout);
  };
  return plat::LockFile(plat::PrefixLockPath("hotsync"), wait);
}

// Runs one HotSync: take the lock, choose the conduits, attach the handheld, call each conduit in
// turn, detach. Anything that fails before the loop ends the run with status 2; inside the loop a
// failure only raises the status and the next conduit still gets its turn.
int RunHotSync(const Options& o) {
  // Held in a local variable until the function returns, so it also covers the detaching at the
  // end.
  const plat::FileLock oneAtATime = WaitForOtherHotSyncs();
  if (!oneAtATime.Held()) {
    std::fprintf(stderr, "hotsync: cannot lock %s: %s\n", plat::PrefixLockPath("hotsync").c_str(),
                 std::strerror(errno));
    return kExitSetup;
  }
  // The registry is read only once the lock is held, so a HotSync that had to wait sees the
  // actions as the previous one left them.
  std::vector<ConduitEntry> conduits;
  if (!SelectConduits(o, conduits)) return kExitSetup;
  if (std::int32_t r = SmAttachHandheld(o.handheld.c_str())) {
    std::fprintf(stderr, "hotsync: cannot attach the handheld %s: %s (result %s)\n", o.handheld.c_str(),
                 SmAttachError(), Hex(r).c_str());
    return kExitSetup;
  }
  // Comes after the attachment, so a handheld that is refused leaves no "HotSync started" line in
  // the log.
  HsLogBeginSync();
  std::printf("HotSync started with the handheld %s\n", o.handheld.c_str());

  int status = 0;
  // Attaching takes the host path, while the conduits are given the folder as a platform path.
  const std::string handheldPath = plat::PlatformPath(o.handheld);
  for (const ConduitEntry& c : conduits) {
    std::optional<ConduitPlugin> p = Load(c, "OpenConduit");
    if (!p) {
      // The loop goes on to the next conduit. NextAction has not been cleared yet at this point,
      // so a one-time action survives a conduit that could not be loaded.
      status = std::max(status, kExitSetup);
      continue;
    }
    const std::string name = p->Name(c.keyName);
    bool fromNext = false;
    const std::int32_t action = hotsync::CurrentAction(c, &fromNext);
    // Cleared before the conduit runs, so the one-time action is used up even if the conduit then
    // fails; the following HotSync goes back to "Action".
    if (fromNext) plat::RegSetDword(plat::RegRoot::LocalMachine, c.key, "NextAction", 0);

    // Value initialization zeroes the fields not set below. The structure lives for this pass of
    // the loop only.
    HsSyncProperties props{};
    props.syncType = action;
    props.creatorId = plat::RegGetDword(plat::RegRoot::LocalMachine, c.key, "Creator").value_or(0);
    CopyText(props.userName, sizeof props.userName,
             plat::RegGetString(plat::RegRoot::LocalMachine, "SOFTWARE\\HotSync Manager", "UserName").value_or(""));
    CopyText(props.localPath, sizeof props.localPath, plat::ExecutableFolder());
    CopyText(props.handheldPath, sizeof props.handheldPath, handheldPath);

    std::printf("%s: %s (action %d%s)\n", Utf8(name).c_str(), ActionName(action).c_str(), action,
                fromNext ? ", this HotSync only" : "");
    std::fflush(stdout);
    // Must be set before the call, because Progress may run at any time during it.
    g_current = name;
    const std::int32_t result = p->openConduit(Progress, &props);
    if (result == 0) {
      std::printf("%s: OK\n", Utf8(name).c_str());
    } else {
      std::printf("%s: failed, result %s\n", Utf8(name).c_str(), Hex(result).c_str());
      // Uses max so that an earlier status 2 is not lowered to 1 by a conduit that merely reported
      // a failure.
      status = std::max(status, kExitFailed);
    }
  }
  // The returns above all happen before an attachment has succeeded, so this single call matches
  // the single attach, whatever the conduits returned.
  SmDetachHandheld();
  std::printf(status == 0 ? "HotSync complete\n" : "HotSync completed with errors\n");
  return status;
}

// Saves what a configuration chose.
void SaveChoice(const ConduitEntry& c, const std::string& name, std::int32_t action, std::int32_t preference) {
  if (preference == HS_PREF_PERMANENT) {
    plat::RegSetDword(plat::RegRoot::LocalMachine, c.key, "Action", std::uint32_t(action));
    // A pending one-time action would otherwise override the new default at
    // the next HotSync, although the dialog showed it as the current action.
    if (plat::RegGetDword(plat::RegRoot::LocalMachine, c.key, "NextAction").value_or(0) != 0)
      plat::RegSetDword(plat::RegRoot::LocalMachine, c.key, "NextAction", 0);
    std::printf("%s: %s (action %d) from now on\n", Utf8(name).c_str(), ActionName(action).c_str(), action);
  } else if (preference == HS_PREF_TEMPORARY) {
    // "Action" is left alone: CurrentAction prefers a nonzero NextAction, and RunHotSync resets it
    // once read, which brings the permanent action back.
    plat::RegSetDword(plat::RegRoot::LocalMachine, c.key, "NextAction", std::uint32_t(action));
    std::printf("%s: %s (action %d) for the next HotSync only\n", Utf8(name).c_str(), ActionName(action).c_str(),
                action);
  } else {
    std::fprintf(stderr, "hotsync: conduit %s reported the unknown preference %d; nothing saved\n", Utf8(name).c_str(),
                 preference);
  }
}

// Calls each conduit's configuration function with the current action filled in and passes the
// answer to SaveChoice. No handheld is attached for this.
int Configure(const Options& o) {
  std::vector<ConduitEntry> conduits;
  if (!SelectConduits(o, conduits)) return kExitSetup;
  int status = 0;
  for (const ConduitEntry& c : conduits) {
    std::optional<ConduitPlugin> p = Load(c, nullptr);
    // Either of the two configuration exports is enough. The message is limited to a loaded
    // conduit, since Load has already reported the other case.
    if (!p || (!p->cfgConduit && !p->configureConduit)) {
      if (p) std::fprintf(stderr, "hotsync: conduit %s cannot be configured\n", Utf8(c.keyName).c_str());
      status = std::max(status, kExitSetup);
      continue;
    }
    const std::string name = p->Name(c.keyName);
    const std::int32_t current = hotsync::CurrentAction(c);
    // Both branches below set all three, which lets the result be handled in one place regardless
    // of the interface used.
    std::int32_t result, action, preference;
    // A conduit exporting both functions is configured through CfgConduit; ConfigureConduit serves
    // only those without it.
    if (p->cfgConduit) {
      HsConfigBlock block{};
      block.version = 1;
      block.size = sizeof block;
      block.creatorId = plat::RegGetDword(plat::RegRoot::LocalMachine, c.key, "Creator").value_or(0);
      CopyText(block.userName, sizeof block.userName,
               plat::RegGetString(plat::RegRoot::LocalMachine, "SOFTWARE\\HotSync Manager", "UserName").value_or(""));
      CopyText(block.localPath, sizeof block.localPath, plat::ExecutableFolder());
      block.currentAction = current;
      // Preset, so a conduit that returns 0 without touching this field hands back the current
      // action and not 0.
      block.newAction = current;
      std::uint32_t size = sizeof block;
      result = p->cfgConduit(0, &block, &size);
      action = block.newAction;
      preference = block.preference;
    } else {
      HsPreferenceBlock prefs{};
      CopyText(prefs.localPath, sizeof prefs.localPath, plat::ExecutableFolder());
      CopyText(prefs.registryKey, sizeof prefs.registryKey, c.key);
      prefs.action = current;
      result = p->configureConduit(&prefs);
      action = prefs.action;
      preference = prefs.preference;
    }
    // Only 0 saves anything. A result of -1 means cancelled and leaves the status alone, so
    // cancelling does not make the exit status nonzero; other values count as a failure.
    if (result == 0) {
      SaveChoice(c, name, action, preference);
    } else if (result == -1) {
      std::printf("%s: cancelled, nothing changed\n", Utf8(name).c_str());
    } else {
      std::fprintf(stderr, "hotsync: configuring %s failed, result %s\n", Utf8(name).c_str(), Hex(result).c_str());
      status = std::max(status, kExitFailed);
    }
  }
  return status;
}

// Prints what each conduit tells about itself. Every export is optional here, so each part is
// skipped when its pointer is null, and a query that fails prints its result code without changing
// the exit status.
int Info(const Options& o) {
  std::vector<ConduitEntry> conduits;
  if (!SelectConduits(o, conduits)) return kExitSetup;
  int status = 0;
  for (const ConduitEntry& c : conduits) {
    std::optional<ConduitPlugin> p = Load(c, nullptr);
    if (!p) {
      status = std::max(status, kExitSetup);
      continue;
    }
    std::printf("Conduit %s\n", Utf8(c.keyName).c_str());
    std::printf("  Library: %s\n", Utf8(*c.library).c_str());
    if (p->getConduitName) {
      char buffer[256] = {};
      // Called directly and not through ConduitPlugin::Name, which would hide a failing result
      // behind the fallback name.
      const std::int32_t r = p->getConduitName(buffer, sizeof buffer);
      buffer[sizeof buffer - 1] = 0;
      std::printf("  Name: %s (result %d)\n", Utf8(buffer).c_str(), r);
    }
    if (p->getConduitVersion) {
      const std::int32_t v = p->getConduitVersion();
      // The minor version is the low byte and the major version the byte above it: 0x0203 prints
      // as "2.3 (0x203)".
      std::printf("  Version: %d.%d (0x%X)\n", (v >> 8) & 0xFF, v & 0xFF, unsigned(v));
    }
    if (p->getConduitInfo) {
      HsNameRequest request{};
      request.version = 1;
      request.size = sizeof request;
      char name[256] = {};
      // Carries the buffer's capacity into the call and is passed by address, so the conduit can
      // change it.
      std::uint32_t size = sizeof name;
      std::int32_t r = p->getConduitInfo(HS_INFO_NAME, &request, name, &size);
      name[sizeof name - 1] = 0;
      if (r == 0)
        std::printf("  Information name: %s\n", Utf8(name).c_str());
      else
        std::printf("  Information name: result %s\n", Hex(r).c_str());
      // These two queries return a 32-bit number and need no request block, unlike the name above.
      for (auto [type, label] : {std::pair{HS_INFO_FRAMEWORK_VERSION, "Framework version"},
                                 std::pair{HS_INFO_DEFAULT_ACTION, "Default action"}}) {
        std::uint32_t value = 0;
        // Set again for each query, because the previous call may have changed it.
        size = sizeof value;
        r = p->getConduitInfo(type, nullptr, &value, &size);
        if (r == 0)
          std::printf("  %s: %u (0x%X)\n", label, value, value);
        else
          std::printf("  %s: result %s\n", label, Hex(r).c_str());
      }
    }
    // Only looks: a pending NextAction is shown but not cleared, so asking for information does
    // not use it up.
    const std::int32_t action = hotsync::CurrentAction(c);
    std::printf("  Next HotSync: %s (action %d)\n", ActionName(action).c_str(), action);
  }
  return status;
}

}  // namespace

// Checks go from cheap to specific: the command line first, then the prefix, and only then the
// command itself. A wrong command line is therefore reported even where nothing is installed.
int main(int argc, char** argv) {
  plat::SetProgramName("hotsync");
  const plat::CommandLine cli(kProgram, argc, argv);
  if (auto status = cli.Finished()) return *status;
  Options o;
  if (auto status = ReadOptions(cli, o)) return *status;
  if (!PrefixIsInstalled()) return kExitSetup;
  switch (o.command) {
    case Options::Command::Sync:
      return RunHotSync(o);
    case Options::Command::Configure:
      return Configure(o);
    case Options::Command::Info:
      return Info(o);
    case Options::Command::None:
      break;
  }
  // ReadOptions lets a run through only with exactly one command set, so None does not normally
  // arrive here; the return gives that case a definite status.
  return kExitSetup;
}

/*
 * Turns the conduit keys of the registry into callable plug-ins. Listing the subkeys gives entries
 * whose key path later registry reads reuse, and loading takes an entry's library path, opens the
 * library and fills a table of function pointers. An export that is not found leaves its pointer
 * null and its name in a list, so a conduit lacking some of them still loads and the caller
 * decides what it can do without.
 */
#include "conduit_plugin.h"

#include <dlfcn.h>

#include "platform/encoding.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/trust.h"

namespace hotsync {

const char kConduitsKey[] = "SOFTWARE\\HotSync Manager\\Conduits";

std::vector<ConduitEntry> RegisteredConduits() {
  std::vector<ConduitEntry> out;
  for (const std::string& name : plat::RegSubkeys(plat::RegRoot::LocalMachine, kConduitsKey)) {
    ConduitEntry c;
    c.keyName = name;
    c.key = std::string(kConduitsKey) + "\\" + name;
    // A missing value stays nullopt, so a half-registered conduit is still listed and is refused
    // only when LoadConduit looks at it.
    c.library = plat::RegGetString(plat::RegRoot::LocalMachine, c.key, "Library");
    out.push_back(std::move(c));
  }
  return out;
}

std::int32_t CurrentAction(const ConduitEntry& c, bool* fromNextAction) {
  const auto next = plat::RegGetDword(plat::RegRoot::LocalMachine, c.key, "NextAction");
  // A stored 0 counts as no pending action, just like a missing value: NextAction 0 with Action 3
  // gives 3 and sets the flag to false.
  if (fromNextAction) *fromNextAction = next && *next != 0;
  if (next && *next != 0) return std::int32_t(*next);
  return std::int32_t(
      plat::RegGetDword(plat::RegRoot::LocalMachine, c.key, "Action").value_or(HS_ACTION_HANDHELD_TO_DESKTOP));
}

std::string ConduitPlugin::Name(const std::string& fallback) const {
  if (!getConduitName) return fallback;
  char buffer[256] = {};
  if (getConduitName(buffer, sizeof buffer) != 0 || !buffer[0]) return fallback;
  // Ends the text even if the conduit filled the whole buffer, so a name is cut at 255 characters.
  buffer[sizeof buffer - 1] = 0;
  return buffer;
}

namespace {

template <typename Fn>
void Find(void* lib, const char* name, Fn& fn, std::vector<std::string>& missing) {
  dlerror();
  void* p = dlsym(lib, name);
  if (!p) {
    missing.push_back(name);
    return;
  }
  fn = reinterpret_cast<Fn>(p);
}

}  // namespace

std::optional<ConduitPlugin> LoadConduit(const ConduitEntry& c, std::string& error) {
  if (!c.library || c.library->empty()) {
    error = "no \"Library\" value (REG_SZ) under HKEY_LOCAL_MACHINE\\" + plat::Cp1252ToUtf8(c.key);
    return std::nullopt;
  }
  const std::string host = plat::HostPath(*c.library);
  // What is loaded runs as this user: only a library another user cannot
  // have put or changed.
  if (const std::optional<std::string> why = plat::UntrustedReason(host, true)) {
    error = "not loading " + plat::Cp1252ToUtf8(*c.library) + ": " + *why;
    return std::nullopt;
  }
  // RTLD_NOW makes an unresolved function fail here and not at its first call; RTLD_LOCAL keeps
  // one conduit's symbols from being used to resolve another's.
  void* lib = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!lib) {
    const char* why = dlerror();
    error = "cannot load " + plat::Cp1252ToUtf8(*c.library) + ": " + (why ? why : "unknown reason");
    return std::nullopt;
  }
  ConduitPlugin p;
  Find(lib, "OpenConduit", p.openConduit, p.missing);
  Find(lib, "GetConduitName", p.getConduitName, p.missing);
  Find(lib, "GetConduitVersion", p.getConduitVersion, p.missing);
  Find(lib, "GetConduitInfo", p.getConduitInfo, p.missing);
  Find(lib, "CfgConduit", p.cfgConduit, p.missing);
  Find(lib, "ConfigureConduit", p.configureConduit, p.missing);
  return p;
}

}  // namespace hotsync

// A conduit plug-in as the HotSync Manager knows it: its registry entry and
// the exports found in its library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "palm/conduit_abi.h"

namespace hotsync {

// HKEY_LOCAL_MACHINE\SOFTWARE\HotSync Manager\Conduits\<name>
extern const char kConduitsKey[];

struct ConduitEntry {
  std::string keyName;                 // the registry key's name
  std::string key;                     // full key path below HKEY_LOCAL_MACHINE
  std::optional<std::string> library;  // "Library": platform path
};

// Registered conduits in registry order (sorted by name).
std::vector<ConduitEntry> RegisteredConduits();

// The action for the next HotSync: "NextAction" when set (nonzero), else
// "Action", else 2. `fromNextAction` tells which.
std::int32_t CurrentAction(const ConduitEntry& c, bool* fromNextAction = nullptr);

struct ConduitPlugin {
  OpenConduitFn openConduit = nullptr;
  GetConduitNameFn getConduitName = nullptr;
  GetConduitVersionFn getConduitVersion = nullptr;
  GetConduitInfoFn getConduitInfo = nullptr;
  CfgConduitFn cfgConduit = nullptr;
  ConfigureConduitFn configureConduit = nullptr;
  std::vector<std::string> missing;  // names of exports not found

  // The conduit's own name, or `fallback` when it has no GetConduitName.
  std::string Name(const std::string& fallback) const;
};

// Loads the plug-in (dlopen with RTLD_NODELETE; it is never unloaded) and
// looks every export up by name. nullopt with `error` when the library
// cannot be loaded.
std::optional<ConduitPlugin> LoadConduit(const ConduitEntry& c, std::string& error);

}  // namespace hotsync

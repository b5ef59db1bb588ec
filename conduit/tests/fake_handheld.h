// A handheld held in memory behind the Sync Manager and HotSync log calls,
// linked into the transfer tests in place of the real libraries.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace fake {

struct Database {
  std::string name;
  std::uint32_t type = 0;
  std::uint32_t creator = 0;
  std::uint16_t card = 0;
  std::vector<std::uint8_t> appInfo;               // as stored (big-endian)
  std::vector<std::vector<std::uint8_t>> records;  // as stored
  bool hasAppInfo = true;
  int flagResets = 0;
};

struct LogEntry {
  std::string text;
  std::int32_t activity;
  std::int32_t timeStamp;
};

// One Sync Manager call that is made to fail: operation ("register",
// "unregister", "list", "open", "count", "read-appinfo", "read-record",
// "reset-flags"), database name ("" for any) and record index (-1 for any).
struct Fault {
  std::string operation;
  std::string database;
  int index = -1;
  std::int32_t result = 0;
};

struct Handheld {
  std::vector<Database> databases;
  std::vector<Fault> faults;
  std::vector<LogEntry> log;
  std::vector<std::string> calls;  // "open Q1", "close Q1", ...
  int openCount = 0;               // databases open now
  int maxOpen = 0;                 // most databases open at once
  bool registered = false;
};

// The handheld the fake calls see; reset by each test.
Handheld& Current();
void Reset();

Database* Find(const std::string& name);

}  // namespace fake

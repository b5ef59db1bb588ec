// A conduit for testing the HotSync Manager: it records every call it gets,
// one line each, in the file named by RECORDING_CONDUIT_LOG, and during
// OpenConduit walks the handheld through the Sync Manager the way a real
// conduit does, recording what it sees.
//
// RECORDING_CONDUIT_RESULT   what OpenConduit returns (default 0)
// RECORDING_CONDUIT_CHOICE   "action,preference" that a configuration
//                            reports, or "cancel" (default "2,1")
//
// Built twice: with RECORDER_FULL all six exports; without it only
// OpenConduit, GetConduitName, GetConduitVersion and ConfigureConduit.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "palm/conduit_abi.h"
#include "palm/hotsync_log.h"
#include "palm/sync_manager.h"

namespace {

// The file is opened for appending and closed again for each line, so a line is handed over before
// the next step runs and survives a later crash of the host. Without the variable, or when the
// file cannot be opened, the line is dropped and the conduit carries on.
void Record(const std::string& line) {
  const char* path = std::getenv("RECORDING_CONDUIT_LOG");
  if (!path) return;
  if (std::FILE* f = std::fopen(path, "ab")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

// Takes the bytes from the top down, so 0x546C7973 gives "Tlys" whatever the byte order of the
// machine.
std::string Code(uint32_t c) { return {char(c >> 24), char(c >> 16), char(c >> 8), char(c)}; }

std::string N(long long v) { return std::to_string(v); }

// Reads one database: its block size, record count and every record's size.
void Walk(const SmDbInfo& e) {
  uint8_t h = 0;
  // Write access is requested because the walk ends by resetting the sync flags.
  int32_t r = SmOpenDB(e.name, uint8_t(e.card), &h, SM_OPEN_READ | SM_OPEN_WRITE | SM_OPEN_EXCLUSIVE);
  if (r != 0) {
    Record("open " + std::string(e.name) + " failed " + N(r));
    return;
  }
  // Static to keep 15000 bytes off the stack. App info and records overwrite each other in it,
  // which does no harm because just their sizes are logged.
  static uint8_t buffer[15000];
  // App info gets 760 bytes of the buffer. A larger block makes the call fail and is logged as
  // "none", the same as a database without one.
  SmAppInfoRequest app{e.name, uint8_t(e.card), buffer, 760, 0};
  r = SmReadAppInfoBlock(h, &app);
  // Stays 0 if the count call fails, so the loop is skipped and the line shows no sizes.
  uint16_t count = 0;
  SyncGetDBRecordCount(h, &count);
  std::string line = "read " + std::string(e.name) + " appinfo=" + (r == 0 ? N(app.bytesRead) : "none") +
                     " records=" + N(count) + " sizes=";
  for (uint16_t i = 0; i < count; ++i) {
    SmRecordRequest rec{h, i, buffer, sizeof buffer, 0, 0, 0};
    // A record that cannot be read is logged as "fail" and the walk goes on. Records of 3, 100 and
    // 0 bytes give "3,100,0".
    line += (i ? "," : "") + (SmReadRecordByIndex(&rec) == 0 ? N(rec.bytesRead) : "fail");
  }
  // The reset happens while the line is being built, after the record reads, so they report the
  // flags' owner untouched and the result ends the same line.
  Record(line + " reset=" + N(SmResetSyncFlags(h)));
  // The Sync Manager keeps one database open at a time, so without this the next walk could not
  // open its own.
  SmCloseDB(h);
}

}  // namespace

extern "C" {

CONDUIT_EXPORT int32_t OpenConduit(HsProgressFn progress, HsSyncProperties* props) {
  // A null property block is tolerated and shows as syncType=-1 with empty names.
  Record("OpenConduit syncType=" + N(props ? props->syncType : -1) + " progress=" + (progress ? "yes" : "no") +
         " user=" + (props ? props->userName : "") + " handheld=" + (props ? props->handheldPath : ""));
  if (progress) progress("walking the handheld");
  uint32_t conduit = 0;
  // A failed registration is logged and skips the walk, but it does not change what the function
  // returns.
  if (int32_t r = SmRegisterConduit(&conduit)) {
    Record("register failed " + N(r));
  } else {
    SmDbInfo entries[64];
    // Goes in as the capacity of the array and comes back as the number of entries filled.
    uint16_t count = 64;
    if (SmReadDBList(0, 0, 1, entries, &count) == 0) {
      for (uint16_t i = 0; i < count; ++i)
        Record("db " + std::string(entries[i].name) + " " + Code(entries[i].type) + "/" + Code(entries[i].creator));
      // A second pass, so the whole list is in the log before the first database is opened.
      for (uint16_t i = 0; i < count; ++i)
        if (entries[i].creator == 0x546C7973) Walk(entries[i]);  // "Tlys"
    }
    SmUnregisterConduit(conduit);
  }
  HsLogAddEntry("Recorder", HS_ACTIVITY_SYNC_DONE, 0);
  const char* result = std::getenv("RECORDING_CONDUIT_RESULT");
  // Base 0 accepts decimal and hexadecimal: "16" and "0x10" both give 16, while "010" is octal and
  // gives 8. Text that is not a number gives 0.
  return result ? int32_t(std::strtol(result, nullptr, 0)) : 0;
}

CONDUIT_EXPORT int32_t GetConduitName(char* buffer, uint16_t size) {
  Record("GetConduitName size=" + N(size));
  // Writes at most size bytes including the NUL; the full name needs 9.
  std::snprintf(buffer, size, "Recorder");
  return 0;
}

CONDUIT_EXPORT int32_t GetConduitVersion(void) {
  Record("GetConduitVersion");
  return 0x102;
}

// Applies RECORDING_CONDUIT_CHOICE; false for "cancel".
static bool Choice(int32_t& action, int32_t& preference) {
  const char* c = std::getenv("RECORDING_CONDUIT_CHOICE");
  if (c && std::strcmp(c, "cancel") == 0) return false;
  // The defaults are set before scanning, so a partial value such as "3" changes the action and
  // keeps preference 1. On "cancel" neither argument is touched.
  action = 2;
  preference = 1;
  if (c) std::sscanf(c, "%d,%d", &action, &preference);
  return true;
}

CONDUIT_EXPORT int32_t ConfigureConduit(HsPreferenceBlock* prefs) {
  // Recorded before Choice overwrites the action, so the log shows what the caller passed in.
  Record("ConfigureConduit action=" + N(prefs->action) + " key=" + prefs->registryKey);
  // After a cancel the block holds preference 0 and its original action.
  prefs->preference = 0;
  return Choice(prefs->action, prefs->preference) ? 0 : -1;
}

#ifdef RECORDER_FULL
CONDUIT_EXPORT int32_t GetConduitInfo(int32_t type, void* in, void* out, uint32_t* size) {
  std::string line = "GetConduitInfo type=" + N(type) + " size=" + N(size ? *size : 0);
  if (type == HS_INFO_NAME && in) {
    const HsNameRequest* req = static_cast<const HsNameRequest*>(in);
    line += " request=" + N(req->version) + "," + N(req->size);
  }
  // Recorded ahead of the checks, so refused calls appear in the log too.
  Record(line);
  if (!out || !size) return 0x1071;
  if (type == HS_INFO_NAME) {
    std::snprintf(static_cast<char*>(out), *size, "Recorder");
    return 0;
  }
  // The remaining answers are stored as one uint32_t, so the size must be exactly 4. The name
  // above is instead cut to whatever size is given.
  if (*size != 4) return 0x1073;
  *static_cast<uint32_t*>(out) = type == HS_INFO_FRAMEWORK_VERSION ? 0x500 : 2;
  return 0;
}

CONDUIT_EXPORT int32_t CfgConduit(int32_t type, void* block, uint32_t* size) {
  // The same block is read through this pointer for the log and written through the other one
  // afterwards. The choice goes to newAction, so currentAction keeps the caller's value.
  const HsConfigBlock* b = static_cast<const HsConfigBlock*>(block);
  Record("CfgConduit type=" + N(type) + " size=" + N(size ? *size : 0) + " version=" + N(b->version) +
         " blockSize=" + N(b->size) + " current=" + N(b->currentAction) + " user=" + b->userName);
  HsConfigBlock* w = static_cast<HsConfigBlock*>(block);
  return Choice(w->newAction, w->preference) ? 0 : -1;
}
#endif

}  // extern "C"

/*
 * Answers the Sync Manager and HotSync log calls from one global in-memory handheld, so that
 * transfer code can run without a device. A test resets the state, fills in databases and faults
 * through Current(), runs the transfer and then reads back the recorded calls, log entries and
 * counters. SmOpenDB hands out a handle that the reading, counting, flag and close calls turn back
 * into a database, and they fail with SM_ERR_NO_OPEN_DATABASE once it is closed. Planned faults
 * are looked up before the normal answer is worked out. The state is not locked, so the calls must
 * come from one thread at a time.
 */
#include "fake_handheld.h"

#include <algorithm>
#include <cstring>

#include "palm/hotsync_log.h"
#include "palm/sync_manager.h"

namespace fake {
namespace {

Handheld g_handheld;
// Indexes stay valid when the vector grows, which pointers would not. Removing or reordering
// databases while one is open would make its handle point at another.
std::map<std::uint8_t, std::size_t> g_open;  // handle -> database index
std::uint8_t g_nextHandle = 1;

// The first matching fault decides, even if its result is 0, which then hides later ones. Callers
// without a record pass index -1, so a fault bound to record 4 does not touch them.
std::int32_t FaultFor(const std::string& op, const std::string& db, int index = -1) {
  for (const Fault& f : g_handheld.faults)
    if (f.operation == op && (f.database.empty() || f.database == db) && (f.index < 0 || f.index == index))
      return f.result;
  return 0;
}

Database* ByHandle(std::uint8_t handle) {
  auto it = g_open.find(handle);
  return it == g_open.end() ? nullptr : &g_handheld.databases[it->second];
}

}  // namespace

Handheld& Current() { return g_handheld; }

void Reset() {
  g_handheld = Handheld{};
  g_open.clear();
  g_nextHandle = 1;
}

// The pointer goes into the databases vector, so adding a database or calling Reset() makes it
// invalid. If names repeat, the first one is returned.
Database* Find(const std::string& name) {
  for (Database& db : g_handheld.databases)
    if (db.name == name) return &db;
  return nullptr;
}

}  // namespace fake

using fake::g_handheld;

extern "C" {

int32_t SmRegisterConduit(uint32_t* handle) {
  if (int32_t r = fake::FaultFor("register", "")) return r;
  g_handheld.registered = true;
  *handle = 77;
  return 0;
}

int32_t SmUnregisterConduit(uint32_t handle) {
  g_handheld.calls.push_back("unregister " + std::to_string(handle));
  if (int32_t r = fake::FaultFor("unregister", "")) return r;
  if (!g_handheld.registered || handle != 77) return SM_ERR_REMOTE_BAD_ARG;
  g_handheld.registered = false;
  return 0;
}

// On entry *count is the capacity of entries, on return the number filled in. Faults for this call
// are matched by card number, written as text in the database field.
int32_t SmReadDBList(uint8_t card, uint16_t firstIndex, uint8_t ramFlag, SmDbInfo* entries, uint16_t* count) {
  g_handheld.calls.push_back("list " + std::to_string(card) + " capacity " + std::to_string(*count));
  if (int32_t r = fake::FaultFor("list", std::to_string(card))) return r;
  if (ramFlag != 1 || firstIndex != 0) return SM_ERR_LOCAL_BAD_ARG;
  uint16_t filled = 0;
  for (const fake::Database& db : g_handheld.databases) {
    if (db.card != card) continue;
    // A full list ends without an error, so the caller sees just the first *count databases of the
    // card.
    if (filled == *count) break;
    SmDbInfo& e = entries[filled++];
    e = SmDbInfo{};
    e.card = db.card;
    e.type = db.type;
    e.creator = db.creator;
    // The entry was zeroed above and the copy stops one byte short, so a long name is cut but
    // still terminated.
    std::strncpy(e.name, db.name.c_str(), sizeof e.name - 1);
  }
  *count = filled;
  return filled == 0 ? SM_ERR_NOT_FOUND : 0;
}

int32_t SmOpenDB(const char* name, uint8_t card, uint8_t* dbHandle, uint8_t openMode) {
  g_handheld.calls.push_back(std::string("open ") + name);
  if (int32_t r = fake::FaultFor("open", name)) return r;
  if (openMode != 0xE0) return SM_ERR_LOCAL_BAD_ARG;
  for (std::size_t i = 0; i < g_handheld.databases.size(); ++i) {
    const fake::Database& db = g_handheld.databases[i];
    if (db.name != name || db.card != card) continue;
    // One database may be open at a time. The check comes after the name matched, so an unknown
    // name gives SM_ERR_NOT_FOUND even while another database is open.
    if (g_handheld.openCount > 0) return SM_ERR_TOO_MANY_OPEN;
    *dbHandle = fake::g_nextHandle++;
    fake::g_open[*dbHandle] = i;
    g_handheld.maxOpen = std::max(g_handheld.maxOpen, ++g_handheld.openCount);
    return 0;
  }
  return SM_ERR_NOT_FOUND;
}

int32_t SmCloseDB(uint8_t dbHandle) {
  fake::Database* db = fake::ByHandle(dbHandle);
  if (db == nullptr) return SM_ERR_NO_OPEN_DATABASE;
  g_handheld.calls.push_back("close " + db->name);
  fake::g_open.erase(dbHandle);
  --g_handheld.openCount;
  return 0;
}

int32_t SmReadAppInfoBlock(uint8_t dbHandle, SmAppInfoRequest* req) {
  fake::Database* db = fake::ByHandle(dbHandle);
  if (db == nullptr) return SM_ERR_NO_OPEN_DATABASE;
  if (int32_t r = fake::FaultFor("read-appinfo", db->name)) return r;
  if (!db->hasAppInfo) return SM_ERR_NOT_FOUND;
  // The true size is reported before the capacity check, so a caller that gets
  // SM_ERR_BUFFER_TOO_SMALL knows how much it needs.
  req->bytesRead = static_cast<uint32_t>(db->appInfo.size());
  if (db->appInfo.size() > req->bufferSize) return SM_ERR_BUFFER_TOO_SMALL;
  std::copy(db->appInfo.begin(), db->appInfo.end(), req->buffer);
  return 0;
}

int32_t SyncGetDBRecordCount(uint8_t dbHandle, uint16_t* count) {
  fake::Database* db = fake::ByHandle(dbHandle);
  if (db == nullptr) return SM_ERR_NO_OPEN_DATABASE;
  if (int32_t r = fake::FaultFor("count", db->name)) return r;
  *count = static_cast<uint16_t>(db->records.size());
  return 0;
}

int32_t SmReadRecordByIndex(SmRecordRequest* req) {
  fake::Database* db = fake::ByHandle(req->dbHandle);
  if (db == nullptr) return SM_ERR_NO_OPEN_DATABASE;
  // The fault comes before the range check, so a read past the last record can be given a result
  // of its own.
  if (int32_t r = fake::FaultFor("read-record", db->name, req->index)) return r;
  if (req->index >= db->records.size()) return SM_ERR_NOT_FOUND;
  const auto& rec = db->records[req->index];
  req->bytesRead = static_cast<uint32_t>(rec.size());
  if (rec.size() > req->bufferSize) return SM_ERR_BUFFER_TOO_SMALL;
  std::copy(rec.begin(), rec.end(), req->buffer);
  return 0;
}

int32_t SmResetSyncFlags(uint8_t dbHandle) {
  fake::Database* db = fake::ByHandle(dbHandle);
  if (db == nullptr) return SM_ERR_NO_OPEN_DATABASE;
  if (int32_t r = fake::FaultFor("reset-flags", db->name)) return r;
  ++db->flagResets;
  return 0;
}

int32_t HsLogAddEntry(const char* text, int32_t activity, int32_t timeStamp) {
  g_handheld.log.push_back({text, activity, timeStamp});
  return 0;
}

}  // extern "C"

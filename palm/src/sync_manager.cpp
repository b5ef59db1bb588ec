// Our Sync Manager: the attached handheld folder, its database list, the one
// open database and the conduit registrations, shared by every caller in the
// process (this is a shared library).
#include "palm/sync_manager.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "big_endian.h"
#include "palm/atomic_file.h"
#include "palm/fault_rules.h"
#include "palm/pdb.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;

// One entry per .pdb file found at attach. Its position in State::databases is the index that
// SmReadDBList pages through and OpenDatabase::index refers to.
struct Database {
  std::string path;          // host path of its file
  palm::PdbDatabase header;  // as read when attached (records dropped)
};

// The same file held twice: image as raw bytes, for patching or rewriting, and db as parsed, for
// answering reads. A change to one has to be made to the other.
struct OpenDatabase {
  std::uint8_t handle = 0;
  std::size_t index = 0;  // into State::databases
  std::uint8_t mode = 0;
  std::vector<std::uint8_t> image;  // the file as read at open
  palm::PdbDatabase db;
};

// Each exported function locks mutex on entry and holds it until it returns. The helpers taking a
// State& expect it to be held already; locking again inside them would deadlock, as std::mutex is
// not recursive.
struct State {
  std::mutex mutex;
  bool attached = false;
  std::vector<Database> databases;  // in file-name order
  std::vector<palm::FaultRule> faults;
  std::set<std::uint32_t> registrations;
  // This counter and nextHandle are not reset on detach, so a handle left from an earlier
  // attachment is not handed out again until the counter wraps.
  std::uint32_t nextRegistration = 1;
  std::optional<OpenDatabase> open;
  std::uint8_t nextHandle = 1;
  std::string attachError;
};

// Built on first use, which C++ makes thread-safe, so calls do not depend on the order of static
// initialization.
State& S() {
  static State state;
  return state;
}

bool HasPdbExtension(const fs::path& p) { return plat::EqualAsciiNoCase(p.extension().string(), ".pdb"); }

// Needs the mutex held. attachError is left alone, so the reason for a failed attach can still be
// read after a detach.
void DetachLocked(State& s) {
  s.attached = false;
  s.databases.clear();
  s.faults.clear();
  s.registrations.clear();
  s.open.reset();
}

// A value means a rule matched, and callers return it instead of doing their work; SmCloseDB alone
// does the work as well.
std::optional<std::int32_t> Fault(State& s, std::string_view op, std::string_view db,
                                  std::optional<std::uint32_t> index = {}) {
  return palm::FindFault(s.faults, op, db, index);
}

// Checks that a conduit may call now and that the handle names the open
// database; 0 or the result to return.
std::int32_t CheckHandle(State& s, std::uint8_t handle) {
  // The order decides which error wins: no attachment or registration first, then no open
  // database, then a handle that is not the current one.
  if (!s.attached || s.registrations.empty()) return SM_ERR_NOT_INITIALIZED;
  if (!s.open) return SM_ERR_NO_OPEN_DATABASE;
  if (s.open->handle != handle) return SM_ERR_REMOTE_BAD_ARG;
  return SM_OK;
}

const std::string& OpenName(State& s) { return s.open->db.name; }

std::int32_t CopyOut(const std::vector<std::uint8_t>& bytes, std::uint8_t* buffer, std::uint32_t bufferSize,
                     std::uint32_t& bytesRead) {
  // Set to the full size even when the buffer is too small, so the caller learns what to allocate.
  // Ten bytes into a buffer of 4 gives bytesRead 10, SM_ERR_BUFFER_TOO_SMALL and nothing copied.
  bytesRead = std::uint32_t(bytes.size());
  if (bytes.size() > bufferSize) return SM_ERR_BUFFER_TOO_SMALL;
  // The buffer may be null when its size is 0, and memcpy must not get a null pointer even for
  // zero bytes.
  if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  return SM_OK;
}

}  // namespace

extern "C" {

int32_t SmAttachHandheld(const char* hostFolder) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  // The old attachment goes before anything is checked, so a failed attach leaves nothing
  // attached. The new lists are built in locals and stored only once everything has succeeded.
  DetachLocked(s);
  s.attachError.clear();
  if (!hostFolder) {
    s.attachError = "no handheld folder given";
    return SM_ERR_LOCAL_BAD_ARG;
  }
  std::error_code ec;
  if (!fs::is_directory(hostFolder, ec)) {
    s.attachError = std::string(hostFolder) + ": not a folder";
    return SM_ERR_NOT_FOUND;
  }

  // What a killed run left half written goes; a live run's file stays.
  palm::RemoveDeadTemporaryFiles(hostFolder, ".pdb");

  // The non-throwing forms throughout: nothing may throw out of a C entry.
  std::vector<fs::path> files;
  for (fs::directory_iterator it(hostFolder, ec), end; !ec && it != end; it.increment(ec)) {
    // Kept apart from ec so that an entry whose type cannot be read is skipped without ending the
    // scan.
    std::error_code typeError;
    if (it->is_regular_file(typeError) && HasPdbExtension(it->path())) files.push_back(it->path());
  }
  if (ec) {
    s.attachError = std::string(hostFolder) + ": " + ec.message();
    return SM_ERR_REMOTE_SYSTEM;
  }
  // Directory iteration has no set order; sorting makes list indexes, and which file is blamed for
  // a duplicate name, repeatable.
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });

  std::vector<Database> databases;
  for (const fs::path& file : files) {
    Database d;
    d.path = file.string();
    std::string error;
    // One unreadable or malformed database fails the whole attach; it is not skipped.
    if (!palm::ReadPdbHeader(d.path, d.header, error)) {
      s.attachError = error;
      return SM_ERR_OPEN_FAILED;
    }
    d.header.records.clear();
    d.header.appInfo.reset();
    d.header.sortInfo.reset();
    // SmOpenDB finds a database by name alone, so names must be unique. The comparison is exact:
    // names differing only in case may coexist.
    for (const Database& other : databases) {
      if (other.header.name == d.header.name) {
        s.attachError = d.path + ": the database name \"" + d.header.name + "\" is already used by " + other.path;
        return SM_ERR_ALREADY_EXISTS;
      }
    }
    databases.push_back(std::move(d));
  }

  std::vector<palm::FaultRule> faults;
  const fs::path faultsFile = fs::path(hostFolder) / "faults";
  // The file is optional; without it the rule list stays empty. One that cannot be read or parsed
  // fails the attach.
  if (fs::exists(faultsFile, ec)) {
    std::vector<std::uint8_t> text;
    std::string error;
    if (!palm::ReadWholeFile(faultsFile.string(), text, error) ||
        !palm::ParseFaultRules(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), faults,
                               error)) {
      s.attachError = faultsFile.string() + ": " + error;
      return SM_ERR_LOCAL_BAD_ARG;
    }
  }

  s.databases = std::move(databases);
  s.faults = std::move(faults);
  s.attached = true;
  return SM_OK;
}

int32_t SmDetachHandheld(void) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  DetachLocked(s);
  return SM_OK;
}

// Points into the shared state, so the text must be used or copied before the next
// SmAttachHandheld. It is empty after a successful attach.
const char* SmAttachError(void) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  return s.attachError.c_str();
}

int32_t SmRegisterConduit(uint32_t* handle) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (!handle) return SM_ERR_LOCAL_BAD_ARG;
  if (!s.attached) return SM_ERR_NOT_INITIALIZED;
  if (auto f = Fault(s, "register", "")) return *f;
  std::uint32_t h = s.nextRegistration++;
  // Keeps 0 from being a registration handle: after 4294967295 the counter wraps to 0, which is
  // passed over for 1.
  if (h == 0) h = s.nextRegistration++;
  s.registrations.insert(h);
  *handle = h;
  return SM_OK;
}

int32_t SmUnregisterConduit(uint32_t handle) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (!s.attached) return SM_ERR_NOT_INITIALIZED;
  if (auto f = Fault(s, "unregister", "")) return *f;
  // Removing the last registration does not close an open database, but CheckHandle then refuses
  // its handle until a conduit registers again.
  if (s.registrations.erase(handle) == 0) return SM_ERR_REMOTE_BAD_ARG;
  return SM_OK;
}

// count is the capacity of entries going in and the number filled coming out. A caller can page by
// adding it to firstIndex until SM_ERR_NOT_FOUND arrives.
int32_t SmReadDBList(uint8_t card, uint16_t firstIndex, uint8_t ramFlag, SmDbInfo* entries, uint16_t* count) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (!entries || !count || *count == 0) return SM_ERR_LOCAL_BAD_ARG;
  if (!s.attached || s.registrations.empty()) return SM_ERR_NOT_INITIALIZED;
  if (auto f = Fault(s, "list", std::to_string(card))) return *f;
  if (card != 0 || ramFlag == 0 || firstIndex >= s.databases.size()) {
    *count = 0;
    return SM_ERR_NOT_FOUND;
  }
  // With 5 databases, firstIndex 3 and room for 4, n is min(4, 2) = 2. The test above keeps the
  // subtraction from going below 1.
  const std::size_t n = std::min<std::size_t>(*count, s.databases.size() - firstIndex);
  for (std::size_t i = 0; i < n; ++i) {
    const palm::PdbDatabase& h = s.databases[firstIndex + i].header;
    SmDbInfo& e = entries[i];
    // Zeroing, together with copying at most sizeof e.name - 1 bytes, leaves the name
    // NUL-terminated.
    std::memset(&e, 0, sizeof e);
    e.card = card;
    e.attributes = h.attributes;
    e.version = h.version;
    e.type = h.type;
    e.creator = h.creator;
    e.modNumber = h.modificationNumber;
    std::memcpy(e.name, h.name.data(), std::min(h.name.size(), sizeof e.name - 1));
  }
  *count = std::uint16_t(n);
  return SM_OK;
}

int32_t SmOpenDB(const char* name, uint8_t card, uint8_t* dbHandle, uint8_t openMode) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (!name || !dbHandle) return SM_ERR_LOCAL_BAD_ARG;
  if (!s.attached || s.registrations.empty()) return SM_ERR_NOT_INITIALIZED;
  // Checked before the lookup, so a rule can also fire for a name that is not in the list.
  if (auto f = Fault(s, "open", name)) return *f;
  std::size_t index = 0;
  while (index < s.databases.size() && s.databases[index].header.name != name) ++index;
  if (card != 0 || index == s.databases.size()) return SM_ERR_NOT_FOUND;
  // Only one database can be open at a time; the error tells whether it is the requested one or
  // another.
  if (s.open) {
    return s.open->index == index ? SM_ERR_ALREADY_OPEN : SM_ERR_TOO_MANY_OPEN;
  }
  OpenDatabase o;
  std::string error;
  // The file is read afresh and its name compared again, because it may have been replaced since
  // the attach.
  if (!palm::ReadWholeFile(s.databases[index].path, o.image, error) || !palm::ParsePdb(o.image, o.db, error) ||
      o.db.name != name) {
    return SM_ERR_OPEN_FAILED;
  }
  o.handle = s.nextHandle++;
  // The handle is 8 bits wide: 255 is followed by 0, which is skipped, so the next one is 1.
  if (o.handle == 0) o.handle = s.nextHandle++;
  o.index = index;
  o.mode = openMode;
  *dbHandle = o.handle;
  s.open = std::move(o);
  return SM_OK;
}

int32_t SmCloseDB(uint8_t dbHandle) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (std::int32_t r = CheckHandle(s, dbHandle)) return r;
  // Looked up before the reset, since OpenName refers into the open database.
  const std::optional<std::int32_t> f = Fault(s, "close", OpenName(s));
  s.open.reset();  // closed even when a fault is reported
  return f ? *f : SM_OK;
}

int32_t SmReadAppInfoBlock(uint8_t dbHandle, SmAppInfoRequest* req) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (!req || (!req->buffer && req->bufferSize)) return SM_ERR_LOCAL_BAD_ARG;
  if (std::int32_t r = CheckHandle(s, dbHandle)) return r;
  req->bytesRead = 0;
  if (auto f = Fault(s, "read-appinfo", OpenName(s))) return *f;
  // An absent block is SM_ERR_NOT_FOUND, while one that is present but empty succeeds with
  // bytesRead 0.
  if (!s.open->db.appInfo) return SM_ERR_NOT_FOUND;
  return CopyOut(*s.open->db.appInfo, req->buffer, req->bufferSize, req->bytesRead);
}

int32_t SyncGetDBRecordCount(uint8_t dbHandle, uint16_t* count) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (!count) return SM_ERR_LOCAL_BAD_ARG;
  if (std::int32_t r = CheckHandle(s, dbHandle)) return r;
  if (auto f = Fault(s, "count", OpenName(s))) return *f;
  *count = std::uint16_t(s.open->db.records.size());
  return SM_OK;
}

int32_t SmReadRecordByIndex(SmRecordRequest* req) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (!req || (!req->buffer && req->bufferSize)) return SM_ERR_LOCAL_BAD_ARG;
  if (std::int32_t r = CheckHandle(s, req->dbHandle)) return r;
  req->bytesRead = 0;
  if (auto f = Fault(s, "read-record", OpenName(s), req->index)) return *f;
  if (req->index >= s.open->db.records.size()) return SM_ERR_NOT_FOUND;
  const palm::PdbRecord& rec = s.open->db.records[req->index];
  // Set before the copy, so the id and attributes arrive even when the buffer is too small; a
  // zero-size buffer therefore fetches them along with the record's length.
  req->uniqueId = rec.uniqueId;
  req->attributes = rec.attributes;
  return CopyOut(rec.data, req->buffer, req->bufferSize, req->bytesRead);
}

int32_t SmResetSyncFlags(uint8_t dbHandle) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (std::int32_t r = CheckHandle(s, dbHandle)) return r;
  if (auto f = Fault(s, "reset-flags", OpenName(s))) return *f;
  OpenDatabase& o = *s.open;
  if (!(o.mode & SM_OPEN_WRITE)) return SM_ERR_READ_ONLY;

  // Only the dirty bits of the record entries change, and each attribute
  // byte on its own keeps the database valid: the entries are patched in
  // place in the file (a crash leaves each record's old or new flags). A
  // file replaced since it was opened gets the whole image as read instead.
  const std::vector<std::size_t> offsets = palm::RecordAttributeOffsets(std::uint16_t(o.db.records.size()));
  if (offsets.empty()) return SM_OK;  // no record, no flag
  // The range runs from the first attribute byte to the last, taking in the ids and offsets
  // between them. Three records give 2 * kEntrySize + 1 bytes.
  const std::size_t first = offsets.front(), end = offsets.back() + 1;
  // Must be copied before the flags are cleared: it is passed to the patch as the old bytes and
  // restores the image on failure.
  const std::vector<std::uint8_t> before(o.image.begin() + std::ptrdiff_t(first),
                                         o.image.begin() + std::ptrdiff_t(end));
  for (std::size_t at : offsets) o.image[at] &= std::uint8_t(~SM_REC_DIRTY);
  const std::span<const std::uint8_t> after(o.image.data() + first, end - first);
  std::string error;
  int err = 0;
  palm::PatchResult r =
      palm::PatchFileInPlace(s.databases[o.index].path, o.image.size(), first, before, after, error, &err);
  if (r == palm::PatchResult::kChanged)
    r = palm::ReplaceFileAtomically(s.databases[o.index].path, o.image, error, &err) ? palm::PatchResult::kDone
                                                                                     : palm::PatchResult::kFailed;
  if (r != palm::PatchResult::kDone) {
    // Puts the dirty bits back in memory; db.records has not been touched yet, so a later call
    // starts from the same state.
    std::copy(before.begin(), before.end(), o.image.begin() + std::ptrdiff_t(first));
    return err == ENOSPC || err == EDQUOT ? SM_ERR_REMOTE_MEMORY : SM_ERR_REMOTE_SYSTEM;
  }
  // Done last, so SmReadRecordByIndex reports cleared flags only once the file has them.
  for (palm::PdbRecord& r : o.db.records) r.attributes &= std::uint8_t(~SM_REC_DIRTY);
  return SM_OK;
}

}  // extern "C"

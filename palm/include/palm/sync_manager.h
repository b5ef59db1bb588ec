// Sync Manager: the handheld's databases as a conduit sees them during a
// HotSync. A shared library (ts_syncmgr), so the HotSync Manager and every
// conduit it loads share one attached handheld and one table of open
// databases.
//
// The handheld is a folder of Palm database files (see palm/pdb.h), all on
// card 0. The HotSync Manager attaches it before it calls the conduits and
// detaches it afterwards; conduits only use the Sm* / Sync* operations.
//
// Every operation returns 0 or one of the result codes below. Records and
// application information blocks are handed over as the handheld stores them
// (big-endian); SmDbInfo is in the desktop's own byte order.
//
// Fault injection: a text file named "faults" in the handheld folder, read
// when the handheld is attached, makes chosen operations fail. One rule per
// line; blank lines and lines starting with '#' are ignored:
//
//     OPERATION DATABASE [INDEX] RESULT
//
//   OPERATION  register, unregister, list, open, close, read-appinfo, count,
//              read-record or reset-flags
//   DATABASE   the database name, in double quotes when it holds spaces
//              ("Trip to Boston"), or * for any database (register,
//              unregister and list take *; list may also name a card number)
//   INDEX      read-record only, optional: the record index, or * (default)
//   RESULT     the result code, decimal or 0x-hexadecimal (0x4007)
//
// The first matching rule wins. A faulted operation does nothing and returns
// the code, except close, which still closes the database (a conduit ignores
// the result of close and must be able to go on).
#pragma once

#include <stdint.h>

#if defined(__GNUC__)
#define SM_API __attribute__((visibility("default")))
#else
#define SM_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Result codes (the values the desktop's error messages know).
enum {
  SM_OK = 0,
  SM_ERR_GENERAL = 0x4001,      // unknown error
  SM_ERR_NOT_FOUND = 0x4003,    // database, record or block not found
  SM_ERR_OPEN_FAILED = 0x4004,  // the database file could not be read
  SM_ERR_RECORD_BUSY = 0x4006,
  SM_ERR_RECORD_DELETED = 0x4007,
  SM_ERR_READ_ONLY = 0x4009,        // not opened for writing
  SM_ERR_NOT_INITIALIZED = 0x400A,  // no handheld attached / not registered
  SM_ERR_ALREADY_EXISTS = 0x400B,
  SM_ERR_ALREADY_OPEN = 0x400C,      // open by someone else
  SM_ERR_NO_OPEN_DATABASE = 0x400D,  // handle names no open database
  SM_ERR_BAD_OPERATION = 0x400E,
  SM_ERR_REMOTE_BAD_ARG = 0x400F,
  SM_ERR_BUFFER_TOO_SMALL = 0x4012,   // the caller's buffer is too small
  SM_ERR_REMOTE_MEMORY = 0x4013,      // no room on the handheld (disk full)
  SM_ERR_REMOTE_SYSTEM = 0x4015,      // other failure on the handheld side
  SM_ERR_LOCAL_BAD_ARG = 0x4017,      // null pointer, zero capacity
  SM_ERR_TOO_MANY_OPEN = 0x10004403,  // one open database at a time
  SM_ERR_REMOTE_CANCEL = 0x10004405,
  SM_ERR_CONNECTION_LOST = 0x10006410,
  SM_ERR_LOCAL_CANCEL = 0x10004411
};

// Open modes; a conduit normally opens with all three (0xE0).
enum { SM_OPEN_READ = 0x80, SM_OPEN_WRITE = 0x40, SM_OPEN_EXCLUSIVE = 0x20 };

// Record attribute bits as stored (low four bits: category).
enum { SM_REC_DELETED = 0x80, SM_REC_DIRTY = 0x40, SM_REC_BUSY = 0x20, SM_REC_SECRET = 0x10 };

// One database of the list. type and creator are 4-character codes packed
// most significant byte first ('T','l','y','s' -> 0x546C7973).
typedef struct SmDbInfo {
  uint16_t card;
  uint16_t attributes;
  uint16_t version;
  uint32_t type;
  uint32_t creator;
  uint32_t modNumber;
  char name[32];  // NUL-terminated, at most 31 characters
} SmDbInfo;

typedef struct SmAppInfoRequest {
  const char* dbName;  // informational; the handle selects the database
  uint8_t card;
  uint8_t* buffer;
  uint32_t bufferSize;
  uint32_t bytesRead;  // out
} SmAppInfoRequest;

typedef struct SmRecordRequest {
  uint8_t dbHandle;
  uint16_t index;  // from 0
  uint8_t* buffer;
  uint32_t bufferSize;
  uint32_t bytesRead;  // out
  uint32_t uniqueId;   // out, 24 bits
  uint8_t attributes;  // out, as stored
} SmRecordRequest;

// Registration: a conduit registers before its first call and unregisters
// after its last. Fails with SM_ERR_NOT_INITIALIZED when no handheld is
// attached; unregistering an unknown handle gives SM_ERR_REMOTE_BAD_ARG.
SM_API int32_t SmRegisterConduit(uint32_t* handle);
SM_API int32_t SmUnregisterConduit(uint32_t handle);

// Fills up to *count entries (in: capacity, out: entries filled) with the
// databases of the card from position firstIndex on, in the handheld's
// stable order. SM_ERR_NOT_FOUND when the card has none at or after
// firstIndex, when there is no such card, or for ramFlag 0 (no ROM
// databases here).
SM_API int32_t SmReadDBList(uint8_t card, uint16_t firstIndex, uint8_t ramFlag, SmDbInfo* entries, uint16_t* count);

// Opens a database by name (case-sensitive, as the handheld does). One
// database may be open at a time: a second open of the same database gives
// SM_ERR_ALREADY_OPEN, of another SM_ERR_TOO_MANY_OPEN. A missing database
// gives SM_ERR_NOT_FOUND; an unreadable or inconsistent file
// SM_ERR_OPEN_FAILED.
SM_API int32_t SmOpenDB(const char* name, uint8_t card, uint8_t* dbHandle, uint8_t openMode);
SM_API int32_t SmCloseDB(uint8_t dbHandle);

// Copies the application information block. SM_ERR_NOT_FOUND when the
// database has none, SM_ERR_BUFFER_TOO_SMALL when it does not fit (nothing
// copied, bytesRead tells the size needed).
SM_API int32_t SmReadAppInfoBlock(uint8_t dbHandle, SmAppInfoRequest* req);

SM_API int32_t SyncGetDBRecordCount(uint8_t dbHandle, uint16_t* count);

// Copies record req->index of the database req->dbHandle. SM_ERR_NOT_FOUND
// past the last record; SM_ERR_BUFFER_TOO_SMALL as above.
SM_API int32_t SmReadRecordByIndex(SmRecordRequest* req);

// Clears the dirty bit of every record in the database file, in place and
// flushed to disk (a crash leaves each record's old or new flags, the file
// valid either way; a file replaced since it was opened is replaced
// atomically instead); every other byte of the file is kept. Needs
// SM_OPEN_WRITE (else SM_ERR_READ_ONLY). When the file cannot be written
// the old flags are put back and the result is SM_ERR_REMOTE_MEMORY (disk
// full) or SM_ERR_REMOTE_SYSTEM.
SM_API int32_t SmResetSyncFlags(uint8_t dbHandle);

// For the HotSync Manager only. Attaching reads every "*.pdb" file of the
// folder (a host path) and the "faults" file; a file that is not a valid
// database, or two databases of the same name, refuse the attachment and
// SmAttachError() tells why. Attaching again detaches first; detaching
// closes every open database and forgets every registration.
SM_API int32_t SmAttachHandheld(const char* hostFolder);
SM_API int32_t SmDetachHandheld(void);
SM_API const char* SmAttachError(void);

#ifdef __cplusplus
}
#endif

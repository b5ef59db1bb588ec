// The interface between the HotSync Manager (hotsync) and a conduit plug-in.
//
// A conduit is a shared library exporting, by name, the six functions below.
// The HotSync Manager loads it, looks every export up with dlsym, and calls
// them on its one thread. All results are 32-bit. Blocks are passed in the
// desktop's own byte order; their layouts are fixed (checked below) because
// conduits may address them by byte offset.
#pragma once

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define CONDUIT_EXPORT __attribute__((visibility("default")))
#else
#define CONDUIT_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

// HotSync action (sync type) codes.
enum {
  HS_ACTION_FAST_SYNC = 0,
  HS_ACTION_SLOW_SYNC = 1,
  HS_ACTION_HANDHELD_TO_DESKTOP = 2,  // the handheld overwrites the desktop
  HS_ACTION_DESKTOP_TO_HANDHELD = 3,
  HS_ACTION_INSTALL = 4,
  HS_ACTION_BACKUP = 5,
  HS_ACTION_DO_NOTHING = 6
};

// Preference codes reported by a configuration.
enum {
  HS_PREF_PERMANENT = 1,  // the new action becomes the default ("Action")
  HS_PREF_TEMPORARY = 2   // for the next HotSync only ("NextAction")
};

// GetConduitInfo information types.
enum {
  HS_INFO_NAME = 0,               // out: the conduit's name (in: HsNameRequest)
  HS_INFO_FRAMEWORK_VERSION = 1,  // out: 32-bit version of its framework
  HS_INFO_DEFAULT_ACTION = 2      // out: 32-bit default action
};

// Progress callback: a line of text for the HotSync window.
typedef void (*HsProgressFn)(const char* text);

// Sync properties given to OpenConduit; the first 32-bit value is the sync
// type (one of HS_ACTION_*).
typedef struct HsSyncProperties {
  int32_t syncType;
  uint32_t creatorId;  // the conduit's creator code, 0 when not registered
  uint32_t userId;
  uint32_t reserved;
  char userName[64];       // the handheld user's name
  char localPath[260];     // platform path of the HotSync Manager's folder
  char handheldPath[260];  // platform path of the handheld folder
} HsSyncProperties;

// Configuration block given to CfgConduit: exactly 352 bytes.
typedef struct HsConfigBlock {
  uint32_t version;       // 0: always 1
  uint32_t size;          // 4: 352
  uint32_t creatorId;     // 8
  uint32_t userId;        // 12
  char userName[64];      // 16: NUL-terminated
  char localPath[260];    // 80
  int32_t currentAction;  // 340: the action now in force
  int32_t newAction;      // 344: out, set on OK
  int32_t preference;     // 348: out, HS_PREF_*
} HsConfigBlock;

// Name request for GetConduitInfo(HS_INFO_NAME): exactly 80 bytes.
typedef struct HsNameRequest {
  uint32_t version;  // 1
  uint32_t size;     // 80
  uint32_t creatorId;
  uint32_t userId;
  char userName[64];
} HsNameRequest;

// Preference block given to ConfigureConduit.
typedef struct HsPreferenceBlock {
  char localPath[256];
  char registryKey[256];
  uint32_t reserved;   // 512
  int32_t preference;  // 516: out, HS_PREF_* (0 on cancel)
  int32_t action;      // 520: in/out
} HsPreferenceBlock;

// The six exports.
CONDUIT_EXPORT int32_t OpenConduit(HsProgressFn progress, HsSyncProperties* properties);
CONDUIT_EXPORT int32_t GetConduitName(char* buffer, uint16_t size);
CONDUIT_EXPORT int32_t GetConduitVersion(void);
CONDUIT_EXPORT int32_t GetConduitInfo(int32_t infoType, void* inArgs, void* outBuffer, uint32_t* outSize);
CONDUIT_EXPORT int32_t CfgConduit(int32_t cfgType, void* block, uint32_t* blockSize);
CONDUIT_EXPORT int32_t ConfigureConduit(HsPreferenceBlock* preferences);

// Pointer types for looking the exports up.
typedef int32_t (*OpenConduitFn)(HsProgressFn, HsSyncProperties*);
typedef int32_t (*GetConduitNameFn)(char*, uint16_t);
typedef int32_t (*GetConduitVersionFn)(void);
typedef int32_t (*GetConduitInfoFn)(int32_t, void*, void*, uint32_t*);
typedef int32_t (*CfgConduitFn)(int32_t, void*, uint32_t*);
typedef int32_t (*ConfigureConduitFn)(HsPreferenceBlock*);

#ifdef __cplusplus
}

static_assert(sizeof(HsConfigBlock) == 352);
static_assert(offsetof(HsConfigBlock, userName) == 16);
static_assert(offsetof(HsConfigBlock, currentAction) == 340);
static_assert(offsetof(HsConfigBlock, newAction) == 344);
static_assert(offsetof(HsConfigBlock, preference) == 348);
static_assert(sizeof(HsNameRequest) == 80);
static_assert(offsetof(HsPreferenceBlock, preference) == 516);
static_assert(offsetof(HsPreferenceBlock, action) == 520);
static_assert(offsetof(HsSyncProperties, syncType) == 0);
#endif

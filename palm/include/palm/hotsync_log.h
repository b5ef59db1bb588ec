// HotSync log: a shared library (ts_hslog) so the HotSync Manager and the
// conduits it loads append to one log, <prefix>/HotSync.log.
//
// The log is plain text, Windows-1252, one line per event:
//
//   HotSync started <short date> <time>      (HsLogBeginSync, one per HotSync)
//   <text> [activity <code>]                 (HsLogAddEntry, no time stamp)
//   <time> <text> [activity <code>]          (HsLogAddEntry with a time stamp)
//
// Dates and times use the desktop's regional short date and time formats.
#pragma once

#include <stdint.h>

#if defined(__GNUC__)
#define HSLOG_API __attribute__((visibility("default")))
#else
#define HSLOG_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Activity codes conduits use for their entry.
enum {
  HS_ACTIVITY_SYNC_DONE = 20,   // the conduit's transfer succeeded
  HS_ACTIVITY_SYNC_FAILED = 21  // a Sync Manager call failed
};

// Appends one entry; timeStamp nonzero puts the time of day in front.
// Returns 0, or nonzero when the log could not be written or text is null.
HSLOG_API int32_t HsLogAddEntry(const char* text, int32_t activity, int32_t timeStamp);

// For the HotSync Manager only: opens a new HotSync's section with the
// current date and time.
HSLOG_API int32_t HsLogBeginSync(void);

#ifdef __cplusplus
}
#endif

// The six functions the HotSync Manager calls, exported by name. Nothing
// else of the plug-in is visible outside it.
#include <algorithm>
#include <cstring>

#include "action_dialog.h"
#include "hotsync_action_settings.h"
#include "hotsync_transfer.h"
#include "palm/conduit_abi.h"

namespace {

constexpr char kConduitName[] = "Tallystrand";
constexpr std::int32_t kConduitVersion = 0x101;
constexpr std::uint32_t kFrameworkVersion = 0x500;
// The last result is written at offset 348 and takes 4 bytes, which ends exactly at 352.
constexpr std::uint32_t kConfigBlockSize = 352;

// Results for bad arguments, as the HotSync Manager knows them.
enum : std::int32_t {
  kErrBadInfoType = 0x1070,
  kErrNoOutBuffer = 0x1071,
  kErrBadOutSize = 0x1073,
  kErrNoArguments = 0x1074,
  kErrBadArguments = 0x1075,
  kErrNoSize = 0x1077,
  kErrNoBlockSize = 0x1078,
  kErrBadConfigType = 0x1079,
  kErrBadBlockSize = 0x107A,
  kErrBadBlockVersion = 0x107B,
};

// Clears all `size` bytes and copies the name, at most size - 1 characters.
void CopyName(char* buffer, std::size_t size) {
  if (size == 0) return;
  // Clearing first leaves a terminating zero even after a cut name: size 5 gives "Tall" and a
  // zero, 12 or more the whole name.
  std::memset(buffer, 0, size);
  std::memcpy(buffer, kConduitName, std::min(size - 1, sizeof kConduitName - 1));
}

// Copying the bytes avoids any alignment demand on the caller's block; the value is read in the
// host's byte order. The caller must make sure that four bytes are there from the offset on.
std::uint32_t ReadU32(const void* block, std::size_t offset) {
  std::uint32_t v;
  std::memcpy(&v, static_cast<const char*>(block) + offset, sizeof v);
  return v;
}

void WriteI32(void* block, std::size_t offset, std::int32_t v) {
  std::memcpy(static_cast<char*>(block) + offset, &v, sizeof v);
}

}  // namespace

extern "C" {

// Do Nothing returns before any transfer work. Otherwise FinishTransfer runs for every outcome,
// failed ones included, before the outcome is turned into the result code.
CONDUIT_EXPORT int32_t OpenConduit(HsProgressFn, HsSyncProperties* properties) {
  if (properties == nullptr) return SM_ERR_LOCAL_BAD_ARG;
  if (properties->syncType == HS_ACTION_DO_NOTHING) return 0;
  const tallycond::TransferOutcome outcome = tallycond::RunTransfer();
  tallycond::FinishTransfer(outcome.code, outcome.lastSyncResult, outcome.refusedReport);
  return tallycond::HotSyncResult(outcome);
}

CONDUIT_EXPORT int32_t GetConduitName(char* buffer, uint16_t size) {
  if (buffer != nullptr) CopyName(buffer, size);
  return 0;
}

CONDUIT_EXPORT int32_t GetConduitVersion(void) { return kConduitVersion; }

CONDUIT_EXPORT int32_t GetConduitInfo(int32_t infoType, void* inArgs, void* outBuffer, uint32_t* outSize) {
  if (outBuffer == nullptr) return kErrNoOutBuffer;
  if (outSize == nullptr) return kErrNoSize;
  switch (infoType) {
    case HS_INFO_NAME:
      if (inArgs == nullptr) return kErrNoArguments;
      // The request starts with a version, which must be 1, followed by its own size in bytes.
      if (ReadU32(inArgs, 0) != 1 || ReadU32(inArgs, 4) != sizeof(HsNameRequest)) return kErrBadArguments;
      // The size passed in is the buffer's capacity and is not updated; a name that does not fit
      // is cut.
      CopyName(static_cast<char*>(outBuffer), *outSize);
      return 0;
    case HS_INFO_FRAMEWORK_VERSION:
    case HS_INFO_DEFAULT_ACTION: {
      if (*outSize != sizeof(std::uint32_t)) return kErrBadOutSize;
      const std::uint32_t value =
          infoType == HS_INFO_FRAMEWORK_VERSION ? kFrameworkVersion : std::uint32_t{HS_ACTION_HANDHELD_TO_DESKTOP};
      std::memcpy(outBuffer, &value, sizeof value);
      return 0;
    }
    default:
      return kErrBadInfoType;
  }
}

// The size is checked before anything is read from the block, since the offsets below rely on all
// 352 bytes. When the dialog does not end with OK, the result is -1 and the block is left
// untouched.
CONDUIT_EXPORT int32_t CfgConduit(int32_t cfgType, void* block, uint32_t* blockSize) {
  if (block == nullptr) return kErrNoArguments;
  if (blockSize == nullptr) return kErrNoBlockSize;
  if (*blockSize != kConfigBlockSize) return kErrBadBlockSize;
  if (cfgType != 0) return kErrBadConfigType;
  if (ReadU32(block, 0) != 1) return kErrBadBlockVersion;

  HsNameRequest request{};
  request.version = 1;
  request.size = sizeof request;
  request.creatorId = ReadU32(block, 8);
  request.userId = ReadU32(block, 12);
  std::memcpy(request.userName, static_cast<const char*>(block) + 16, sizeof request.userName);
  request.userName[sizeof request.userName - 1] = '\0';
  char name[256];
  std::uint32_t nameSize = sizeof name;
  if (const int32_t r = GetConduitInfo(HS_INFO_NAME, &request, name, &nameSize)) return r;

  // The unsigned word is cast back to signed, so 0xFFFFFFFF becomes -1 and preselects Do Nothing.
  tallycond::HotSyncActionSettings settings(static_cast<std::int32_t>(ReadU32(block, 340)));
  if (!tallycond::RunHotSyncActionDialog(settings)) return -1;
  // Do Nothing without Set As Default, for example, stores 6 at 344 and 2 at 348.
  WriteI32(block, 344, settings.ChosenSyncAction());
  WriteI32(block, 348, settings.ChosenPreference());
  return 0;
}

CONDUIT_EXPORT int32_t ConfigureConduit(HsPreferenceBlock* preferences) {
  if (preferences == nullptr) return kErrNoArguments;
  // Cleared before the dialog runs, so after Cancel the preference is 0 while the action keeps its
  // old value.
  preferences->preference = 0;
  tallycond::HotSyncActionSettings settings(preferences->action);
  if (!tallycond::RunHotSyncActionDialog(settings)) return -1;
  preferences->action = settings.ChosenSyncAction();
  preferences->preference = settings.ChosenPreference();
  return 0;
}

}  // extern "C"

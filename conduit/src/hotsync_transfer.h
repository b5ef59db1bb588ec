// The HotSync transfer: reads the handheld's Tallystrand databases through
// the Sync Manager and leaves one transfer file per expense database in the
// drop folder, then starts the receiver when the settings ask for it.
//
// Every step returns a 16-bit code: 0, one of the conduit's message codes
// (101..109, 151, 203..206) or a record file engine code (251, 255, 256).
// The Sync Manager's own result of the last failing call is kept beside it
// and shown together with the code at the end.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "palm/sync_manager.h"
#include "palm/tally_records.h"
#include "transfer/record_file.h"

namespace tallycond {

// Conduit message codes.
enum TransferCode : std::uint16_t {
  kRegisterFailed = 101,
  kUnregisterFailed = 102,
  kOpenDatabaseFailed = 103,
  kReadAppInfoFailed = 104,
  kReadExpenseFailed = 105,
  kReadPreferencesFailed = 106,
  kResetFlagsFailed = 107,
  kNoExpenseDatabase = 108,
  kNoRecords = 109,
  // An expense database with more expenses than one transfer file may carry
  // (the receiver reads at most ts::MaxTransferExpenses): refused before
  // anything is written, as a failed transfer (the Sync Manager result
  // kTooManyExpensesResult), with a message naming the report.
  kTooManyExpenses = 110,
  kDatabaseListEmpty = 151,
};

inline constexpr std::int32_t kTooManyExpensesResult = SM_ERR_LOCAL_BAD_ARG;

// A transfer file that could not be made, written or closed whole (a full
// disk, a name the desktop refuses): that report did not reach the desktop,
// so the HotSync counts as failed, though no Sync Manager call failed. The
// HotSync Manager is given kTransferFileFailedResult.
bool TransferFileFailed(std::uint16_t code);
inline constexpr std::int32_t kTransferFileFailedResult = SM_ERR_GENERAL;

// The message of kTooManyExpenses for the report (database) `report`.
std::string TooManyExpensesText(const std::string& report);

inline constexpr std::size_t kMaxDatabases = 3000;
inline constexpr std::uint32_t kRecordBufferSize = 15000;
inline constexpr std::uint32_t kAppInfoBufferSize = 760;
inline constexpr std::uint8_t kOpenMode = 0xE0;  // read, write, exclusive

// A 4-character code packed most significant byte first.
constexpr std::uint32_t FourCharCode(const char (&c)[5]) { return palm::FourCC(c); }
inline constexpr std::uint32_t kCreator = palm::tally::kCreator;
inline constexpr std::uint32_t kPreferencesType = palm::tally::kPreferencesType;
inline constexpr std::uint32_t kExpenseType = palm::tally::kExpenseDbType;

// Everything one HotSync's transfer holds, for one call of OpenConduit.
struct TransferState {
  std::uint32_t conduitHandle = 0;
  std::int32_t lastSyncResult = 0;
  std::vector<SmDbInfo> databases;
  std::vector<std::uint8_t> preferences = std::vector<std::uint8_t>(kRecordBufferSize);
  std::size_t preferencesSize = 0;  // valid bytes of record 0
  std::vector<std::uint8_t> appInfo = std::vector<std::uint8_t>(kAppInfoBufferSize);
  std::vector<std::uint8_t> expense = std::vector<std::uint8_t>(kRecordBufferSize);
  ts::RecordFile writer;
  bool writerOpen = false;
  std::string transferFile;  // platform path of the file being written
  bool transferFileCreated = false;
  std::string refusedReport;           // the database refused with kTooManyExpenses
  std::set<std::string> namesWritten;  // transfer file names of this HotSync
};

struct TransferOutcome {
  std::uint16_t code = 0;
  std::int32_t lastSyncResult = 0;
  std::string refusedReport;  // with kTooManyExpenses
};

// What OpenConduit gives the HotSync Manager: the Sync Manager's failure,
// else kTransferFileFailedResult for a transfer file that failed, else 0.
std::int32_t HotSyncResult(const TransferOutcome& outcome);

// The whole transfer up to the start of the receiver. FinishTransfer is the
// caller's next step.
TransferOutcome RunTransfer();
TransferOutcome RunTransfer(TransferState& state);

// Cards 0, 1, ... until a card gives an error or nothing, at most
// kMaxDatabases entries in all, in the order they came.
void ReadDatabaseList(TransferState& state);
// Record 0 of the first preferences database, converted, into
// state.preferences; its sync flags reset.
std::uint16_t ReadPreferences(TransferState& state);
// Every expense database in list order; the first failure stops.
std::uint16_t TransferExpenseDatabases(TransferState& state);
std::uint16_t TransferExpenseDatabase(TransferState& state, const SmDbInfo& database);
std::uint16_t CreateTransferFile(TransferState& state, const SmDbInfo& database);
// When a file is open: kept, writes the end marker and closes it, putting it
// in the place of an older file of its name; not kept, drops it and the
// older file stays.
std::uint16_t CloseTransferFile(TransferState& state, bool keep);

// The message box for a failure and the one HotSync log entry.
void FinishTransfer(std::uint16_t code, std::int32_t lastSyncResult, const std::string& refusedReport = {});

}  // namespace tallycond

#include "hotsync_transfer.h"

#include <algorithm>
#include <cstring>

#include "handheld_layout.h"
#include "palm/hotsync_log.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "receiver_launch.h"
#include "transfer/error_report.h"
#include "transfer/shared_settings.h"
#include "transfer/transfer_records.h"
#include "transfer_fields.h"
#include "transfer_file_name.h"

namespace tallycond {
namespace {

constexpr char kConduitName[] = "Tallystrand";

// Records a failing Sync Manager call; true when it failed.
bool Failed(TransferState& state, std::int32_t result) {
  if (result == 0) return false;
  state.lastSyncResult = result;
  return true;
}

// The first list entry from `from` on with our creator and `type`.
std::size_t FindDatabase(const TransferState& state, std::uint32_t type, std::size_t from) {
  for (std::size_t i = from; i < state.databases.size(); ++i) {
    const SmDbInfo& db = state.databases[i];
    if (db.creator == kCreator && db.type == type) return i;
  }
  return state.databases.size();
}

// A request fills at most the bytes of its buffer, whatever it says.
std::size_t ValidBytes(std::uint32_t bytesRead, std::size_t bufferSize) {
  return std::min<std::size_t>(bytesRead, bufferSize);
}

// Writes the records of one expense database; the code of the step.
std::uint16_t TransferExpenses(TransferState& state, std::uint8_t db) {
  std::uint16_t count = 0;
  if (Failed(state, SyncGetDBRecordCount(db, &count))) return kNoRecords;
  std::uint16_t written = 0;
  for (std::uint16_t index = 0; index < count; ++index) {
    SmRecordRequest req{};
    req.dbHandle = db;
    req.index = index;
    req.buffer = state.expense.data();
    req.bufferSize = kRecordBufferSize;
    if (Failed(state, SmReadRecordByIndex(&req))) return index == 0 ? kNoRecords : kReadExpenseFailed;
    const std::size_t size = ValidBytes(req.bytesRead, state.expense.size());
    std::uint8_t* record = state.expense.data();
    ConvertToLittleEndian(record, size, ExpenseFields());
    const std::uint16_t code = ts::WriteExpense(state.writer, static_cast<std::int16_t>(index),
                                                ExpenseRecordFrom(record, size), ExpenseTextsFrom(record, size));
    if (code != 0) return code;
    ++written;
  }
  return written == 0 ? kNoRecords : 0;
}

// The drop folder, made when missing. GetDropFolder makes TEMP and the drop
// folder below the Windows folder; a new prefix has no Windows folder yet
// (an installed PC always has one), so it is made first, or the first
// HotSync could create no transfer file.
std::string DropFolder() {
  const std::string windows = plat::WindowsFolder();
  if (!plat::FolderExists(windows)) (void)plat::CreateFolderPath(windows);
  return ts::GetDropFolder(ts::ConduitStringTable());
}

}  // namespace

void ReadDatabaseList(TransferState& state) {
  state.databases.clear();
  std::vector<SmDbInfo> entries(kMaxDatabases);
  for (unsigned card = 0; card <= 0xFF; ++card) {
    const std::size_t room = kMaxDatabases - state.databases.size();
    if (room == 0) break;
    std::uint16_t count = static_cast<std::uint16_t>(room);
    const std::int32_t result = SmReadDBList(static_cast<std::uint8_t>(card), 0, 1, entries.data(), &count);
    if (result != 0) {
      state.lastSyncResult = result;
      break;
    }
    if (count == 0) break;
    count = static_cast<std::uint16_t>(std::min<std::size_t>(count, room));
    state.databases.insert(state.databases.end(), entries.begin(), entries.begin() + count);
  }
}

std::uint16_t ReadPreferences(TransferState& state) {
  state.lastSyncResult = 0;
  const std::size_t found = FindDatabase(state, kPreferencesType, 0);
  if (found == state.databases.size()) return kNoRecords;
  const SmDbInfo& entry = state.databases[found];

  std::uint8_t db = 0;
  if (Failed(state, SmOpenDB(entry.name, static_cast<std::uint8_t>(entry.card), &db, kOpenMode)))
    return kOpenDatabaseFailed;

  std::uint16_t code = 0;
  std::uint16_t count = 0;
  if (Failed(state, SyncGetDBRecordCount(db, &count)) || count < 1) {
    code = kNoRecords;
  } else {
    SmRecordRequest req{};
    req.dbHandle = db;
    req.index = 0;
    req.buffer = state.preferences.data();
    req.bufferSize = kRecordBufferSize;
    if (Failed(state, SmReadRecordByIndex(&req))) {
      code = kReadPreferencesFailed;
    } else {
      state.preferencesSize = ValidBytes(req.bytesRead, state.preferences.size());
      ConvertToLittleEndian(state.preferences.data(), state.preferencesSize, UserRecordFields());
      if (Failed(state, SmResetSyncFlags(db))) code = kResetFlagsFailed;
    }
  }
  SmCloseDB(db);
  return code;
}

std::uint16_t CreateTransferFile(TransferState& state, const SmDbInfo& database) {
  const std::string dbName(database.name, strnlen(database.name, sizeof database.name));
  const std::optional<std::string> fileName = TransferFileName(dbName);
  if (!fileName) return ts::ErrOpen;
  // Names that differ only in spaces ("Trip A", "TripA") would share one
  // file, the first report lost with its flags reset: the later one gets a
  // suffix of its own.
  std::string name = *fileName;
  for (int n = 2; state.namesWritten.contains(name); ++n) name = *fileName + "~" + std::to_string(n);
  state.namesWritten.insert(name);
  state.transferFile = DropFolder() + "\\" + name;
  state.transferFileCreated = true;
  const std::uint16_t code = ts::BeginTransferFile(state.writer, plat::HostPath(state.transferFile));
  // The writer counts as open once its stream is: a failed header write
  // still gets its end marker and close.
  state.writerOpen = state.writer.file.stream != nullptr;
  return code;
}

std::uint16_t CloseTransferFile(TransferState& state, bool keep) {
  if (!state.writerOpen) return 0;
  std::uint16_t code = 0;
  if (keep)
    code = ts::FinishTransferFile(state.writer);
  else
    ts::AbandonDataFile(state.writer.file);
  state.writer = ts::RecordFile{};
  state.writerOpen = false;
  return code;
}

std::uint16_t TransferExpenseDatabase(TransferState& state, const SmDbInfo& database) {
  std::uint8_t db = 0;
  if (Failed(state, SmOpenDB(database.name, static_cast<std::uint8_t>(database.card), &db, kOpenMode)))
    return kOpenDatabaseFailed;

  state.transferFileCreated = false;
  // A report the receiver could not import whole is refused before its file
  // is made: it keeps its flags and is sent again once it has been divided.
  std::uint16_t expenses = 0;
  if (SyncGetDBRecordCount(db, &expenses) == 0 && expenses > ts::MaxTransferExpenses) {
    state.lastSyncResult = kTooManyExpensesResult;
    state.refusedReport.assign(database.name, strnlen(database.name, sizeof database.name));
    SmCloseDB(db);
    return kTooManyExpenses;
  }
  std::uint16_t code = CreateTransferFile(state, database);
  if (code == 0) {
    code = ts::WriteUserRecord(state.writer, UserRecordFrom(state.preferences.data(), state.preferencesSize));
  }
  if (code == 0) {
    SmAppInfoRequest req{};
    req.dbName = database.name;
    req.card = static_cast<std::uint8_t>(database.card);
    req.buffer = state.appInfo.data();
    req.bufferSize = kAppInfoBufferSize;
    if (Failed(state, SmReadAppInfoBlock(db, &req))) {
      code = kReadAppInfoFailed;
    } else {
      const std::size_t size = ValidBytes(req.bytesRead, state.appInfo.size());
      ConvertToLittleEndian(state.appInfo.data(), size, ReportHeaderFields());
      code = ts::WriteReportHeaderRecord(state.writer, ReportHeaderFrom(state.appInfo.data(), size));
    }
  }
  if (code == 0) code = TransferExpenses(state, db);

  // A file whose end could not be written is as broken as one whose records
  // could not: it is not handed to the receiver. The flags are reset only
  // once the file is closed whole, so a failing close (a full disk) or a
  // kill before it leaves them for the next HotSync.
  const std::uint16_t closeCode = CloseTransferFile(state, code == 0);
  if (code == 0) code = closeCode;
  const bool inPlace = code == 0;
  if (code == 0 && Failed(state, SmResetSyncFlags(db))) code = kResetFlagsFailed;

  if (code != 0) {
    // A file that failed before it was whole left the older one of its name;
    // a report without expenses takes that away, as it always did.
    if (state.transferFileCreated && (inPlace || code == kNoRecords)) plat::RemoveFile(state.transferFile);
    if (code == kNoRecords) code = 0;
  }
  state.transferFileCreated = false;
  SmCloseDB(db);
  return code;
}

std::uint16_t TransferExpenseDatabases(TransferState& state) {
  std::size_t at = FindDatabase(state, kExpenseType, 0);
  if (at == state.databases.size()) return kNoExpenseDatabase;
  // The drop folder is not emptied first: a file still there is a report
  // the receiver has not imported yet (it deletes or sets aside every file
  // it took), and deleting it would lose that report after its flags were
  // reset. A file of the same name is replaced by the new one.
  for (; at < state.databases.size(); at = FindDatabase(state, kExpenseType, at + 1)) {
    const std::uint16_t code = TransferExpenseDatabase(state, state.databases[at]);
    if (code != 0) return code;
  }
  return 0;
}

TransferOutcome RunTransfer(TransferState& state) {
  state.writerOpen = false;
  state.lastSyncResult = 0;
  std::uint16_t code = 0;

  if (Failed(state, SmRegisterConduit(&state.conduitHandle))) {
    code = kRegisterFailed;
  } else {
    ReadDatabaseList(state);
    if (state.databases.empty()) {
      code = kDatabaseListEmpty;
    } else {
      code = ReadPreferences(state);
      if (state.lastSyncResult != 0) code = kReadPreferencesFailed;
      if (code == 0) code = TransferExpenseDatabases(state);
    }
  }

  const std::int32_t unregistered = SmUnregisterConduit(state.conduitHandle);
  if (code == 0 && unregistered != 0) {
    state.lastSyncResult = unregistered;
    code = kUnregisterFailed;
  }

  if (code == 0 && ShouldLaunchReceiver()) code = StartReceiver();
  return {code, state.lastSyncResult, state.refusedReport};
}

bool TransferFileFailed(std::uint16_t code) { return code >= ts::ErrOpen && code <= ts::ErrClose; }

std::int32_t HotSyncResult(const TransferOutcome& outcome) {
  if (outcome.lastSyncResult != 0) return outcome.lastSyncResult;
  return TransferFileFailed(outcome.code) ? kTransferFileFailedResult : 0;
}

TransferOutcome RunTransfer() {
  TransferState state;
  return RunTransfer(state);
}

std::string TooManyExpensesText(const std::string& report) {
  return "The expense report \"" + report + "\" on the Palm Organizer has more than " +
         std::to_string(ts::MaxTransferExpenses) +
         " expenses, more than the Tallystrand Receiver can import.  It was not transferred; "
         "divide it into smaller expense reports on the Palm Organizer.";
}

void FinishTransfer(std::uint16_t code, std::int32_t lastSyncResult, const std::string& refusedReport) {
  if (code == kTooManyExpenses)
    plat::ShowMessageBox(nullptr, TooManyExpensesText(refusedReport), plat::kDefaultErrorCaption,
                         plat::MbIcon::Information);
  else if (code != 0 || lastSyncResult != 0)
    ts::ReportError(static_cast<std::int16_t>(code), lastSyncResult, ts::ConduitStringTable());
  HsLogAddEntry(kConduitName,
                lastSyncResult == 0 && !TransferFileFailed(code) ? HS_ACTIVITY_SYNC_DONE : HS_ACTIVITY_SYNC_FAILED, 0);
}

}  // namespace tallycond

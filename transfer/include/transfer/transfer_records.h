// The transfer file: one expense report carried from the handheld to the
// desktop as a record file (record_file.h) with four record types.
//
// Writer's order for one file: header, one UserRecord, one
// ReportHeaderRecord, then per expense in database order one ExpenseRecord
// followed at once by its ten ExpenseTextRecords (codes 1000..1009), then the
// end marker.  All numbers little-endian (byte-order code 2).
//
// Text fields are fixed width: a field of n bytes holds a text of at most n
// characters, ending at the first NUL when shorter.  The structures below
// keep n + 1 bytes so that a full-width text still ends with a NUL; only the
// first n bytes are written or read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "transfer/record_file.h"

namespace ts {

// Record types.
constexpr std::uint16_t UserRecordType = 2000;
constexpr std::uint16_t ReportHeaderRecordType = 2001;
constexpr std::uint16_t ExpenseRecordType = 2002;
constexpr std::uint16_t ExpenseTextRecordType = 2003;

// Body lengths of the fixed records; an ExpenseTextRecord of n characters
// has a body of ExpenseTextHeaderLength + n + 1 bytes.
constexpr std::uint16_t UserRecordLength = 452;
constexpr std::uint16_t ReportHeaderRecordLength = 128;
constexpr std::uint16_t ExpenseRecordLength = 72;
constexpr std::uint16_t ExpenseTextHeaderLength = 4;

// Text codes of ExpenseTextRecord.
enum TextCode : std::int16_t {
  TextCategory = 1000,
  TextPaymentType = 1001,
  TextFolder = 1002,
  TextDescription = 1003,
  TextDetailName = 1004,
  TextDetailLocation = 1005,
  TextDetailDescription = 1006,
  TextExtra = 1007,
  TextCurrencyName = 1008,
  TextCurrencyPrefix = 1009,
};
constexpr std::int16_t FirstTextCode = TextCategory;
constexpr std::size_t ExpenseTextCount = 10;

// The most expense records one file may carry.
constexpr std::int32_t MaxTransferExpenses = 2500;

// Type 2000: the user's settings, from record 0 of the preferences database.
// Fields named fieldN are carried but not interpreted.
struct UserRecord {
  std::int8_t field1 = 0;
  std::int8_t field2 = 0;
  std::int16_t field3 = 0;
  std::int8_t field4 = 0;
  std::uint32_t mileageRate = 0;  // thousandths
  std::int32_t flag = 0;          // the reader keeps bit 0 only
  std::int32_t field7 = 0;
  char field8[22 + 1] = {};
  char field9[10 + 1] = {};
  char userName[30 + 1] = {};
  char company[30 + 1] = {};
  char department[14 + 1] = {};
  char field13[14 + 1] = {};
  char address[20 + 1] = {};
  char mailStop[8 + 1] = {};
  char city[20 + 1] = {};
  char region[10 + 1] = {};
  char postalCode[15 + 1] = {};
  char companyPhone[14 + 1] = {};
  char directPhone[14 + 1] = {};
  char employeeId[15 + 1] = {};
  char field22[39 + 1] = {};
  char homeCurrencyName[30 + 1] = {};
  char homeCurrencyPrefix[4 + 1] = {};
  std::int8_t field25 = 0;
  std::int8_t field26 = 0;
  std::int16_t field27 = 0;
  char field28[32 + 1] = {};
  std::int8_t field29 = 0;
  std::int32_t field30 = 0;
  std::int32_t field31 = 0;
  std::int16_t field32 = 0;
  std::int16_t field33 = 0;
  std::int16_t field34 = 0;
  std::int8_t field35 = 0;
  char field36[20 + 1] = {};
  char field37[54 + 1] = {};
};

// Type 2001: the report's header, from the expense database's application
// information block.
struct ReportHeaderRecord {
  char title[32 + 1] = {};
  char location[41 + 1] = {};
  char purpose[41 + 1] = {};
  std::uint32_t cashAdvance = 0;  // hundredths
  std::int32_t field5 = 0;
  std::int32_t field6 = 0;
  std::int8_t submitted = 0;
  std::int8_t reimbursed = 0;
};

// Type 2002: one expense (fields 2 to 33; the expense index, field 1, is
// written before them and is the record's position in the file).
struct ExpenseRecord {
  std::int16_t second = 0;     // 0-59
  std::int16_t minute = 0;     // 0-59
  std::int16_t hour = 0;       // 0-23
  std::int16_t day = 0;        // 1-31
  std::int16_t month = 0;      // 1-12
  std::int16_t year = 0;       // four digits
  std::int16_t dayOfWeek = 0;  // passed along, not used
  std::int16_t categoryIndex = 0;
  std::int16_t field10 = 0;
  std::int16_t expenseType = 0;  // 0 business, 1 deductible, 2 personal
  std::int16_t field12 = 0;
  std::int16_t field13 = 0;
  std::int8_t hasReceipt = 0;
  std::int8_t selected = 0;  // 1: selected
  std::int8_t field16 = 0;
  std::int8_t companyPaid = 0;
  std::int32_t amount = 0;         // units of 10^-amountDecimals
  std::int32_t odometerStart = 0;  // tenths
  std::int32_t odometerEnd = 0;    // tenths
  std::int32_t field21 = 0;
  std::int32_t mileageRate = 0;  // thousandths
  std::int32_t field23 = 0;
  std::int32_t field24 = 0;
  std::int8_t field25 = 0;
  std::int32_t exchangeRate = 0;  // units of 10^-exchangeRateDecimals; 0: not set
  std::int8_t exchangeRateDecimals = 0;
  std::int8_t field28 = 0;
  std::int8_t field29 = 0;
  std::int8_t field30 = 0;
  std::int8_t field31 = 0;
  std::int16_t amountDecimals = 0;
  std::int16_t field33 = 0;
};

// ---- Writing side (the conduit) -------------------------------------------

// Opens a replacement of hostPath (OpenDataFileReplacing), writer's header
// fields, WriteFileHeader.  On failure the file may be left open: close it
// with FinishTransferFile, or AbandonDataFile to keep the older file.
ResultCode BeginTransferFile(RecordFile& file, const std::string& hostPath);

ResultCode WriteUserRecord(RecordFile& file, const UserRecord& user);
ResultCode WriteReportHeaderRecord(RecordFile& file, const ReportHeaderRecord& header);
ResultCode WriteExpenseRecord(RecordFile& file, std::int16_t index, const ExpenseRecord& expense);
// Type 2003, length n + 5: index, code, the n characters and a NUL.  A text
// is cut at its first NUL and at the longest length a record can carry.
ResultCode WriteExpenseTextRecord(RecordFile& file, std::int16_t index, std::int16_t code, std::string_view text);
// One ExpenseRecord followed by its ten texts (texts[i] has code 1000 + i),
// each written even when empty.  Stops at the first failing write.
ResultCode WriteExpense(RecordFile& file, std::int16_t index, const ExpenseRecord& expense,
                        const std::array<std::string, ExpenseTextCount>& texts);
ResultCode WriteExpense(RecordFile& file, std::int16_t index, const ExpenseRecord& expense,
                        const std::array<std::string_view, ExpenseTextCount>& texts);

// Writes the end marker when the marker flag is 1, then closes.  The first
// failure is the result; the file is closed in any case.
ResultCode FinishTransferFile(RecordFile& file);

// ---- Reading side (the receiver) ------------------------------------------

// One stored expense: its fields and ten text slots (null: no text received).
// The expenses and their texts are owned by TransferData until
// ReleaseTransferData (see TransferBlocks).
struct StoredExpense {
  ExpenseRecord record;
  char* texts[ExpenseTextCount] = {};
};

// Where the reader keeps the expenses and texts of one file.  They are
// carved from blocks of 64 KB, freed together: a report's 27,500 pieces are
// a dozen allocations.  While the test-only fault plan names allocations
// (platform/fault_plan.h), each expense and each text is an allocation of
// its own, so that a failure can be placed at any of them.
class TransferBlocks {
 public:
  TransferBlocks() = default;
  ~TransferBlocks() { Release(); }
  TransferBlocks(const TransferBlocks&) = delete;
  TransferBlocks& operator=(const TransferBlocks&) = delete;

  // Chooses carving or single allocations for the next file, as the
  // fault plan is now.
  void Begin();
  // Memory for size bytes, aligned for a StoredExpense; null when there is
  // none.
  void* Allocate(std::size_t size);
  // Gives back what p, the last allocation, took (nothing if it is not).
  void Free(void* p);
  // Frees every block.
  void Release();
  bool Carving() const { return carving_; }

 private:
  struct Block;
  Block* blocks_ = nullptr;
  char* free_ = nullptr;  // the unused rest of the newest block
  std::size_t left_ = 0;
  char* last_ = nullptr;  // the last allocation, while it can be given back
  bool carving_ = false;
};

// The text of one code of a stored expense, or null when none was received.
const char* StoredExpenseText(const StoredExpense& expense, std::int16_t code);

// The reader's storage, reused for every file.  The user and report parts
// are overwritten by the next file's records and are not cleared between
// files.
struct TransferData {
  UserRecord user;
  ReportHeaderRecord report;
  std::int32_t expenseCount = 0;
  std::array<StoredExpense*, MaxTransferExpenses> expenses{};
  TransferBlocks blocks;
};

// Expense count 0, every slot empty; frees whatever an earlier file left.
void ResetTransferData(TransferData& data);
// Frees every stored expense and its texts; the count becomes 0.
void ReleaseTransferData(TransferData& data);

// The receiver's record handler.  Types 2000 and 2001 fill the user and
// report parts; 2002 stores a new expense; 2003 stores a text in the slot of
// its code (1000..1009; other codes are read and dropped; length 4 stores
// nothing); other types are skipped by their length.  Results: the code of
// the last read, ErrNoMemory when an allocation fails, ErrCorrupt for an
// ExpenseRecord whose index is not the count read so far, for a 2501st
// ExpenseRecord, and for an ExpenseTextRecord whose index names no stored
// expense.
class TransferRecordHandler : public RecordHandler {
 public:
  explicit TransferRecordHandler(TransferData& data) : data_(data) {}
  void Reset() override;
  ResultCode Handle(RecordFile& file, std::uint16_t type, std::uint16_t length) override;

 private:
  TransferData& data_;
};

// Sets hostPath and mode 4 on file and runs ReadAllRecords with a
// TransferRecordHandler over data.  The caller releases data afterwards,
// whatever the result (records read before a failure stay stored).
ResultCode ReadTransferFile(RecordFile& file, const std::string& hostPath, TransferData& data);

}  // namespace ts

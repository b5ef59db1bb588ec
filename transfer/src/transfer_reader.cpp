// Reading side of the transfer file: the receiver's record handler and the
// storage it fills.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "platform/fault_plan.h"
#include "transfer/record_layouts.h"
#include "transfer/transfer_records.h"

namespace ts {

namespace {

// The width of a fixed-layout body: its fields counted once.
class BodySize {
 public:
  template <class T>
  BodySize& Byte(T&, const char*) {
    size += 1;
    return *this;
  }
  template <class T>
  BodySize& Short(T&, const char*) {
    size += 2;
    return *this;
  }
  template <class T>
  BodySize& Long(T&, const char*) {
    size += 4;
    return *this;
  }
  template <class T>
  BodySize& Unsigned(T&, const char*) {
    size += 4;
    return *this;
  }
  template <std::size_t N>
  BodySize& Text(char (&)[N], const char*) {
    size += N - 1;
    return *this;
  }
  std::size_t size = 0;
};

// Reads a fixed-layout body with one read, then hands out its fields in
// order as reads field by field would: the first failure is kept and later
// fields are skipped; a field the file ends inside keeps the bytes it got
// (and is not reordered), as a short read keeps what it read.
class BodyReader {
 public:
  BodyReader(RecordFile& file, std::size_t bodySize) : file_(file) {
    std::int32_t got = 0;
    (void)ReadBytes(file.file, buffer_, static_cast<std::int32_t>(std::min(bodySize, sizeof buffer_)), &got);
    available_ = static_cast<std::size_t>(got);
  }

  BodyReader& Byte(std::int8_t& value, const char*) { return Take(&value, sizeof value, false); }
  BodyReader& Short(std::int16_t& value, const char*) { return Take(&value, sizeof value, true); }
  BodyReader& Long(std::int32_t& value, const char*) { return Take(&value, sizeof value, true); }
  BodyReader& Unsigned(std::uint32_t& value, const char*) { return Take(&value, sizeof value, true); }
  // Reads the field's width; the structure's extra byte stays a NUL, so
  // a full-width text is still terminated.
  template <std::size_t N>
  BodyReader& Text(char (&field)[N], const char*) {
    if (code_ == ErrNone) {
      std::memset(field, 0, N);
      Take(field, N - 1, false);
    }
    return *this;
  }
  ResultCode Code() const { return code_; }

 private:
  BodyReader& Take(void* out, std::size_t size, bool ordered) {
    if (code_ != ErrNone) return *this;
    const std::size_t take = std::min(size, available_ - used_);
    std::memcpy(out, buffer_ + used_, take);
    used_ += take;
    if (take < size) {
      code_ = ErrEndOfFile;
    } else if (ordered && file_.swapFlag == 1) {
      auto* bytes = static_cast<unsigned char*>(out);
      std::reverse(bytes, bytes + size);
    }
    return *this;
  }

  RecordFile& file_;
  char buffer_[UserRecordLength];
  std::size_t available_ = 0;
  std::size_t used_ = 0;
  ResultCode code_ = ErrNone;
};

template <class Record, class Fields>
std::size_t WidthOf(Fields fields) {
  BodySize counter;
  Record record{};
  fields(counter, record);
  return counter.size;
}

ResultCode ReadUser(RecordFile& file, UserRecord& u) {
  static const std::size_t width = WidthOf<UserRecord>([](BodySize& b, UserRecord& r) { layout::UserFields(b, r); });
  BodyReader body(file, width);
  const ResultCode code = layout::UserFields(body, u).Code();
  u.flag &= 1;
  return code;
}

ResultCode ReadReportHeader(RecordFile& file, ReportHeaderRecord& h) {
  static const std::size_t width =
      WidthOf<ReportHeaderRecord>([](BodySize& b, ReportHeaderRecord& r) { layout::ReportHeaderFields(b, r); });
  BodyReader body(file, width);
  return layout::ReportHeaderFields(body, h).Code();
}

ResultCode ReadExpenseFields(RecordFile& file, ExpenseRecord& e) {
  static const std::size_t width =
      WidthOf<ExpenseRecord>([](BodySize& b, ExpenseRecord& r) { layout::ExpenseFields(b, r); });
  BodyReader body(file, width);
  return layout::ExpenseFields(body, e).Code();
}

void FreeExpense(TransferBlocks& blocks, StoredExpense* expense) {
  if (expense == nullptr) return;
  for (char*& text : expense->texts) {
    blocks.Free(text);
    text = nullptr;
  }
  expense->~StoredExpense();
  blocks.Free(expense);
}

ResultCode HandleExpense(RecordFile& file, TransferData& data) {
  if (data.expenseCount >= MaxTransferExpenses) return ErrCorrupt;  // no room: the writer never sends more
  void* memory = data.blocks.Allocate(sizeof(StoredExpense));
  if (memory == nullptr) return ErrNoMemory;
  auto* expense = new (memory) StoredExpense();

  std::int16_t index = 0;
  ResultCode code = ReadShorts(file, 1, &index);
  if (code == ErrNone) {
    if (index != data.expenseCount) {
      FreeExpense(data.blocks, expense);
      return ErrCorrupt;
    }
    code = ReadExpenseFields(file, expense->record);
  }
  // Kept even when the body was cut short: it was read before the failure.
  data.expenses[static_cast<std::size_t>(data.expenseCount)] = expense;
  ++data.expenseCount;
  return code;
}

ResultCode HandleExpenseText(RecordFile& file, TransferData& data, std::uint16_t length) {
  // Index and code with one read: a file that ends inside them fails
  // either way, and neither is used then.
  std::int16_t head[2] = {};
  ResultCode code = ReadShorts(file, 2, head);
  if (code != ErrNone) return code;
  const std::int16_t index = head[0];
  const std::int16_t textCode = head[1];
  if (length <= ExpenseTextHeaderLength) return ErrNone;  // no text bytes
  if (index < 0 || index >= data.expenseCount) return ErrCorrupt;

  const std::size_t size = length - ExpenseTextHeaderLength;
  // One byte more than the record carries, so a text without its NUL is
  // still terminated.
  auto* text = static_cast<char*>(data.blocks.Allocate(size + 1));
  if (text == nullptr) return ErrNoMemory;
  std::int32_t got = 0;
  code = ReadBytes(file.file, text, static_cast<std::int32_t>(size), &got);
  // What the file did not give, and the extra byte, are NULs.
  std::memset(text + got, 0, size + 1 - static_cast<std::size_t>(got));

  if (textCode < FirstTextCode || textCode >= FirstTextCode + static_cast<std::int16_t>(ExpenseTextCount)) {
    data.blocks.Free(text);  // read and dropped
    return code;
  }
  char*& slot = data.expenses[static_cast<std::size_t>(index)]->texts[textCode - FirstTextCode];
  data.blocks.Free(slot);
  slot = text;
  return code;
}

}  // namespace

const char* StoredExpenseText(const StoredExpense& expense, std::int16_t code) {
  if (code < FirstTextCode || code >= FirstTextCode + static_cast<std::int16_t>(ExpenseTextCount)) return nullptr;
  return expense.texts[code - FirstTextCode];
}

void ResetTransferData(TransferData& data) {
  // Whatever an earlier file left is freed, so a missed release cannot leak.
  ReleaseTransferData(data);
}

void ReleaseTransferData(TransferData& data) {
  for (StoredExpense*& expense : data.expenses) {
    if (!data.blocks.Carving()) FreeExpense(data.blocks, expense);
    expense = nullptr;
  }
  data.blocks.Release();
  data.expenseCount = 0;
}

void TransferRecordHandler::Reset() {
  ResetTransferData(data_);
  data_.blocks.Begin();
}

struct TransferBlocks::Block {
  Block* next;
};

namespace {
constexpr std::size_t BlockSize = 64 * 1024;
constexpr std::size_t Alignment = alignof(StoredExpense);  // texts need none
constexpr std::size_t BlockHeader = (sizeof(void*) + Alignment - 1) / Alignment * Alignment;
}  // namespace

void TransferBlocks::Begin() {
  Release();
  carving_ = !plat::AllocationsPlanned();
}

void* TransferBlocks::Allocate(std::size_t size) {
  if (!carving_) return plat::TryAllocate(size);
  const std::size_t rounded = (size + Alignment - 1) / Alignment * Alignment;
  if (rounded > left_) {
    // A text longer than a block gets a block of its own size.
    const std::size_t payload = std::max(rounded, BlockSize - BlockHeader);
    auto* raw = static_cast<char*>(std::malloc(BlockHeader + payload));
    if (raw == nullptr) return nullptr;
    auto* block = reinterpret_cast<Block*>(raw);
    block->next = blocks_;
    blocks_ = block;
    free_ = raw + BlockHeader;
    left_ = payload;
  }
  char* p = free_;
  free_ += rounded;
  left_ -= rounded;
  last_ = p;
  return p;
}

void TransferBlocks::Free(void* p) {
  if (p == nullptr) return;
  if (!carving_) {
    std::free(p);
    return;
  }
  if (p == last_) {  // taken back, so a dropped text leaves no hole
    left_ += static_cast<std::size_t>(free_ - last_);
    free_ = last_;
    last_ = nullptr;
  }
}

void TransferBlocks::Release() {
  while (blocks_ != nullptr) std::free(std::exchange(blocks_, blocks_->next));
  free_ = nullptr;
  left_ = 0;
  last_ = nullptr;
}

ResultCode TransferRecordHandler::Handle(RecordFile& file, std::uint16_t type, std::uint16_t length) {
  switch (type) {
    case UserRecordType:
      return ReadUser(file, data_.user);
    case ReportHeaderRecordType:
      return ReadReportHeader(file, data_.report);
    case ExpenseRecordType:
      return HandleExpense(file, data_);
    case ExpenseTextRecordType:
      return HandleExpenseText(file, data_, length);
    default:
      return SkipRecord(file, length);
  }
}

ResultCode ReadTransferFile(RecordFile& file, const std::string& hostPath, TransferData& data) {
  file.file.path = hostPath;
  file.file.mode = ModeReadBinary;
  TransferRecordHandler handler(data);
  return ReadAllRecords(file, handler);
}

}  // namespace ts

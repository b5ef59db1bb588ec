// Writing side of the transfer file: the conduit's record writers.
#include <algorithm>
#include <cstring>

#include "transfer/record_layouts.h"
#include "transfer/transfer_records.h"

namespace ts {

namespace {

// Gathers a record body field by field and writes it with one call when
// its code is asked for: the same bytes, in native order, as a write per
// field would give, and the code of that write.
class BodyWriter {
 public:
  explicit BodyWriter(RecordFile& file) : file_(file) {}

  BodyWriter& Byte(std::int8_t value, const char* = nullptr) { return Put(&value, sizeof value); }
  BodyWriter& Short(std::int16_t value, const char* = nullptr) { return Put(&value, sizeof value); }
  BodyWriter& Long(std::int32_t value, const char* = nullptr) { return Put(&value, sizeof value); }
  BodyWriter& Unsigned(std::uint32_t value, const char* = nullptr) { return Put(&value, sizeof value); }
  // The field's width without the structure's extra NUL byte.
  template <std::size_t N>
  BodyWriter& Text(const char (&field)[N], const char* = nullptr) {
    return Put(field, N - 1);
  }
  BodyWriter& Chars(std::string_view text) { return Put(text.data(), text.size()); }
  ResultCode Code() {
    if (!written_) {
      Flush();
      written_ = true;
    }
    return code_;
  }

 private:
  // Gathered in a buffer of the size of the largest fixed body; a longer
  // body (a long text) goes out in pieces of that size, in order.
  BodyWriter& Put(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
      if (used_ == sizeof buffer_) Flush();
      const std::size_t take = std::min(size, sizeof buffer_ - used_);
      std::memcpy(buffer_ + used_, bytes, take);
      used_ += take;
      bytes += take;
      size -= take;
    }
    return *this;
  }
  void Flush() {
    if (code_ == ErrNone && used_ > 0) code_ = WriteChars(file_, static_cast<std::int32_t>(used_), buffer_);
    used_ = 0;
  }

  RecordFile& file_;
  char buffer_[UserRecordLength];
  std::size_t used_ = 0;
  bool written_ = false;
  ResultCode code_ = ErrNone;
};

constexpr std::size_t MaxTextLength = 0xFFFF - ExpenseTextHeaderLength - 1;

}  // namespace

ResultCode BeginTransferFile(RecordFile& file, const std::string& hostPath) {
  file.file.path = hostPath;
  // Written beside a file of that name and put in its place when closed
  // whole: a full disk or a crash part way leaves the older file.
  file.file.mode = ModeWriteUpdateBinary;
  const ResultCode code = OpenDataFileReplacing(file.file);
  if (code != ErrNone) return code;
  SetWriterHeaderFields(file);
  return WriteFileHeader(file);
}

ResultCode WriteUserRecord(RecordFile& file, const UserRecord& u) {
  const ResultCode code = WriteRecordHeader(file, UserRecordType, UserRecordLength);
  if (code != ErrNone) return code;
  BodyWriter body(file);
  return layout::UserFields(body, u).Code();
}

ResultCode WriteReportHeaderRecord(RecordFile& file, const ReportHeaderRecord& h) {
  const ResultCode code = WriteRecordHeader(file, ReportHeaderRecordType, ReportHeaderRecordLength);
  if (code != ErrNone) return code;
  BodyWriter body(file);
  return layout::ReportHeaderFields(body, h).Code();
}

ResultCode WriteExpenseRecord(RecordFile& file, std::int16_t index, const ExpenseRecord& e) {
  const ResultCode code = WriteRecordHeader(file, ExpenseRecordType, ExpenseRecordLength);
  if (code != ErrNone) return code;
  BodyWriter body(file);
  body.Short(index);
  return layout::ExpenseFields(body, e).Code();
}

ResultCode WriteExpenseTextRecord(RecordFile& file, std::int16_t index, std::int16_t code, std::string_view text) {
  text = text.substr(0, text.find('\0'));
  if (text.size() > MaxTextLength) text = text.substr(0, MaxTextLength);
  const auto length = static_cast<std::uint16_t>(ExpenseTextHeaderLength + text.size() + 1);
  // Most texts go into the chunk being gathered whole, in one step: the
  // marker (when the file has them), type, length, index and code, then
  // the text and its NUL.
  const std::uint16_t type = ExpenseTextRecordType;
  char head[MarkerSize + 4 * sizeof(std::uint16_t)];
  std::size_t headSize = 0;
  if (file.markerFlag == 1) {
    std::memcpy(head, RecordMarker, MarkerSize);
    headSize = MarkerSize;
  }
  for (std::string_view number : {AsBytes(type), AsBytes(length), AsBytes(index), AsBytes(code)}) {
    std::memcpy(head + headSize, number.data(), sizeof(std::uint16_t));
    headSize += sizeof(std::uint16_t);
  }
  if (GatherIfRoom(file.file, {std::string_view(head, headSize), text, std::string_view("", 1)})) return ErrNone;
  ResultCode result = WriteRecordHeader(file, ExpenseTextRecordType, length);
  if (result == ErrNone)
    result = BodyWriter(file).Short(index).Short(code).Chars(text).Chars(std::string_view("", 1)).Code();
  return result;
}

ResultCode WriteExpense(RecordFile& file, std::int16_t index, const ExpenseRecord& expense,
                        const std::array<std::string_view, ExpenseTextCount>& texts) {
  ResultCode code = WriteExpenseRecord(file, index, expense);
  for (std::size_t i = 0; i < texts.size() && code == ErrNone; ++i)
    code = WriteExpenseTextRecord(file, index, static_cast<std::int16_t>(FirstTextCode + i), texts[i]);
  return code;
}

ResultCode WriteExpense(RecordFile& file, std::int16_t index, const ExpenseRecord& expense,
                        const std::array<std::string, ExpenseTextCount>& texts) {
  std::array<std::string_view, ExpenseTextCount> views;
  for (std::size_t i = 0; i < texts.size(); ++i) views[i] = texts[i];
  return WriteExpense(file, index, expense, views);
}

ResultCode FinishTransferFile(RecordFile& file) {
  ResultCode code = ErrNone;
  if (file.markerFlag == 1 && file.file.stream != nullptr) code = WriteEndMarker(file);
  const ResultCode close = CloseDataFile(file.file);
  return code != ErrNone ? code : close;
}

}  // namespace ts

#include "transfer_fields.h"

#include <algorithm>
#include <cstring>

#include "handheld_layout.h"
#include "transfer/record_layouts.h"

namespace tallycond {
namespace {

// A field sequencer (transfer/record_layouts.h) over a record already in the
// desktop's byte order: each field is read where the next entry of the
// record's table puts it. Bytes past the valid part of the record read as
// 0, so a short record cannot leak what an earlier record left in the
// buffer.
class FieldReader {
 public:
  FieldReader(const std::uint8_t* data, std::size_t size, std::span<const SourceField> fields)
      : data_(data), size_(size), fields_(fields) {}

  FieldReader& Byte(std::int8_t& v, const char*) { return Read(v); }
  FieldReader& Short(std::int16_t& v, const char*) { return Read(v); }
  FieldReader& Unsigned(std::uint32_t& v, const char*) { return Read(v); }
  // A flag bit is bit 0 of the byte at its offset.
  FieldReader& Long(std::int32_t& v, const char*) {
    if (fields_[next_].kind != FieldKind::FlagBit) return Read(v);
    std::int8_t byte;
    Copy(Next().offset, 1, &byte);
    v = byte & 1;
    return *this;
  }
  // A text field of N bytes into a char[N + 1]; the last byte stays NUL.
  template <std::size_t M>
  FieldReader& Text(char (&out)[M], const char*) {
    Copy(Next().offset, M - 1, out);
    out[M - 1] = '\0';
    return *this;
  }

 private:
  const SourceField& Next() { return fields_[next_++]; }
  template <class T>
  FieldReader& Read(T& v) {
    Copy(Next().offset, sizeof v, &v);
    return *this;
  }
  void Copy(std::size_t offset, std::size_t width, void* out) const {
    std::memset(out, 0, width);
    if (offset < size_) std::memcpy(out, data_ + offset, std::min(width, size_ - offset));
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::span<const SourceField> fields_;
  std::size_t next_ = 0;
};

}  // namespace

ts::UserRecord UserRecordFrom(const std::uint8_t* record, std::size_t size) {
  ts::UserRecord u;
  FieldReader r(record, size, UserRecordFields());
  ts::layout::UserFields(r, u);
  return u;
}

ts::ReportHeaderRecord ReportHeaderFrom(const std::uint8_t* block, std::size_t size) {
  ts::ReportHeaderRecord h;
  FieldReader r(block, size, ReportHeaderFields());
  ts::layout::ReportHeaderFields(r, h);
  return h;
}

ts::ExpenseRecord ExpenseRecordFrom(const std::uint8_t* record, std::size_t size) {
  ts::ExpenseRecord e;
  FieldReader r(record, size, ExpenseFields());
  ts::layout::ExpenseFields(r, e);
  return e;
}

std::array<std::string_view, ts::ExpenseTextCount> ExpenseTextsFrom(const std::uint8_t* record, std::size_t size) {
  std::array<std::string_view, ts::ExpenseTextCount> texts;
  std::size_t pos = kExpenseFixedPartSize;
  for (int i = 0; i < kExpenseTextCount && pos < size; ++i) {
    const auto* start = record + pos;
    const auto* end = std::find(start, record + size, std::uint8_t{0});
    if (i >= kFirstTransferredText)
      texts[i - kFirstTransferredText] =
          std::string_view(reinterpret_cast<const char*>(start), static_cast<std::size_t>(end - start));
    pos = static_cast<std::size_t>(end - record) + 1;
  }
  return texts;
}

}  // namespace tallycond

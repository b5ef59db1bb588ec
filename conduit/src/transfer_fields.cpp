/*
 * Picks the fields out of handheld records by fixed byte offsets and fills the transfer structures
 * with them. The record must already be in the desktop's byte order, because the bytes are copied
 * as they stand. The three fixed-layout functions read through a FieldReader, which checks each
 * offset against the valid size, so they need no length checks of their own. The expense texts
 * have no fixed offsets and are found by walking from one NUL to the next.
 */
#include "transfer_fields.h"

#include <algorithm>
#include <cstring>

#include "handheld_layout.h"

namespace tallycond {
namespace {

// Reads fields of a record already in the desktop's byte order; bytes past
// the valid part of the record read as 0, so a short record cannot leak
// what an earlier record left in the buffer.
class FieldReader {
 public:
  FieldReader(const std::uint8_t* data, std::size_t size)
      : data_(data), size_(size) {}

  // Clears the whole output, then copies only what lies inside the record. With size 10, offset 8
  // and width 4, two bytes are copied and the other two stay 0; an offset at or past the end
  // copies nothing.
  void Copy(std::size_t offset, std::size_t width, void* out) const {
    std::memset(out, 0, width);
    if (offset < size_)
      std::memcpy(out, data_ + offset, std::min(width, size_ - offset));
  }
  std::int8_t Byte(std::size_t offset) const {
    std::int8_t v;
    Copy(offset, 1, &v);
    return v;
  }
  std::int16_t Short(std::size_t offset) const {
    std::int16_t v;
    Copy(offset, 2, &v);
    return v;
  }
  // Goes through a byte copy because offsets such as 6 or 50 are not multiples of 4, so reading
  // through a cast pointer could be misaligned.
  std::int32_t Long(std::size_t offset) const {
    std::int32_t v;
    Copy(offset, 4, &v);
    return v;
  }
  // A text field of N bytes into a char[N + 1]; the last byte stays NUL.
  template <std::size_t M>
  void Text(std::size_t offset, char (&out)[M]) const {
    // The width comes from the destination array: a char[32] takes 31 bytes. Changing an array's
    // size in the record structure therefore changes how many bytes are read here.
    Copy(offset, M - 1, out);
    out[M - 1] = '\0';
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace

ts::UserRecord UserRecordFrom(const std::uint8_t* record, std::size_t size) {
  const FieldReader r(record, size);
  ts::UserRecord u;
  u.field1 = r.Byte(0);
  u.field2 = r.Byte(1);
  u.field3 = r.Short(2);
  u.field4 = r.Byte(4);
  u.mileageRate = static_cast<std::uint32_t>(r.Long(6));
  // Only the lowest bit counts; the other bits of the byte are dropped.
  u.flag = r.Byte(10) & 1;
  u.field7 = r.Long(12);
  r.Text(16, u.field8);
  r.Text(39, u.field9);
  r.Text(50, u.userName);
  r.Text(81, u.company);
  r.Text(112, u.department);
  r.Text(127, u.field13);
  r.Text(142, u.address);
  r.Text(163, u.mailStop);
  r.Text(172, u.city);
  r.Text(193, u.region);
  r.Text(204, u.postalCode);
  r.Text(220, u.companyPhone);
  r.Text(235, u.directPhone);
  r.Text(250, u.employeeId);
  r.Text(266, u.field22);
  r.Text(306, u.homeCurrencyName);
  r.Text(337, u.homeCurrencyPrefix);
  u.field25 = r.Byte(342);
  u.field26 = r.Byte(343);
  u.field27 = r.Short(344);
  r.Text(346, u.field28);
  u.field29 = r.Byte(379);
  u.field30 = r.Long(380);
  u.field31 = r.Long(384);
  u.field32 = r.Short(388);
  u.field33 = r.Short(390);
  u.field34 = r.Short(392);
  u.field35 = r.Byte(394);
  r.Text(395, u.field36);
  r.Text(416, u.field37);
  return u;
}

ts::ReportHeaderRecord ReportHeaderFrom(const std::uint8_t* block,
                                        std::size_t size) {
  const FieldReader r(block, size);
  ts::ReportHeaderRecord h;
  r.Text(0, h.title);
  r.Text(32, h.location);
  r.Text(74, h.purpose);
  h.cashAdvance = static_cast<std::uint32_t>(r.Long(116));
  h.field5 = r.Long(120);
  h.field6 = r.Long(124);
  h.submitted = r.Byte(183);
  h.reimbursed = r.Byte(184);
  return h;
}

ts::ExpenseRecord ExpenseRecordFrom(const std::uint8_t* record,
                                    std::size_t size) {
  const FieldReader r(record, size);
  ts::ExpenseRecord e;
  e.second = r.Short(0);
  e.minute = r.Short(2);
  e.hour = r.Short(4);
  e.day = r.Short(6);
  e.month = r.Short(8);
  e.year = r.Short(10);
  e.dayOfWeek = r.Short(12);
  // The seven date and time shorts end at byte 14; bytes 14 to 19 are not transferred.
  e.categoryIndex = r.Short(20);
  e.field10 = r.Short(22);
  e.expenseType = r.Short(24);
  e.field12 = r.Short(26);
  e.field13 = r.Short(28);
  e.hasReceipt = r.Byte(30);
  e.selected = r.Byte(31);
  e.field16 = r.Byte(32);
  e.companyPaid = r.Byte(33);
  e.amount = r.Long(34);
  e.odometerStart = r.Long(38);
  e.odometerEnd = r.Long(42);
  e.field21 = r.Long(46);
  e.mileageRate = r.Long(50);
  e.field23 = r.Long(54);
  e.field24 = r.Long(58);
  e.field25 = r.Byte(62);
  e.exchangeRate = r.Long(64);
  e.exchangeRateDecimals = r.Byte(68);
  e.field28 = r.Byte(69);
  e.field29 = r.Byte(70);
  e.field30 = r.Byte(71);
  e.field31 = r.Byte(72);
  e.amountDecimals = r.Short(74);
  e.field33 = r.Short(76);
  return e;
}

// Walks the texts in order, since each one's start is known only from the end of the one before.
// An empty text still takes its place, so later texts keep their index. The views stay usable only
// while the record buffer is unchanged.
std::array<std::string_view, ts::ExpenseTextCount> ExpenseTextsFrom(
    const std::uint8_t* record, std::size_t size) {
  std::array<std::string_view, ts::ExpenseTextCount> texts;
  std::size_t pos = kExpenseFixedPartSize;
  for (int i = 0; i < kExpenseTextCount && pos < size; ++i) {
    const auto* start = record + pos;
    // Without a closing NUL this gives the end of the record; `pos` then becomes size + 1 and the
    // loop stops.
    const auto* end = std::find(start, record + size, std::uint8_t{0});
    // The leading texts are stepped over but not stored, and the first stored one goes to index 0.
    if (i >= kFirstTransferredText)
      texts[i - kFirstTransferredText] =
          std::string_view(reinterpret_cast<const char*>(start), static_cast<std::size_t>(end - start));
    pos = static_cast<std::size_t>(end - record) + 1;
  }
  return texts;
}

}  // namespace tallycond

// Handheld records laid out as the handheld stores them (big-endian), for
// feeding the transfer through a fake Sync Manager.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace records {

// Builds a record of fixed size by writing fields at byte offsets. The setters return the object
// so that calls can be chained, and a write past the end throws std::out_of_range through at().
class BigEndianRecord {
 public:
  explicit BigEndianRecord(std::size_t size) : bytes_(size, 0) {}
  BigEndianRecord& U8(std::size_t at, std::uint8_t v) {
    bytes_.at(at) = v;
    return *this;
  }
  BigEndianRecord& U16(std::size_t at, std::uint16_t v) {
    bytes_.at(at) = static_cast<std::uint8_t>(v >> 8);
    bytes_.at(at + 1) = static_cast<std::uint8_t>(v);
    return *this;
  }
  BigEndianRecord& U32(std::size_t at, std::uint32_t v) {
    // The highest byte goes first: 0x01020304 is shifted by 24, 16, 8 and 0 and stored as 01 02 03
    // 04.
    for (int i = 0; i < 4; ++i) bytes_.at(at + i) = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    return *this;
  }
  // Writes no terminator; the zero-filled buffer supplies it as long as the text is shorter than
  // its field.
  BigEndianRecord& Text(std::size_t at, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) bytes_.at(at + i) = text[i];
    return *this;
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// The builder is a temporary, so the vector is returned by value and copied before the builder is
// gone.
inline std::vector<std::uint8_t> Preferences(const std::string& userName, std::uint32_t mileageRate) {
  return BigEndianRecord(472)
      .U8(0, 7)
      .U16(2, 0x0102)
      .U32(6, mileageRate)
      .U8(10, 0x03)  // only bit 0 is carried
      .U32(12, 0x0A0B0C0D)
      .Text(50, userName)
      .Text(81, "Brightfold Ltd")
      .Text(306, "Dollar")
      .Text(337, "$")
      .U16(344, 0x1234)
      .U32(380, 0x01020304)
      .U16(392, 0xFFFE)
      .Text(416, "last field")
      .bytes();
}

inline std::vector<std::uint8_t> ReportHeader(const std::string& title, std::uint32_t cashAdvance,
                                              std::uint8_t submitted = 0) {
  return BigEndianRecord(200)
      .Text(0, title)
      .Text(32, "Boston")
      .Text(74, "Client visit")
      .U32(116, cashAdvance)
      .U32(120, 0x11223344)
      .U8(183, submitted)
      .U8(184, 1)
      .bytes();
}

// The defaults describe a valid lunch of 12.50; a test changes just the fields it cares about.
// Texts not listed are empty.
struct Expense {
  std::uint16_t day = 14, month = 3, year = 2026, hour = 12, minute = 30;
  std::uint16_t category = 1;
  std::uint32_t amount = 1250;  // 12.50
  std::uint16_t amountDecimals = 2;
  std::uint32_t exchangeRate = 0;
  std::uint8_t selected = 1;
  std::array<std::string, 12> texts{"t1", "t2", "Lunch", "Visa", "", "Team"};
};

inline std::vector<std::uint8_t> ExpenseRecord(const Expense& e) {
  BigEndianRecord r(78);
  r.U16(2, e.minute)
      .U16(4, e.hour)
      .U16(6, e.day)
      .U16(8, e.month)
      .U16(10, e.year)
      .U16(20, e.category)
      .U8(31, e.selected)
      .U32(34, e.amount)
      .U32(64, e.exchangeRate)
      .U16(74, e.amountDecimals);
  std::vector<std::uint8_t> bytes = r.bytes();
  // The texts follow the 78 fixed bytes, each with its own zero, so an empty text still takes one
  // byte. With the defaults that is 23 bytes for the six listed and 6 for the rest, 107 in all.
  for (const std::string& t : e.texts) {
    bytes.insert(bytes.end(), t.begin(), t.end());
    bytes.push_back(0);
  }
  return bytes;
}

}  // namespace records

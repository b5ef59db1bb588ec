// The Tallystrand handheld application's databases and the layout of their
// records, byte for byte as the handheld stores them (big-endian), stated
// once for the handheld's side (palm/) and the conduit that reads them.
//
// Every database carries the creator "Tlys": the preferences database, type
// "Tlyp", whose record 0 holds the user's settings (471 bytes); one expense
// database per report, type "Tlyd", whose application information block
// holds the report header (186 bytes) and each record one expense (a
// 78-byte fixed part, then twelve NUL-terminated texts).
//
// A text field of width n occupies n + 1 bytes: at most n characters, then
// NUL bytes to the end of its slot (the report title fills its 32 bytes).
// Fields not written are kept 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "palm/pdb.h"

namespace palm::tally {

inline constexpr std::uint32_t kCreator = FourCC("Tlys");
inline constexpr std::uint32_t kPreferencesType = FourCC("Tlyp");
inline constexpr std::uint32_t kExpenseDbType = FourCC("Tlyd");

enum class FieldKind : std::uint8_t {
  Byte,     // one byte
  Short,    // 16-bit
  Long,     // 32-bit
  Text,     // fixed-width text
  FlagBit,  // bit 0 of one byte, carried by the transfer file as a 32-bit 0 or 1
};

struct Field {
  std::uint16_t offset;  // in the handheld record
  std::uint16_t width;   // bytes; a text's characters without the NUL (FlagBit: 4)
  FieldKind kind;
};

using K = FieldKind;

// Record 0 of the preferences database.
namespace prefs {
inline constexpr std::size_t kSize = 471;
inline constexpr Field kField1{0, 1, K::Byte}, kField2{1, 1, K::Byte}, kField3{2, 2, K::Short}, kField4{4, 1, K::Byte},
    kMileageRate{6, 4, K::Long}, kFlag{10, 4, K::FlagBit}, kField7{12, 4, K::Long}, kField8{16, 22, K::Text},
    kField9{39, 10, K::Text}, kName{50, 30, K::Text}, kCompany{81, 30, K::Text}, kDepartment{112, 14, K::Text},
    kField13{127, 14, K::Text}, kAddress{142, 20, K::Text}, kMailStop{163, 8, K::Text}, kCity{172, 20, K::Text},
    kRegion{193, 10, K::Text}, kPostalCode{204, 15, K::Text}, kCompanyPhone{220, 14, K::Text},
    kDirectPhone{235, 14, K::Text}, kEmployeeId{250, 15, K::Text}, kField22{266, 39, K::Text},
    kHomeCurrencyName{306, 30, K::Text}, kHomeCurrencyPrefix{337, 4, K::Text}, kField25{342, 1, K::Byte},
    kField26{343, 1, K::Byte}, kField27{344, 2, K::Short}, kField28{346, 32, K::Text}, kField29{379, 1, K::Byte},
    kField30{380, 4, K::Long}, kField31{384, 4, K::Long}, kField32{388, 2, K::Short}, kField33{390, 2, K::Short},
    kField34{392, 2, K::Short}, kField35{394, 1, K::Byte}, kField36{395, 20, K::Text}, kField37{416, 54, K::Text};
// In the order of the transfer file's user record.
inline constexpr std::array<Field, 37> kFields{
    kField1,  kField2,     kField3,       kField4,      kMileageRate, kFlag,    kField7,           kField8,
    kField9,  kName,       kCompany,      kDepartment,  kField13,     kAddress, kMailStop,         kCity,
    kRegion,  kPostalCode, kCompanyPhone, kDirectPhone, kEmployeeId,  kField22, kHomeCurrencyName, kHomeCurrencyPrefix,
    kField25, kField26,    kField27,      kField28,     kField29,     kField30, kField31,          kField32,
    kField33, kField34,    kField35,      kField36,     kField37};
static_assert(kField37.offset + kField37.width + 1 == kSize);
}  // namespace prefs

// The application information block of an expense database.
namespace header {
inline constexpr std::size_t kSize = 186;
inline constexpr Field kTitle{0, 32, K::Text}, kLocation{32, 41, K::Text}, kPurpose{74, 41, K::Text},
    kCashAdvance{116, 4, K::Long}, kField5{120, 4, K::Long}, kField6{124, 4, K::Long}, kSubmitted{183, 1, K::Byte},
    kReimbursed{184, 1, K::Byte};
// In the order of the transfer file's report header record.
inline constexpr std::array<Field, 8> kFields{kTitle,  kLocation, kPurpose,   kCashAdvance,
                                              kField5, kField6,   kSubmitted, kReimbursed};
}  // namespace header

// One expense record: its fixed part, then its texts.
namespace expense {
inline constexpr std::size_t kFixedSize = 78;
inline constexpr std::size_t kTextCount = 12;
inline constexpr Field kSecond{0, 2, K::Short}, kMinute{2, 2, K::Short}, kHour{4, 2, K::Short}, kDay{6, 2, K::Short},
    kMonth{8, 2, K::Short}, kYear{10, 2, K::Short}, kDayOfWeek{12, 2, K::Short}, kCategory{20, 2, K::Short},
    kField10{22, 2, K::Short}, kExpenseType{24, 2, K::Short}, kField12{26, 2, K::Short}, kField13{28, 2, K::Short},
    kReceipt{30, 1, K::Byte}, kSelected{31, 1, K::Byte}, kField16{32, 1, K::Byte}, kCompanyPaid{33, 1, K::Byte},
    kAmount{34, 4, K::Long}, kOdometerStart{38, 4, K::Long}, kOdometerEnd{42, 4, K::Long}, kField21{46, 4, K::Long},
    kMileageRate{50, 4, K::Long}, kField23{54, 4, K::Long}, kField24{58, 4, K::Long}, kField25{62, 1, K::Byte},
    kExchangeRate{64, 4, K::Long}, kExchangeDecimals{68, 1, K::Byte}, kField28{69, 1, K::Byte},
    kField29{70, 1, K::Byte}, kField30{71, 1, K::Byte}, kField31{72, 1, K::Byte}, kAmountDecimals{74, 2, K::Short},
    kField33{76, 2, K::Short};
// Fields 2 to 33 of the transfer file's expense record, in its order (field
// 1, the expense index, is not in the handheld record).
inline constexpr std::array<Field, 32> kFields{
    kSecond,       kMinute,           kHour,        kDay,     kMonth,       kYear,     kDayOfWeek,      kCategory,
    kField10,      kExpenseType,      kField12,     kField13, kReceipt,     kSelected, kField16,        kCompanyPaid,
    kAmount,       kOdometerStart,    kOdometerEnd, kField21, kMileageRate, kField23,  kField24,        kField25,
    kExchangeRate, kExchangeDecimals, kField28,     kField29, kField30,     kField31,  kAmountDecimals, kField33};
static_assert(kField33.offset + kField33.width == kFixedSize);
// The texts, in order: two the handheld keeps for itself, then those the
// transfer file carries.
enum TextIndex {
  kText1,
  kText2,
  kCategoryText,
  kPaymentType,
  kFolder,
  kDescription,
  kDetailName,
  kDetailLocation,
  kDetailDescription,
  kExtra,
  kCurrencyName,
  kCurrencyPrefix
};
inline constexpr int kFirstTransferredText = kCategoryText;
}  // namespace expense

}  // namespace palm::tally

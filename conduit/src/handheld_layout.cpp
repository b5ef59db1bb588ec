/*
 * Describes the handheld's records as tables of offset, width and kind, and uses them to add up
 * sizes and swap byte order in place. The conversion has to run exactly once on a freshly read
 * record, before its numbers are used: a second pass would turn them back to big-endian.
 */
#include "handheld_layout.h"

#include <algorithm>
#include <array>

namespace tallycond {
namespace {

using K = FieldKind;

// Each text on the handheld is followed by one byte that is not carried.
constexpr std::array<SourceField, 37> kUserRecord{{
    {0, 1, K::Byte},      {1, 1, K::Byte},      {2, 2, K::Short},
    {4, 1, K::Byte},      {6, 4, K::Long},      {10, 4, K::FlagBit},
    {12, 4, K::Long},     {16, 22, K::Text},    {39, 10, K::Text},
    {50, 30, K::Text},    {81, 30, K::Text},    {112, 14, K::Text},
    {127, 14, K::Text},   {142, 20, K::Text},   {163, 8, K::Text},
    {172, 20, K::Text},   {193, 10, K::Text},   {204, 15, K::Text},
    {220, 14, K::Text},   {235, 14, K::Text},   {250, 15, K::Text},
    {266, 39, K::Text},   {306, 30, K::Text},   {337, 4, K::Text},
    {342, 1, K::Byte},    {343, 1, K::Byte},    {344, 2, K::Short},
    {346, 32, K::Text},   {379, 1, K::Byte},    {380, 4, K::Long},
    {384, 4, K::Long},    {388, 2, K::Short},   {390, 2, K::Short},
    {392, 2, K::Short},   {394, 1, K::Byte},    {395, 20, K::Text},
    {416, 54, K::Text},
}};

// The first text runs straight into the second at 32; each 41-byte text is followed by one skipped
// byte. Bytes 128 to 182 are not carried.
constexpr std::array<SourceField, 8> kReportHeader{{
    {0, 32, K::Text},
    {32, 41, K::Text},
    {74, 41, K::Text},
    {116, 4, K::Long},
    {120, 4, K::Long},
    {124, 4, K::Long},
    {183, 1, K::Byte},
    {184, 1, K::Byte},
}};

// Bytes 14 to 19, 63 and 73 are not carried.
constexpr std::array<SourceField, 32> kExpense{{
    {0, 2, K::Short},  {2, 2, K::Short},  {4, 2, K::Short},  {6, 2, K::Short},
    {8, 2, K::Short},  {10, 2, K::Short}, {12, 2, K::Short}, {20, 2, K::Short},
    {22, 2, K::Short}, {24, 2, K::Short}, {26, 2, K::Short}, {28, 2, K::Short},
    {30, 1, K::Byte},  {31, 1, K::Byte},  {32, 1, K::Byte},  {33, 1, K::Byte},
    {34, 4, K::Long},  {38, 4, K::Long},  {42, 4, K::Long},  {46, 4, K::Long},
    {50, 4, K::Long},  {54, 4, K::Long},  {58, 4, K::Long},  {62, 1, K::Byte},
    {64, 4, K::Long},  {68, 1, K::Byte},  {69, 1, K::Byte},  {70, 1, K::Byte},
    {71, 1, K::Byte},  {72, 1, K::Byte},  {74, 2, K::Short}, {76, 2, K::Short},
}};

// The texts start where this table ends, 76 + 2 = 78, so a changed last field must still meet that
// size.
static_assert(kExpense.back().offset + kExpense.back().width ==
              kExpenseFixedPartSize);

}  // namespace

std::span<const SourceField> UserRecordFields() { return kUserRecord; }
std::span<const SourceField> ReportHeaderFields() { return kReportHeader; }
std::span<const SourceField> ExpenseFields() { return kExpense; }

// Sums widths, not offsets, so skipped bytes do not count: the report header gives 32 + 41 + 41 +
// 12 + 2 = 128.
std::size_t BodySize(std::span<const SourceField> fields) {
  std::size_t total = 0;
  for (const SourceField& f : fields) total += f.width;
  return total;
}

void ConvertToLittleEndian(std::uint8_t* record, std::size_t size,
                           std::span<const SourceField> fields) {
  for (const SourceField& f : fields) {
    // A FlagBit has width 4 but occupies one handheld byte; reversing it at offset 10 would damage
    // the Long at 12.
    if (f.kind != K::Short && f.kind != K::Long) continue;
    // A short record keeps its cut-off fields untouched: with 36 bytes, a Long at 34 would end at
    // 38 and is skipped.
    if (f.offset + std::size_t{f.width} > size) continue;
    std::reverse(record + f.offset, record + f.offset + f.width);
  }
}

}  // namespace tallycond

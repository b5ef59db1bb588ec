/*
 * Adds up field widths and swaps byte order, both driven by the field tables rather than by fixed
 * offsets.
 */
#include "handheld_layout.h"

#include <algorithm>
#include <array>

namespace tallycond {

using K = FieldKind;

std::size_t BodySize(std::span<const SourceField> fields) {
  std::size_t total = 0;
  for (const SourceField& f : fields) total += f.width;
  return total;
}

void ConvertToLittleEndian(std::uint8_t* record, std::size_t size, std::span<const SourceField> fields) {
  for (const SourceField& f : fields) {
    if (f.kind != K::Short && f.kind != K::Long) continue;
    // A field at offset 10 with width 4 needs a size of at least 14.
    if (f.offset + std::size_t{f.width} > size) continue;
    std::reverse(record + f.offset, record + f.offset + f.width);
  }
}

}  // namespace tallycond

#include "compound_file.h"

#include <array>

namespace excel {

namespace {

// The container's framing, all little-endian:
//   header (512 bytes): signature, sector size as a power of two at 0x1E,
//   the small sectors' at 0x20, the number of allocation-table sectors at
//   0x2C, the directory's first sector at 0x30, the small-stream cutoff at
//   0x38, the small sectors' allocation table's first sector at 0x3C, the
//   first extra
//   allocation-table index sector at 0x44 and their number at 0x48, then
//   the first 109 allocation-table sector numbers at 0x4C;
//   sector n at byte (n + 1) * sector size;
//   the allocation table: for each sector, the next sector of its chain;
//   the directory: 128-byte entries, a name of UTF-16 units (its length in
//   bytes, the ending zero included, at 0x40), the type at 0x42 (2 for a
//   stream, 5 for the root), the first sector at 0x74 and the size at 0x78;
//   a stream below the cutoff lies in small sectors, chained in their own
//   table, inside the root entry's stream.
constexpr std::array<std::uint8_t, 8> kSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::size_t kHeaderIndexEntries = 109;
constexpr std::size_t kDirectoryEntry = 128;

std::uint32_t U32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

class Container {
 public:
  explicit Container(const std::vector<std::uint8_t>& file) : file_(file) {}

  bool Read(std::string* why) {
    if (file_.size() < 512 || !std::equal(kSignature.begin(), kSignature.end(), file_.begin()))
      return Fail(why, "not a compound file");
    const unsigned shift = file_[0x1E] | (file_[0x1F] << 8), miniShift = file_[0x20] | (file_[0x21] << 8);
    if ((shift != 9 && shift != 12) || miniShift >= shift) return Fail(why, "unknown sector size");
    sectorSize = std::size_t{1} << shift;
    miniSectorSize = std::size_t{1} << miniShift;
    cutoff = U32(file_, 0x38);
    std::vector<std::uint32_t> tableSectors;
    const std::uint32_t count = U32(file_, 0x2C);
    for (std::size_t i = 0; i < kHeaderIndexEntries && tableSectors.size() < count; ++i)
      tableSectors.push_back(U32(file_, 0x4C + 4 * i));
    std::uint32_t index = U32(file_, 0x44);
    for (std::uint32_t n = U32(file_, 0x48); n > 0 && tableSectors.size() < count; --n) {
      if (!InFile(index)) return Fail(why, "broken allocation table");
      const std::size_t at = Offset(index);
      for (std::size_t i = 0; i + 1 < sectorSize / 4 && tableSectors.size() < count; ++i)
        tableSectors.push_back(U32(file_, at + 4 * i));
      index = U32(file_, at + sectorSize - 4);
    }
    if (tableSectors.size() < count) return Fail(why, "broken allocation table");
    for (std::uint32_t sector : tableSectors) {
      if (!InFile(sector)) return Fail(why, "broken allocation table");
      Append(next, Offset(sector));
    }
    directoryStart = U32(file_, 0x30);
    return true;
  }

  // The file offsets of the sectors of the chain from `first` in `table`,
  // each sector once, enough of them for `bytes` (all for kWholeChain).
  bool Chain(const std::vector<std::uint32_t>& table, std::uint32_t first, std::size_t bytes, std::size_t unit,
             const std::vector<std::size_t>* within, std::vector<std::size_t>& offsets, std::string* why) const {
    std::vector<bool> seen(table.size());
    for (std::uint32_t sector = first; sector != kEndOfChain; sector = table[sector]) {
      if (sector >= table.size() || seen[sector]) return Fail(why, "broken sector chain");
      seen[sector] = true;
      if (within) {  // a small sector, placed in the small-stream area's own sectors
        const std::size_t at = std::size_t{sector} * unit;
        if (at / sectorSize >= within->size()) return Fail(why, "broken sector chain");
        offsets.push_back((*within)[at / sectorSize] + at % sectorSize);
      } else {
        if (!InFile(sector)) return Fail(why, "broken sector chain");
        offsets.push_back(Offset(sector));
      }
      if (bytes != kWholeChain && offsets.size() * unit >= bytes) break;
    }
    if (bytes != kWholeChain && offsets.size() * unit < bytes) return Fail(why, "broken sector chain");
    return true;
  }

  bool Chain(std::uint32_t first, std::size_t bytes, std::vector<std::size_t>& offsets, std::string* why) const {
    return Chain(next, first, bytes, sectorSize, nullptr, offsets, why);
  }

  // The small streams' allocation table and the sectors of their area (the
  // root entry's stream, whose first sector and size are at `root`).
  bool ReadSmallStreams(std::size_t root, std::string* why) {
    std::vector<std::size_t> tableSectors;
    if (!Chain(U32(file_, 0x3C), kWholeChain, tableSectors, why)) return false;
    for (std::size_t at : tableSectors) Append(miniNext, at);
    return Chain(U32(file_, root + 0x74), U32(file_, root + 0x78), miniArea, why);
  }

  static constexpr std::size_t kWholeChain = ~std::size_t{0};
  std::size_t sectorSize = 512, miniSectorSize = 64;
  std::uint32_t cutoff = 4096;
  std::uint32_t directoryStart = kEndOfChain;
  std::vector<std::uint32_t> next, miniNext;
  std::vector<std::size_t> miniArea;

 private:
  static bool Fail(std::string* why, const char* reason) {
    if (why) *why = reason;
    return false;
  }
  void Append(std::vector<std::uint32_t>& table, std::size_t at) const {
    for (std::size_t i = 0; i < sectorSize / 4; ++i) table.push_back(U32(file_, at + 4 * i));
  }
  std::size_t Offset(std::uint32_t sector) const { return (std::size_t{sector} + 1) * sectorSize; }
  bool InFile(std::uint32_t sector) const { return Offset(sector) + sectorSize <= file_.size(); }
  const std::vector<std::uint8_t>& file_;
};

bool NameIs(const std::vector<std::uint8_t>& file, std::size_t entry, std::string_view name) {
  const std::size_t length = file[entry + 0x40] | (file[entry + 0x41] << 8);
  if (length != 2 * (name.size() + 1)) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (file[entry + 2 * i] != static_cast<std::uint8_t>(name[i]) || file[entry + 2 * i + 1] != 0) return false;
  return true;
}

}  // namespace

void CompoundStream::SetU16(std::size_t at, std::uint16_t value) {
  SetByte(at, static_cast<std::uint8_t>(value & 0xFF));
  SetByte(at + 1, static_cast<std::uint8_t>(value >> 8));
}

std::size_t CompoundStream::FileOffset(std::size_t at) const {
  return sectorStarts_[at / sectorSize_] + at % sectorSize_;
}

std::optional<CompoundStream> FindStream(std::vector<std::uint8_t>& file, std::string_view name, std::string* why) {
  Container container(file);
  if (!container.Read(why)) return std::nullopt;
  std::vector<std::size_t> directory;
  if (!container.Chain(container.directoryStart, Container::kWholeChain, directory, why)) return std::nullopt;
  std::optional<std::size_t> root, found;
  for (std::size_t sector : directory)
    for (std::size_t entry = sector; entry + kDirectoryEntry <= sector + container.sectorSize;
         entry += kDirectoryEntry) {
      if (file[entry + 0x42] == 5 && !root) root = entry;
      if (file[entry + 0x42] == 2 && !found && NameIs(file, entry, name)) found = entry;
    }
  if (!found) {
    if (why) *why = "no stream named " + std::string(name);
    return std::nullopt;
  }
  CompoundStream stream;
  stream.file_ = &file;
  stream.size_ = U32(file, *found + 0x78);
  const std::uint32_t first = U32(file, *found + 0x74);
  if (stream.size_ >= container.cutoff) {
    stream.sectorSize_ = container.sectorSize;
    if (!container.Chain(first, stream.size_, stream.sectorStarts_, why)) return std::nullopt;
    return stream;
  }
  // A small stream lives in the small sectors of the root entry's stream.
  if (!root) {
    if (why) *why = "no root entry";
    return std::nullopt;
  }
  if (!container.ReadSmallStreams(*root, why)) return std::nullopt;
  stream.sectorSize_ = container.miniSectorSize;
  if (!container.Chain(container.miniNext, first, stream.size_, container.miniSectorSize, &container.miniArea,
                       stream.sectorStarts_, why))
    return std::nullopt;
  return stream;
}

}  // namespace excel

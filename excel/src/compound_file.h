// The compound file container of the application's 97-2003 files: where
// the bytes of one of its streams lie in the file, so that they can be read
// and changed in place. Changing bytes in place keeps every other stream,
// and the container itself, exactly as the office wrote them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace excel {

// A stream of a compound file held in memory, as a view on the file's bytes.
class CompoundStream {
 public:
  std::size_t size() const { return size_; }
  std::uint8_t Byte(std::size_t at) const { return (*file_)[FileOffset(at)]; }
  void SetByte(std::size_t at, std::uint8_t value) { (*file_)[FileOffset(at)] = value; }
  std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(Byte(at) | (Byte(at + 1) << 8)); }
  void SetU16(std::size_t at, std::uint16_t value);

 private:
  friend std::optional<CompoundStream> FindStream(std::vector<std::uint8_t>&, std::string_view, std::string*);
  std::size_t FileOffset(std::size_t at) const;
  std::vector<std::uint8_t>* file_ = nullptr;
  std::vector<std::size_t> sectorStarts_;  // file offset of each of the stream's sectors, in order
  // (its small sectors for a stream below the container's cutoff)
  std::size_t sectorSize_ = 512;
  std::size_t size_ = 0;
};

// The stream `name` (such as "Workbook") of the compound file `file`, or
// nothing with the reason in `why` (not a compound file, a broken sector
// chain, no such stream).
std::optional<CompoundStream> FindStream(std::vector<std::uint8_t>& file, std::string_view name, std::string* why);

}  // namespace excel

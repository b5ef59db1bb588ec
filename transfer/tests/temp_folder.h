// A private temporary folder per test, removed afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace ts::test {

// Gives tests a temporary folder of their own, whole-file reads and writes, and a builder that
// assembles expected file images without using the engine's writer. A TempFolder must outlive the
// use of its paths, since its destructor deletes the folder with everything in it. Bytes appends
// to one string through chained calls, and the byte order chosen at construction affects its
// numbers but not its texts.
class TempFolder {
 public:
  TempFolder() {
    std::random_device rd;
    path_ =
        std::filesystem::temp_directory_path() / ("ts-transfer-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    // Taking the error code form keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would delete the folder while the other object still uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Joins the name to the folder and creates nothing; an empty name gives the folder itself.
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadWholeFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string, not as an error.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds record file images byte by byte, in either byte order.
class Bytes {
 public:
  explicit Bytes(bool bigEndian = false) : big_(bigEndian) {}

  // A 128-byte header with the given texts in its fields.
  Bytes& Header(const std::string& signature, const std::string& byteOrder, const std::string& markerFlag) {
    // The widths add up to the header size: 10 + 5 * 4 + 98 = 128.
    Field(signature, 10);
    Field("1", 4);
    Field("0", 4);
    Field(byteOrder, 4);
    Field("1", 4);
    Field(markerFlag, 4);
    Field("Future Use Guys", 98);
    return *this;
  }
  Bytes& Field(const std::string& text, std::size_t width) {
    // Longer text is cut and shorter text is padded with NULs; text of exactly the full width gets
    // no NUL.
    std::string f = text.substr(0, width);
    f.resize(width, '\0');
    bytes_ += f;
    return *this;
  }
  Bytes& Raw(const std::string& raw) {
    bytes_ += raw;
    return *this;
  }
  Bytes& Marker() { return Raw("TERM"); }
  Bytes& Short(std::uint16_t v) { return Number(v, 2); }
  Bytes& Long(std::uint32_t v) { return Number(v, 4); }
  // [marker] type length
  Bytes& Record(std::uint16_t type, std::uint16_t length, bool marker = true) {
    // The length is written as given, so the caller must append a body of that many bytes.
    if (marker) Marker();
    return Short(type).Short(length);
  }
  const std::string& Str() const { return bytes_; }

 private:
  Bytes& Number(std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i) {
      // For 0x0103, little-endian order appends 03 01 and big-endian order appends 01 03.
      const int shift = big_ ? 8 * (size - 1 - i) : 8 * i;
      bytes_ += static_cast<char>((v >> shift) & 0xFF);
    }
    return *this;
  }
  bool big_;
  std::string bytes_;
};

}  // namespace ts::test

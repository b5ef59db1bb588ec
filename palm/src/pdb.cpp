/*
 * Converts Palm database files between their big-endian bytes and PdbDatabase. Reading goes
 * through ParseLayout, which checks the header and block offsets before filling the result, either
 * from a whole image or from just the header and record entries. Both file readers first compare
 * the file's size with what its record count allows, so an oversized file is refused before its
 * contents are loaded. Writing goes the other way: SerializePdb builds the complete image in
 * memory, and only then is the file replaced. Failures return false with a message in error.
 */
#include "palm/pdb.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "big_endian.h"
#include "palm/atomic_file.h"
#include "platform/host_file.h"

namespace palm {

namespace {

// Header field offsets.
constexpr std::size_t kAttributes = 32, kVersion = 34, kCreation = 36, kModification = 40, kBackup = 44,
                      kModNumber = 48, kAppInfo = kHeaderAppInfoOffset, kSortInfo = 56, kType = 60, kCreator = 64,
                      kSeed = 68, kNextList = 72, kCount = kHeaderRecordCountOffset;
// Gap written between the last record entry and the first block. ParseLayout does not insist on
// it: a block may start right where the entries end.
constexpr std::size_t kPadding = 2;

std::string Num(std::uint64_t v) { return std::to_string(v); }

}  // namespace

// The most significant byte comes first, so 0x44415441 gives "DATA". Bytes are taken as they are,
// printable or not.
std::string FourCCText(std::uint32_t code) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) s[i] = char(code >> (24 - 8 * i));
  return s;
}

// The attribute byte follows the 4-byte block offset inside each entry. The results rise, so front
// and back bound the range that SmResetSyncFlags patches.
std::vector<std::size_t> RecordAttributeOffsets(std::uint16_t recordCount) {
  std::vector<std::size_t> out;
  out.reserve(recordCount);
  for (std::size_t i = 0; i < recordCount; ++i) out.push_back(kHeaderSize + i * kEntrySize + 4);
  return out;
}

// Palm time counts seconds from 1904, so Unix time 0 becomes 2082844800. The cast keeps the low 32
// bits, so the result wraps to 0 at Unix time 2212122496, in 2040.
std::uint32_t PalmTimeFromUnix(std::int64_t unixSeconds) {
  constexpr std::int64_t k1904To1970 = 2082844800;
  return std::uint32_t(unixSeconds + k1904To1970);
}

namespace {

// Checks the layout of a file of `size` bytes whose first bytes are `image`
// (the header and record entries at least, when `withData` is false) and
// fills `out`; with `withData` the blocks' bytes too.
bool ParseLayout(std::span<const std::uint8_t> image, std::size_t size, bool withData, PdbDatabase& out,
                 std::string& error) {
  // size is the length of the file and image may be only its start, so both must cover whatever is
  // read: offsets are judged against size, but bytes come from image.
  if (size < kHeaderSize || image.size() < kHeaderSize) {
    error = "the file is " + Num(size) + " bytes long, shorter than the " + Num(kHeaderSize) + "-byte header";
    return false;
  }
  const std::uint8_t* p = image.data();
  // The search stops at the end of the name field, so a name without a terminator cannot run on
  // into the attributes.
  const void* nul = std::memchr(p, 0, kNameSize);
  if (!nul) {
    error = "the database name is not NUL-terminated within 32 bytes";
    return false;
  }
  if (Get32(p + kNextList) != 0) {
    error = "the file has a chained record list, which is not supported";
    return false;
  }
  const std::uint16_t count = Get16(p + kCount);
  const std::size_t dataStart = kHeaderSize + std::size_t(count) * kEntrySize;
  if (dataStart > size || dataStart > image.size()) {
    error = "the file is " + Num(size) + " bytes long, too short for its " + Num(count) + " record entries";
    return false;
  }

  if (nul == p) {
    error = "the header names no database (its name is empty)";
    return false;
  }
  // Filled locally and moved to out at the very end, so a refused file leaves the caller's object
  // as it was.
  PdbDatabase db;
  db.name.assign(reinterpret_cast<const char*>(p), static_cast<const std::uint8_t*>(nul) - p);
  db.attributes = Get16(p + kAttributes);
  db.version = Get16(p + kVersion);
  db.creationTime = Get32(p + kCreation);
  db.modificationTime = Get32(p + kModification);
  db.backupTime = Get32(p + kBackup);
  db.modificationNumber = Get32(p + kModNumber);
  db.type = Get32(p + kType);
  db.creator = Get32(p + kCreator);
  db.uniqueIdSeed = Get32(p + kSeed);

  // Every block in file order: its offset and what it is (named only for
  // a message: a record's name is made when one is needed).
  struct Block {
    std::size_t offset;
    const char* kind;  // an information block, or nullptr for a record
    std::size_t record = 0;
    std::string What() const { return kind != nullptr ? kind : "record " + Num(record); }
  };
  std::vector<Block> blocks;
  blocks.reserve(std::size_t(count) + 2);
  // A zero offset means the block is absent. The push order, application information, sort
  // information, then records, is also the order the blocks must have in the file, which the loop
  // below enforces.
  if (std::uint32_t o = Get32(p + kAppInfo)) blocks.push_back({o, "the application information block"});
  if (std::uint32_t o = Get32(p + kSortInfo)) blocks.push_back({o, "the sort information block"});
  // 0, 1 or 2, depending on which information blocks exist; record i is block firstRecordBlock +
  // i.
  const std::size_t firstRecordBlock = blocks.size();
  for (std::size_t i = 0; i < count; ++i) blocks.push_back({Get32(p + kHeaderSize + i * kEntrySize), nullptr, i});

  // Offsets may repeat but not fall. Two equal offsets make the first block empty, and an offset
  // equal to size makes an empty block at the end of the file.
  std::size_t previous = dataStart;
  for (const Block& b : blocks) {
    if (b.offset < dataStart) {
      error = b.What() + " starts at offset " + Num(b.offset) +
              ", inside the header and record entries (which end at " + Num(dataStart) + ")";
      return false;
    }
    if (b.offset > size) {
      error = b.What() + " starts at offset " + Num(b.offset) + ", beyond the end of the " + Num(size) + "-byte file";
      return false;
    }
    if (b.offset < previous) {
      error = b.What() + " starts at offset " + Num(b.offset) + ", before the block in front of it (at " +
              Num(previous) + ")";
      return false;
    }
    previous = b.offset;
  }

  // The format stores no lengths: a block runs to the start of the next one, the last to the end
  // of the file. Offsets 100 and 130 in a 150-byte file give blocks of 30 and 20 bytes. The checks
  // above keep end from falling before the start. Call it only when image holds the whole file, as
  // withData implies.
  auto blockBytes = [&](std::size_t i) {
    const std::size_t end = i + 1 < blocks.size() ? blocks[i + 1].offset : size;
    return std::vector<std::uint8_t>(p + blocks[i].offset, p + end);
  };
  std::size_t next = 0;
  if (Get32(p + kAppInfo) && withData) db.appInfo = blockBytes(next);
  // Advances even when data is not wanted, so next is the sort block's index: 1 behind an
  // application block, otherwise 0.
  if (Get32(p + kAppInfo)) ++next;
  if (Get32(p + kSortInfo) && withData) db.sortInfo = blockBytes(next);
  db.records.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* e = p + kHeaderSize + i * kEntrySize;
    db.records[i].attributes = e[4];
    db.records[i].uniqueId = Get24(e + 5);
    if (withData) db.records[i].data = blockBytes(firstRecordBlock + i);
  }
  out = std::move(db);
  return true;
}

}  // namespace

bool ParsePdb(std::span<const std::uint8_t> image, PdbDatabase& out, std::string& error) {
  return ParseLayout(image, image.size(), true, out, error);
}

// Limits are checked before any byte is laid out, and image is assigned only on success.
bool SerializePdb(const PdbDatabase& db, std::vector<std::uint8_t>& image, std::string& error) {
  if (db.name.size() >= kNameSize || db.name.find('\0') != std::string::npos) {
    error = "the database name \"" + db.name + "\" is longer than 31 characters or holds a NUL";
    return false;
  }
  if (db.records.size() > std::numeric_limits<std::uint16_t>::max()) {
    error = "a database holds at most 65535 records";
    return false;
  }
  // Summed in 64 bits so that the sum can be compared with the 32-bit limit; passing that test is
  // what lets append narrow each offset to 32 bits.
  std::uint64_t total = kHeaderSize + db.records.size() * kEntrySize + kPadding;
  if (db.appInfo) total += db.appInfo->size();
  if (db.sortInfo) total += db.sortInfo->size();
  for (std::size_t i = 0; i < db.records.size(); ++i) {
    if (db.records[i].uniqueId > 0xFFFFFF) {
      error = "record " + Num(i) + " has a unique id wider than 24 bits";
      return false;
    }
    total += db.records[i].data.size();
  }
  if (total > std::numeric_limits<std::uint32_t>::max()) {
    error = "the database would be larger than 4 GiB";
    return false;
  }

  // The vector starts zeroed, and several fields rely on that: the name's terminator and tail, the
  // next-list field that ParseLayout requires to be 0, the offsets of absent information blocks,
  // and the padding.
  std::vector<std::uint8_t> img(kHeaderSize + db.records.size() * kEntrySize + kPadding);
  std::uint8_t* p = img.data();
  std::memcpy(p, db.name.data(), db.name.size());
  Put16(p + kAttributes, db.attributes);
  Put16(p + kVersion, db.version);
  Put32(p + kCreation, db.creationTime);
  Put32(p + kModification, db.modificationTime);
  Put32(p + kBackup, db.backupTime);
  Put32(p + kModNumber, db.modificationNumber);
  Put32(p + kType, db.type);
  Put32(p + kCreator, db.creator);
  Put32(p + kSeed, db.uniqueIdSeed);
  Put16(p + kCount, std::uint32_t(db.records.size()));

  // Returns where the bytes begin. An empty block still gets a nonzero offset, shared with
  // whatever follows it, so an application block that is present but empty reads back as present,
  // not as absent.
  auto append = [&img](const std::vector<std::uint8_t>& bytes) {
    const std::uint32_t offset = std::uint32_t(img.size());
    img.insert(img.end(), bytes.begin(), bytes.end());
    return offset;
  };
  // Each offset is taken before writing it: appending may move the buffer.
  if (db.appInfo) {
    const std::uint32_t offset = append(*db.appInfo);
    Put32(img.data() + kAppInfo, offset);
  }
  if (db.sortInfo) {
    const std::uint32_t offset = append(*db.sortInfo);
    Put32(img.data() + kSortInfo, offset);
  }
  for (std::size_t i = 0; i < db.records.size(); ++i) {
    const std::uint32_t offset = append(db.records[i].data);
    std::uint8_t* e = img.data() + kHeaderSize + i * kEntrySize;
    Put32(e, offset);
    e[4] = db.records[i].attributes;
    Put24(e + 5, db.records[i].uniqueId);
  }
  image = std::move(img);
  return true;
}

bool ReadWholeFile(const std::string& hostPath, std::vector<std::uint8_t>& out, std::string& error) {
  int err = 0;
  if (plat::ReadWholeHostFile(hostPath, out, &err)) return true;
  error = hostPath + ": " + std::strerror(err);
  return false;
}

namespace {

// The header and record entries of a file (all of it when shorter) and the
// file's size. The header's record count bounds the size: a larger file is
// refused here, before anything more is read.
bool ReadHeaderAndEntries(const std::string& hostPath, std::vector<std::uint8_t>& head, std::uint64_t& size,
                          std::string& error) {
  std::FILE* f = std::fopen(hostPath.c_str(), "rb");
  if (!f) {
    error = hostPath + ": " + std::strerror(errno);
    return false;
  }
  head.assign(kHeaderSize, 0);
  // Shrinks to what was really read. A file shorter than the header skips the count checks below
  // and is left for ParseLayout to refuse.
  head.resize(std::fread(head.data(), 1, kHeaderSize, f));
  const bool sized = std::fseek(f, 0, SEEK_END) == 0;
  const long end = sized ? std::ftell(f) : -1;
  size = end >= 0 ? std::uint64_t(end) : 0;
  if (head.size() == kHeaderSize) {
    const std::uint16_t count = Get16(head.data() + kCount);
    if (size > LargestPdbFile(count)) {
      std::fclose(f);
      error = hostPath + ": the file is " + Num(size) + " bytes long, larger than a database of " + Num(count) +
              " records can be (" + Num(LargestPdbFile(count)) + " bytes)";
      return false;
    }
    const std::size_t entries = std::size_t(count) * kEntrySize;
    // The size query left the position at the end of the file, so reading the entries needs a seek
    // back.
    std::fseek(f, long(kHeaderSize), SEEK_SET);
    head.resize(kHeaderSize + entries);
    // Cut to the bytes obtained; if entries are missing, ParseLayout notices that image ends
    // before dataStart.
    head.resize(kHeaderSize + std::fread(head.data() + kHeaderSize, 1, entries, f));
  }
  const bool failed = std::ferror(f) || !sized;
  // Saved before fclose, which may overwrite errno.
  const int err = errno;
  std::fclose(f);
  if (failed) {
    error = hostPath + ": " + std::strerror(err);
    return false;
  }
  return true;
}

}  // namespace

// The result carries each record's attributes and unique id but no data, and appInfo and sortInfo
// stay unset even when the file has those blocks.
bool ReadPdbHeader(const std::string& hostPath, PdbDatabase& out, std::string& error) {
  std::vector<std::uint8_t> head;
  std::uint64_t size = 0;
  if (!ReadHeaderAndEntries(hostPath, head, size, error)) return false;
  if (!ParseLayout(head, std::size_t(size), false, out, error)) {
    error = hostPath + ": " + error;
    return false;
  }
  return true;
}

// The first read serves only as the size check, and its bytes are then dropped; everything
// returned comes from the second, complete read.
bool ReadPdbFile(const std::string& hostPath, PdbDatabase& out, std::string& error) {
  std::vector<std::uint8_t> head;
  std::uint64_t size = 0;
  if (!ReadHeaderAndEntries(hostPath, head, size, error)) return false;
  std::vector<std::uint8_t> image;
  if (!ReadWholeFile(hostPath, image, error)) return false;
  if (!ParsePdb(image, out, error)) {
    error = hostPath + ": " + error;
    return false;
  }
  return true;
}

// Serializing comes first, so a database that breaks a format limit is refused before the file is
// touched.
bool WritePdbFile(const std::string& hostPath, const PdbDatabase& db, std::string& error) {
  std::vector<std::uint8_t> image;
  if (!SerializePdb(db, image, error)) return false;
  if (!ReplaceFileAtomically(hostPath, image, error)) return false;
  return true;
}

}  // namespace palm

// The expense report file as an output stream, and the field encoding every
// key line and expense field goes through.
//
// The file is written the way a text-mode stream on the original platform
// writes: every line feed becomes carriage return plus line feed, nothing
// else changes (a carriage return already in a text stays, so "\r\n" in a
// text is written "\r\r\n"). The host has no text mode, so the file is opened
// in binary mode and the line ends are made here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/host_file.h"
#include "platform/regional.h"
#include "receiver/core/text.h"

class CReportFile {
 public:
  // Starts the file's replacement: what is written goes to a temporary
  // file beside it, which takes the file's place only at Close, so an
  // earlier report of that name stays whole until the new one is. Throws
  // CFileException. Dates are written with `regional`.
  CReportFile(std::string_view path, plat::RegionalSettings regional);
  // Same, with the regional settings of the registry.
  explicit CReportFile(std::string_view path);
  ~CReportFile();  // an open file is closed, errors ignored

  CReportFile(const CReportFile&) = delete;
  CReportFile& operator=(const CReportFile&) = delete;

  // Writes `text`, each '\n' as "\r\n". Throws CFileException.
  void Write(std::string_view text);
  // Writes `text`, which holds no '\n', as it is. Throws CFileException.
  void WriteWithoutLineEnds(std::string_view text);
  // Writes `text`, which holds no '\n', in double quotes.
  void WriteQuotedWithoutLineEnds(std::string_view text);
  // One field's value and terminator, put straight into the pending chunk
  // (see WriteField; `value` holds no '\n' and no '"' already).
  void WriteValue(std::string_view value, bool quote, std::string_view terminator);
  void WriteFixed(double value, std::string_view terminator);  // "%f"
  void WriteInteger(long long value, std::string_view terminator);
  void WriteDate(std::int32_t time, std::string_view terminator);  // FormatDateField
  // Puts the new file in place of the old. Throws CFileException when that
  // fails; the old file then stays.
  void Close();
  // Drops what was written: the old file stays as it was.
  void Abort() noexcept;

  bool IsOpen() const { return m_Open; }
  const std::string& GetFilePath() const { return m_Path; }
  const plat::RegionalSettings& Regional() const { return m_Regional; }
  // The time zone as it was when the file was opened: its dates are written
  // in it.
  const plat::LocalZone& Zone() const { return m_Zone; }

 private:
  std::string m_Path;
  plat::RegionalSettings m_Regional;
  plat::LocalZone m_Zone;
  plat::FileReplacement m_File;
  bool m_Open = false;
  // Written text not yet passed to the stream: the stream gets it 64 KB or
  // more at a time, so a failing disk shows at the write that fills a
  // chunk, or at the close.
  std::unique_ptr<char[]> m_Pending;
  std::size_t m_PendingSize = 0;
  std::size_t m_PendingCapacity = 0;
  std::string m_Scratch;  // a number or date being formatted
  bool m_DateByDay;       // the short date depends on the day alone
  bool m_HasDate = false;
  long m_DateDay = 0;  // the day of m_DateText
  std::string m_DateText;
  void Put(const char* text, std::size_t size) {
    if (size == 0) return;  // an empty view may have no data at all
    if (size > m_PendingCapacity - m_PendingSize) Grow(size);
    std::memcpy(m_Pending.get() + m_PendingSize, text, size);
    m_PendingSize += size;
  }
  void Put(std::string_view text) { Put(text.data(), text.size()); }
  void Put(char c) {
    if (m_PendingSize == m_PendingCapacity) Grow(1);
    m_Pending[m_PendingSize++] = c;
  }
  void Grow(std::size_t more);
  void FlushPending();
  int FileError() const;  // the replacement's errno, EIO when it has none
  void AppendTerminator(std::string_view terminator);
  void EndField(std::string_view terminator);
};

// At most this many characters of a quoted value are written.
inline constexpr std::size_t kMaxQuotedChars = 1021;

// Writes, when `key` is given, the key and ", "; when `value` is given, the
// value (quoted or not, see below); then `terminator` when it is not empty.
// Before the value is written each line feed in it becomes ';' and each
// double quote '\'' -- in the caller's string itself. A quoted value is
// written as '"', at most its first 1021 characters, '"'. Does nothing when
// `file` is null.
void WriteField(CReportFile* file, const char* key, std::string* value, std::string_view terminator, bool quote);

// Shorthands over WriteField for the value kinds of the report file.
void WriteTextField(CReportFile* file, const char* key, Text& value,
                    std::string_view terminator);  // quoted; absent: nothing
void WriteIntField(CReportFile* file, const char* key, long long value, std::string_view terminator);
void WriteDoubleField(CReportFile* file, const char* key, double value,
                      std::string_view terminator);  // "%f", full stop
void WriteDateField(CReportFile* file, const char* key, std::int32_t value, std::string_view terminator);

// "" for a time of 0 or less; otherwise "#" short date " " time "#" of the
// local time, in the given regional formats ("#7/11/00 8:37:17 PM#").
std::string FormatDateField(std::int32_t time, const plat::RegionalSettings& regional);

#include "receiver/core/report_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/paths.h"
#include "receiver/core/file_exception.h"

namespace {

// Each write call costs more than formatting a few thousand fields: the
// stream gets 64 KB at a time (about nine writes for a report of 2,500).
constexpr std::size_t kWriteChunk = 64 * 1024;

// Readers split on line ends and quotes; neither may appear inside a value.
char FieldChar(char c) { return c == '\n' ? ';' : c == '"' ? '\'' : c; }

// "#" short date " " time of day "#"; shortDate is the short date's text
// when the caller has it already, else null.
void AppendDateField(std::string& out, const std::tm& local, const std::string* shortDate,
                     const plat::RegionalSettings& regional) {
  out += '#';
  if (shortDate != nullptr)
    out += *shortDate;
  else
    plat::AppendDatePicture(out, local, regional.shortDate, regional);
  out += ' ';
  plat::AppendDatePicture(out, local, regional.timeFormat, regional);
  out += '#';
}

}  // namespace

CReportFile::CReportFile(std::string_view path, plat::RegionalSettings regional)
    : m_Path(path),
      m_Regional(std::move(regional)),
      // The chunks below are the buffer: the seam passes them straight on.
      m_File(plat::HostPath(path), {}, 0),
      // A short date without a letter of the time of day is the same all day.
      m_DateByDay(m_Regional.shortDate.find_first_of("hHmst") == std::string::npos) {
  // A chunk and the longest quoted field past it: no growing on the way.
  Grow(kWriteChunk + kMaxQuotedChars + 64);
  // Binary: the line ends are made by Write, as a text-mode stream would.
  if (!m_File.Begin()) throw CFileException(m_Path, FileError());
  m_Open = true;
}

int CReportFile::FileError() const { return m_File.Error() != 0 ? m_File.Error() : EIO; }

void CReportFile::Grow(std::size_t more) {
  const std::size_t capacity = std::max(m_PendingSize + more, 2 * m_PendingCapacity);
  std::unique_ptr<char[]> grown(new char[capacity]);  // not cleared: only what is put is read
  if (m_PendingSize > 0) std::memcpy(grown.get(), m_Pending.get(), m_PendingSize);
  m_Pending = std::move(grown);
  m_PendingCapacity = capacity;
}

CReportFile::CReportFile(std::string_view path) : CReportFile(path, plat::LoadRegionalSettings()) {}

CReportFile::~CReportFile() { Abort(); }

void CReportFile::Write(std::string_view text) {
  if (!m_Open) throw CFileException(m_Path, EBADF);
  for (std::size_t lf; (lf = text.find('\n')) != std::string_view::npos; text.remove_prefix(lf + 1)) {
    Put(text.data(), lf);
    Put("\r\n", 2);
  }
  Put(text);
  if (m_PendingSize >= kWriteChunk) FlushPending();
}

void CReportFile::WriteWithoutLineEnds(std::string_view text) {
  if (!m_Open) throw CFileException(m_Path, EBADF);
  Put(text);
  if (m_PendingSize >= kWriteChunk) FlushPending();
}

void CReportFile::WriteQuotedWithoutLineEnds(std::string_view text) {
  if (!m_Open) throw CFileException(m_Path, EBADF);
  Put('"');
  Put(text);
  Put('"');
  if (m_PendingSize >= kWriteChunk) FlushPending();
}

void CReportFile::AppendTerminator(std::string_view terminator) {
  // The separator of nearly every field, ", ", without a loop.
  if (terminator.size() == 2 && terminator[0] != '\n' && terminator[1] != '\n' &&
      m_PendingCapacity - m_PendingSize >= 2) {
    m_Pending[m_PendingSize] = terminator[0];
    m_Pending[m_PendingSize + 1] = terminator[1];
    m_PendingSize += 2;
    return;
  }
  // The others are a character or two too: put one by one, each '\n' as CR LF.
  for (char c : terminator) {
    if (c == '\n') Put('\r');
    Put(c);
  }
}

void CReportFile::EndField(std::string_view terminator) {
  AppendTerminator(terminator);
  if (m_PendingSize >= kWriteChunk) FlushPending();
}

void CReportFile::WriteValue(std::string_view value, bool quote, std::string_view terminator) {
  if (!m_Open) throw CFileException(m_Path, EBADF);
  if (quote) {
    Put('"');
    Put(value.substr(0, kMaxQuotedChars));
    Put('"');
  } else {
    Put(value);
  }
  EndField(terminator);
}

void CReportFile::WriteFixed(double value, std::string_view terminator) {
  if (!m_Open) throw CFileException(m_Path, EBADF);
  if (value == 0 && !std::signbit(value)) {
    Put("0.000000", 8);  // the distance and readings of every item that is no trip
  } else {
    m_Scratch.clear();
    plat::AppendFixed(m_Scratch, value);  // digits, sign and point only
    Put(m_Scratch);
  }
  EndField(terminator);
}

void CReportFile::WriteInteger(long long value, std::string_view terminator) {
  if (!m_Open) throw CFileException(m_Path, EBADF);
  char digits[24];
  Put(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
  EndField(terminator);
}

void CReportFile::WriteDate(std::int32_t time, std::string_view terminator) {
  if (!m_Open) throw CFileException(m_Path, EBADF);
  m_Scratch.clear();
  if (time > 0) {
    const std::tm local = m_Zone.LocalTime(time);
    const std::string* shortDate = nullptr;
    if (m_DateByDay) {
      // The items come sorted by date: the day written last is often the
      // next one's too.
      const long day = local.tm_year * 512L + local.tm_mon * 32L + local.tm_mday;
      if (!m_HasDate || day != m_DateDay) {
        m_DateText.clear();
        plat::AppendDatePicture(m_DateText, local, m_Regional.shortDate, m_Regional);
        m_DateDay = day;
        m_HasDate = true;
      }
      shortDate = &m_DateText;
    }
    AppendDateField(m_Scratch, local, shortDate, m_Regional);
  }
  // The pictures may carry any character: the field's rule applies.
  for (char& c : m_Scratch) c = FieldChar(c);
  Put(m_Scratch);
  EndField(terminator);
}

void CReportFile::FlushPending() {
  if (m_PendingSize == 0) return;
  const bool written = m_File.Write(m_Pending.get(), m_PendingSize);
  m_PendingSize = 0;
  if (!written) throw CFileException(m_Path, FileError());
}

void CReportFile::Close() {
  if (!m_Open) return;
  try {
    FlushPending();
  } catch (...) {
    Abort();
    throw;
  }
  m_Open = false;
  if (!m_File.Commit()) {
    const int error = FileError();
    m_File.Abandon();
    throw CFileException(m_Path, error);
  }
}

void CReportFile::Abort() noexcept {
  if (!m_Open) return;
  m_PendingSize = 0;
  m_Open = false;
  m_File.Abandon();
}

namespace {

// The key and its ", ", when there is a key.
void WriteKey(CReportFile* file, const char* key) {
  if (key == nullptr) return;
  file->Write(key);
  file->Write(", ");
}

}  // namespace

void WriteField(CReportFile* file, const char* key, std::string* value, std::string_view terminator, bool quote) {
  if (file == nullptr) return;
  WriteKey(file, key);
  if (value == nullptr) {
    file->WriteValue({}, false, terminator);
    return;
  }
  for (char& c : *value) c = FieldChar(c);
  file->WriteValue(*value, quote, terminator);
}

void WriteTextField(CReportFile* file, const char* key, Text& value, std::string_view terminator) {
  WriteField(file, key, value ? &*value : nullptr, terminator, true);
}

void WriteIntField(CReportFile* file, const char* key, long long value, std::string_view terminator) {
  if (file == nullptr) return;
  WriteKey(file, key);
  file->WriteInteger(value, terminator);
}

void WriteDoubleField(CReportFile* file, const char* key, double value, std::string_view terminator) {
  if (file == nullptr) return;
  WriteKey(file, key);
  file->WriteFixed(value, terminator);
}

void WriteDateField(CReportFile* file, const char* key, std::int32_t value, std::string_view terminator) {
  if (file == nullptr) return;
  WriteKey(file, key);
  file->WriteDate(value, terminator);
}

std::string FormatDateField(std::int32_t time, const plat::RegionalSettings& regional) {
  std::string text;
  if (time > 0) AppendDateField(text, plat::LocalZone().LocalTime(time), nullptr, regional);
  return text;
}

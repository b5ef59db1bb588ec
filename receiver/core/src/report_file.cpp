#include "receiver/core/report_file.h"

#include <cerrno>
#include <charconv>
#include <string>
#include <utility>

#include "platform/files.h"
#include "receiver/core/file_exception.h"

namespace {

int LastError() { return errno != 0 ? errno : EIO; }

constexpr std::size_t kWriteChunk = 4096;

// Readers split on line ends and quotes; neither may appear inside a value.
char FieldChar(char c) { return c == '\n' ? ';' : c == '"' ? '\'' : c; }

void AppendDateField(std::string& out, std::int32_t time, const plat::RegionalSettings& regional,
                     const plat::LocalZone& zone) {
  if (time <= 0) return;
  const std::tm local = zone.LocalTime(time);
  out += '#';
  plat::AppendDatePicture(out, local, regional.shortDate, regional);
  out += ' ';
  plat::AppendDatePicture(out, local, regional.timeFormat, regional);
  out += '#';
}

}  // namespace

CReportFile::CReportFile(std::string_view path, plat::RegionalSettings regional)
    : m_Path(path), m_Regional(std::move(regional)) {
  errno = 0;
  // Binary: the line ends are made by Write, as a text-mode stream would.
  m_File = plat::OpenFile(m_Path, "wb");
  if (m_File == nullptr) throw CFileException(m_Path, LastError());
  // A chunk and the longest quoted field past it: no growing on the way.
  m_Pending.reserve(kWriteChunk + kMaxQuotedChars + 64);
}

CReportFile::CReportFile(std::string_view path)
    : CReportFile(path, plat::LoadRegionalSettings()) {}

CReportFile::~CReportFile() { Abort(); }

void CReportFile::Write(std::string_view text) {
  if (m_File == nullptr) throw CFileException(m_Path, EBADF);
  for (std::size_t lf; (lf = text.find('\n')) != std::string_view::npos; text.remove_prefix(lf + 1)) {
    m_Pending.append(text.data(), lf);
    m_Pending.append("\r\n");
  }
  m_Pending.append(text);
  if (m_Pending.size() >= kWriteChunk) FlushPending();
}

void CReportFile::WriteWithoutLineEnds(std::string_view text) {
  if (m_File == nullptr) throw CFileException(m_Path, EBADF);
  m_Pending.append(text);
  if (m_Pending.size() >= kWriteChunk) FlushPending();
}

void CReportFile::WriteQuotedWithoutLineEnds(std::string_view text) {
  if (m_File == nullptr) throw CFileException(m_Path, EBADF);
  m_Pending += '"';
  m_Pending.append(text);
  m_Pending += '"';
  if (m_Pending.size() >= kWriteChunk) FlushPending();
}

void CReportFile::AppendTerminator(std::string_view terminator) {
  for (std::size_t lf; (lf = terminator.find('\n')) != std::string_view::npos; terminator.remove_prefix(lf + 1)) {
    m_Pending.append(terminator.data(), lf);
    m_Pending.append("\r\n");
  }
  m_Pending.append(terminator);
}

void CReportFile::EndField(std::string_view terminator) {
  AppendTerminator(terminator);
  if (m_Pending.size() >= kWriteChunk) FlushPending();
}

void CReportFile::WriteValue(std::string_view value, bool quote, std::string_view terminator) {
  if (m_File == nullptr) throw CFileException(m_Path, EBADF);
  if (quote) {
    m_Pending += '"';
    m_Pending.append(value.substr(0, kMaxQuotedChars));
    m_Pending += '"';
  } else {
    m_Pending.append(value);
  }
  EndField(terminator);
}

void CReportFile::WriteFixed(double value, std::string_view terminator) {
  if (m_File == nullptr) throw CFileException(m_Path, EBADF);
  plat::AppendFixed(m_Pending, value);  // digits, sign and point only
  EndField(terminator);
}

void CReportFile::WriteInteger(long long value, std::string_view terminator) {
  if (m_File == nullptr) throw CFileException(m_Path, EBADF);
  char digits[24];
  m_Pending.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  EndField(terminator);
}

void CReportFile::WriteDate(std::int32_t time, std::string_view terminator) {
  if (m_File == nullptr) throw CFileException(m_Path, EBADF);
  const std::size_t start = m_Pending.size();
  AppendDateField(m_Pending, time, m_Regional, m_Zone);
  // The pictures may carry any character: the field's rule applies.
  for (std::size_t i = start; i < m_Pending.size(); ++i) m_Pending[i] = FieldChar(m_Pending[i]);
  EndField(terminator);
}

void CReportFile::FlushPending() {
  if (m_Pending.empty()) return;
  errno = 0;
  const bool written = std::fwrite(m_Pending.data(), 1, m_Pending.size(), m_File) == m_Pending.size();
  m_Pending.clear();
  if (!written) throw CFileException(m_Path, LastError());
}

void CReportFile::Close() {
  if (m_File == nullptr) return;
  try {
    FlushPending();
  } catch (...) {
    Abort();
    throw;
  }
  std::FILE* file = std::exchange(m_File, nullptr);
  errno = 0;
  bool flushed = std::fflush(file) == 0;
  int flushError = LastError();
  bool closed = std::fclose(file) == 0;
  if (!flushed) throw CFileException(m_Path, flushError);
  if (!closed) throw CFileException(m_Path, LastError());
}

void CReportFile::Abort() noexcept {
  if (m_File == nullptr) return;
  if (!m_Pending.empty()) std::fwrite(m_Pending.data(), 1, m_Pending.size(), m_File);
  m_Pending.clear();
  std::fclose(std::exchange(m_File, nullptr));
}

void WriteField(CReportFile* file, const char* key, std::string* value,
                std::string_view terminator, bool quote) {
  if (file == nullptr) return;
  if (key != nullptr) {
    file->Write(key);
    file->Write(", ");
  }
  if (value == nullptr) {
    file->WriteValue({}, false, terminator);
    return;
  }
  for (char& c : *value) c = FieldChar(c);
  file->WriteValue(*value, quote, terminator);
}

void WriteTextField(CReportFile* file, const char* key, Text& value,
                    std::string_view terminator) {
  WriteField(file, key, value ? &*value : nullptr, terminator, true);
}

void WriteIntField(CReportFile* file, const char* key, long long value,
                   std::string_view terminator) {
  if (file == nullptr) return;
  if (key != nullptr) {
    file->Write(key);
    file->Write(", ");
  }
  file->WriteInteger(value, terminator);
}

void WriteDoubleField(CReportFile* file, const char* key, double value,
                      std::string_view terminator) {
  if (file == nullptr) return;
  if (key != nullptr) {
    file->Write(key);
    file->Write(", ");
  }
  file->WriteFixed(value, terminator);
}

void WriteDateField(CReportFile* file, const char* key, std::int32_t value,
                    std::string_view terminator) {
  if (file == nullptr) return;
  if (key != nullptr) {
    file->Write(key);
    file->Write(", ");
  }
  file->WriteDate(value, terminator);
}

std::string FormatDateField(std::int32_t time,
                            const plat::RegionalSettings& regional) {
  std::string text;
  AppendDateField(text, time, regional, plat::LocalZone());
  return text;
}

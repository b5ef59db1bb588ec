#include "receiver/core/report_file.h"

#include <cerrno>
#include <string>
#include <utility>

#include "platform/files.h"
#include "receiver/core/file_exception.h"

namespace {

int LastError() { return errno != 0 ? errno : EIO; }

constexpr std::size_t kWriteChunk = 4096;

}  // namespace

CReportFile::CReportFile(std::string_view path, plat::RegionalSettings regional)
    : m_Path(path), m_Regional(std::move(regional)) {
  errno = 0;
  // Binary: the line ends are made by Write, as a text-mode stream would.
  m_File = plat::OpenFile(m_Path, "wb");
  if (m_File == nullptr) throw CFileException(m_Path, LastError());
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
  if (value != nullptr) {
    // Readers split on line ends and quotes; neither may appear inside.
    for (char& c : *value) {
      if (c == '\n') c = ';';
      else if (c == '"') c = '\'';
    }
    // Written as they are: no line end is left in them.
    if (quote) {
      file->WriteQuotedWithoutLineEnds(std::string_view(*value).substr(0, kMaxQuotedChars));
    } else {
      file->WriteWithoutLineEnds(*value);
    }
  }
  if (terminator.find('\n') == std::string_view::npos) file->WriteWithoutLineEnds(terminator);
  else file->Write(terminator);
}

void WriteTextField(CReportFile* file, const char* key, Text& value,
                    std::string_view terminator) {
  WriteField(file, key, value ? &*value : nullptr, terminator, true);
}

void WriteIntField(CReportFile* file, const char* key, long long value,
                   std::string_view terminator) {
  std::string text = std::to_string(value);
  WriteField(file, key, &text, terminator, false);
}

void WriteDoubleField(CReportFile* file, const char* key, double value,
                      std::string_view terminator) {
  std::string text = plat::FormatFixed(value);
  WriteField(file, key, &text, terminator, false);
}

void WriteDateField(CReportFile* file, const char* key, std::int32_t value,
                    std::string_view terminator) {
  if (file == nullptr) return;
  std::string text = FormatDateField(value, file->Regional());
  WriteField(file, key, &text, terminator, false);
}

std::string FormatDateField(std::int32_t time,
                            const plat::RegionalSettings& regional) {
  if (time <= 0) return {};
  std::tm local = plat::LocalTime(time);
  std::string text = "#";
  text.reserve(32);
  text += plat::FormatShortDate(local, regional);
  text += ' ';
  text += plat::FormatTimeOfDay(local, regional);
  text += '#';
  return text;
}

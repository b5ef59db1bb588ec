// The file layer's exception: a report file that cannot be created, written
// or closed. The receiver lets it through to the application framework, which
// shows "An error occurred while accessing <path>: <reason>."
// (plat::ReportFileException). Thrown by value.
#pragma once

#include <exception>
#include <string>
#include <string_view>

class CFileException : public std::exception {
 public:
  // `path` is the platform path of the file; `error` an errno value.
  CFileException(std::string_view path, int error);

  const std::string& Path() const { return m_Path; }
  int Error() const { return m_Error; }
  // The system's reason for the error ("No space left on device").
  const std::string& Reason() const { return m_Reason; }

  const char* what() const noexcept override;

 private:
  std::string m_Path;
  int m_Error;
  std::string m_Reason;
  std::string m_What;
};

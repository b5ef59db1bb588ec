/*
 * Builds the full message in the constructor, so that what() only returns stored text and cannot
 * throw.
 */
#include "receiver/core/file_exception.h"

#include "platform/files.h"

CFileException::CFileException(std::string_view path, int error)
    : m_Path(path), m_Error(error), m_Reason(plat::SystemErrorText(error)) {
  m_What = "An error occurred while accessing " + m_Path + ": " + m_Reason + ".";
}

const char* CFileException::what() const noexcept { return m_What.c_str(); }

/*
 * Carries an application error as the place it arose in, with an optional message, type or number,
 * and turns it into text for a stream, a string or a message box. The constructors compose the
 * what() text up front, so what() just hands out a pointer into the exception. The report
 * functions build on one another: the stream form writes the lines, the string form captures them,
 * and the unhandled form puts a heading in front.
 */
#include "receiver/core/app_exception.h"

#include <sstream>
#include <string>

#include "platform/message_box.h"

CAppException::CAppException(std::string_view location, std::int16_t type) : m_Location(location), m_Type(type) {
  m_What = m_Location;
}

CAppException::CAppException(std::string_view location, std::string_view message)
    : m_Location(location), m_Message(std::string(message)) {
  m_What = m_Location + ": " + *m_Message;
}

CAppException::CAppException(std::string_view location, std::int16_t type, std::string_view message)
    : m_Location(location), m_Message(std::string(message)), m_Type(type) {
  m_What = m_Location + ": " + *m_Message;
}

CAppException::CAppException(std::string_view location, std::int32_t number, std::string_view message)
    : m_Location(location), m_Number(number), m_Message(std::string(message)) {
  m_What = m_Location + ": " + *m_Message;
}

// "None" stands for an absent message; a message that is present but empty comes back empty.
std::string CAppException::GetMessageText() const { return m_Message ? *m_Message : std::string("None"); }

const char* CAppException::what() const noexcept { return m_What.c_str(); }

void AppExceptionReport(const CAppException& e, std::ostream& out) {
  // Numbers go in as text: a stream's locale may group digits ("12,345").
  out << "Exception in " << e.Location() << ".\n";
  out << "Exception type " << std::to_string(e.Type()) << '\n';
  if (e.Message()) out << "Message: " << *e.Message() << '\n';
  // kNoNumber marks an exception made without a number, and its line is then left out; the type
  // line is written in any case.
  if (e.Number() != CAppException::kNoNumber) out << "Number: " << std::to_string(e.Number()) << '\n';
}

std::string AppExceptionReportText(const CAppException& e) {
  std::ostringstream out;
  AppExceptionReport(e, out);
  return out.str();
}

std::string UnhandledAppExceptionText(const CAppException& e) {
  return "Unhandled application exception: \n" + AppExceptionReportText(e);
}

void ShowUnhandledAppException(const CAppException& e) {
  plat::ShowMessageBox(nullptr, UnhandledAppExceptionText(e), plat::kDefaultErrorCaption, plat::MbIcon::Warning);
}

// The receiver's own error exception.
//
// Every error condition the receiver detects itself (no scripts folder, a
// script that is missing, a category index out of range, a currency missing
// from the user's table, ...) is raised as a CAppException. It says where it
// was raised (the raising function's signature), what went wrong and, for some
// conditions, a number such as a system error code.
//
// It is thrown by value and caught by reference (`catch (const
// CAppException& e)`); the object owns copies of its texts, so nothing needs
// deleting by hand.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

class CAppException : public std::exception {
 public:
  // The Number value that means "no number goes with this condition".
  static constexpr std::int32_t kNoNumber = 999999;

  CAppException(std::string_view location, std::int16_t type);
  CAppException(std::string_view location, std::string_view message);
  CAppException(std::string_view location, std::int16_t type, std::string_view message);
  CAppException(std::string_view location, std::int32_t number, std::string_view message);

  // The message, or "None" when the exception carries none.
  std::string GetMessageText() const;

  const std::string& Location() const { return m_Location; }
  std::int32_t Number() const { return m_Number; }
  const std::optional<std::string>& Message() const { return m_Message; }
  std::int16_t Type() const { return m_Type; }

  const char* what() const noexcept override;

 private:
  std::string m_Location;
  std::int32_t m_Number = kNoNumber;
  std::optional<std::string> m_Message;
  std::int16_t m_Type = 0;
  std::string m_What;  // "Location: message", for what()
};

// Appends the description block of `e` to `out`, every line ended by '\n':
//   Exception in <location>.
//   Exception type <type>
//   Message: <message>        (only when there is a message)
//   Number: <number>          (only when the number is not 999999)
void AppExceptionReport(const CAppException& e, std::ostream& out);
std::string AppExceptionReportText(const CAppException& e);

// The application-level report for an exception that escaped the handling
// of a window message or the start-up import: "Unhandled application
// exception: " (trailing space included), a line feed, then the block above.
std::string UnhandledAppExceptionText(const CAppException& e);

// Shows UnhandledAppExceptionText in a message box without owner, with the
// default caption for error boxes, the warning icon and an OK button.
void ShowUnhandledAppException(const CAppException& e);

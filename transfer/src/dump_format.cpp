// Text form of the reader's storage (see dump_format.h).
#include "transfer/dump_format.h"

#include <cstdio>

#include "transfer/error_report.h"
#include "transfer/record_layouts.h"

namespace ts {

namespace {

// One line of the dump: a field sequencer (see transfer/record_layouts.h)
// that writes each field as name=value.
class Line {
 public:
  explicit Line(std::string start) : text_(std::move(start)) {}
  // T is the member's own type; Number widens it to long long, so an int8_t holding 65 prints as
  // 65 and not as the letter A.
  template <class T>
  Line& Byte(T value, const char* name) {
    return Number(name, value);
  }
  template <class T>
  Line& Short(T value, const char* name) {
    return Number(name, value);
  }
  template <class T>
  Line& Long(T value, const char* name) {
    return Number(name, value);
  }
  template <class T>
  Line& Unsigned(T value, const char* name) {
    return Number(name, value);
  }
  // Binds only to char arrays, not to pointers; Quoted then reads up to the NUL that the record's
  // extra byte leaves room for.
  template <std::size_t N>
  Line& Text(const char (&value)[N], const char* name) {
    return Quoted(name, value);
  }

  Line& Number(const char* name, long long value) {
    text_ += ' ';
    text_ += name;
    text_ += '=';
    text_ += std::to_string(value);
    return *this;
  }
  // A null text prints a bare -, so a slot that received nothing stays distinct from an empty
  // text, which prints as two quotes.
  Line& Quoted(const char* name, const char* value) {
    text_ += ' ';
    text_ += name;
    text_ += '=';
    text_ += value != nullptr ? QuoteText(value) : std::string("-");
    return *this;
  }
  // Moves the text out, so it must be the last call on a line.
  std::string Done() { return std::move(text_); }

 private:
  std::string text_;
};

// Entry i names texts[i], the text of code 1000 + i, so the order must follow TextCode.
const char* const kTextNames[ExpenseTextCount] = {
    "category",       "paymentType",       "folder", "description",  "detailName",
    "detailLocation", "detailDescription", "extra",  "currencyName", "currencyPrefix",
};

}  // namespace

std::string QuoteText(std::string_view text) {
  std::string out = "\"";
  // Unsigned, so that bytes from 0x80 up reach the hex branch as 0x80 to 0xFF; byte 0xE9 comes out
  // as the four characters \xE9.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

std::string DumpHeader(const RecordFile& f) {
  return Line("header")
      .Quoted("signature", f.signature.c_str())
      .Number("first", f.firstNumber)
      .Number("second", f.secondNumber)
      .Number("byteorder", f.byteOrder)
      .Number("fourth", f.fourthNumber)
      .Number("markers", f.markerFlag)
      .Number("swap", f.swapFlag)
      .Done();
}

std::string DumpUser(const UserRecord& u) {
  // The layout functions take Body by non-const reference, so the line needs a name; a temporary
  // would not bind.
  Line line("user");
  return layout::UserFields(line, u).Done();
}

std::string DumpReport(const ReportHeaderRecord& h) {
  Line line("report");
  return layout::ReportHeaderFields(line, h).Done();
}

std::string DumpExpense(std::int32_t position, const StoredExpense& x) {
  Line line("expense " + std::to_string(position));
  layout::ExpenseFields(line, x.record);
  for (std::size_t i = 0; i < ExpenseTextCount; ++i) line.Quoted(kTextNames[i], x.texts[i]);
  return line.Done();
}

std::string DumpResult(ResultCode code) {
  std::string line = "result " + std::to_string(code);
  // Codes without a main text, such as 0, give the number alone.
  if (auto text = MainErrorText(static_cast<std::int16_t>(code), ReceiverStringTable())) line += " " + *text;
  return line;
}

}  // namespace ts

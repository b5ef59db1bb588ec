#include "office_text.h"

#include <com/sun/star/beans/PropertyValue.hpp>

using namespace css;

namespace excel {

OUString ToOffice(std::string_view text) {
  return OUString(text.data(), static_cast<sal_Int32>(text.size()), RTL_TEXTENCODING_MS_1252);
}

std::string FromOffice(const OUString& text) {
  const OString narrow = OUStringToOString(text, RTL_TEXTENCODING_MS_1252);
  return std::string(narrow.getStr(), static_cast<std::size_t>(narrow.getLength()));
}

std::string OfficeReason(const OUString& message) {
  std::string text = FromOffice(message);
  std::size_t at = text.rfind("at ./");
  if (at == 0 || (at != std::string::npos && text[at - 1] == ' ')) text.erase(at);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
  return text;
}

beans::PropertyValue Property(const char* name, const uno::Any& value) {
  beans::PropertyValue p;
  p.Name = OUString::createFromAscii(name);
  p.Value = value;
  return p;
}

}  // namespace excel

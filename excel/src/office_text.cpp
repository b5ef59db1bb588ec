#include "office_text.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <osl/file.hxx>

#include "platform/encoding.h"

using namespace css;

namespace excel {

// Through the platform's own mapping, as file names and arguments go: the
// office's code page converter gives the five bytes Windows-1252 leaves
// undefined characters of the private-use area, so a cell would hold other
// characters than a file named with the same text.
OUString ToOffice(std::string_view text) {
  const std::string utf8 = plat::Cp1252ToUtf8(text);
  return OUString(utf8.data(), static_cast<sal_Int32>(utf8.size()), RTL_TEXTENCODING_UTF8);
}

std::string FromOffice(const OUString& text) {
  const OString utf8 = OUStringToOString(text, RTL_TEXTENCODING_UTF8);
  return plat::Utf8ToCp1252(std::string_view(utf8.getStr(), static_cast<std::size_t>(utf8.getLength())));
}

std::string OfficeReason(const OUString& message) {
  std::string text = FromOffice(message);
  std::size_t at = text.rfind("at ./");
  if (at == 0 || (at != std::string::npos && text[at - 1] == ' ')) text.erase(at);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
  return text;
}

OUString FileUrlOf(const std::string& host) {
  OUString url;
  if (osl::FileBase::getFileURLFromSystemPath(
          OUString(host.c_str(), static_cast<sal_Int32>(host.size()), RTL_TEXTENCODING_UTF8), url) !=
      osl::FileBase::E_None)
    return OUString();
  return url;
}

std::string HostPathOfUrl(const OUString& url) {
  OUString path;
  if (osl::FileBase::getSystemPathFromFileURL(url, path) != osl::FileBase::E_None) return {};
  const OString narrow = OUStringToOString(path, RTL_TEXTENCODING_UTF8);
  return std::string(narrow.getStr(), static_cast<std::size_t>(narrow.getLength()));
}

beans::PropertyValue Property(const char* name, const uno::Any& value) {
  beans::PropertyValue p;
  p.Name = OUString::createFromAscii(name);
  p.Value = value;
  return p;
}

}  // namespace excel

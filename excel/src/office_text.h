// Texts and values between the layer and the office: Windows-1252 texts,
// named property values, and office failures as the application's errors.
#pragma once

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <rtl/ustring.hxx>

#include <string>
#include <string_view>

#include "excel/excel.h"

namespace excel {

using rtl::OString;
using rtl::OUString;
using rtl::OUStringToOString;

// Windows-1252 <-> office text.
OUString ToOffice(std::string_view text);
std::string FromOffice(const OUString& text);

// A file:// URL of a host path (UTF-8), and back; empty when it has none.
OUString FileUrlOf(const std::string& host);
std::string HostPathOfUrl(const OUString& url);

// A named value for the office's calls that take them.
css::beans::PropertyValue Property(const char* name, const css::uno::Any& value);

// The office's exception message without the source location it appends.
std::string OfficeReason(const OUString& message);

// Runs an office operation; any office exception becomes ExcelError with
// `description` (the application's wording for the failed member) followed
// by the office's own reason when it gives one.
template <typename F>
auto Guarded(const std::string& description, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const ExcelError&) {
    throw;
  } catch (const css::uno::Exception& e) {
    std::string reason = OfficeReason(e.Message);
    throw ExcelError(reason.empty() ? description : description + " (" + reason + ")");
  }
}

}  // namespace excel

// A workbook's number formats: each key's code and each code's key looked
// up once.
#pragma once

#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>

#include <cstdint>
#include <map>
#include <string>

namespace excel {

struct FormatInfo {
  std::string code;       // application convention
  std::int16_t type = 0;  // css::util::NumberFormat flags
};

class BookFormats {
 public:
  explicit BookFormats(css::uno::Reference<css::sheet::XSpreadsheetDocument> doc) : doc_(std::move(doc)) {}
  const FormatInfo& Info(std::int32_t key);
  std::int32_t Key(const std::string& officeCode);  // adds the code when new
  void Release();

 private:
  const css::uno::Reference<css::util::XNumberFormats>& Formats();
  css::uno::Reference<css::sheet::XSpreadsheetDocument> doc_;
  css::uno::Reference<css::util::XNumberFormats> formats_;
  std::map<std::int32_t, FormatInfo> info_;
  std::map<std::string, std::int32_t> keys_;
};

}  // namespace excel

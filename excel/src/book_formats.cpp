/*
 * Looks up a document's number formats in both directions, from key to code and type and from
 * office code to key, and remembers the answers in two maps. Both directions reach the office
 * through Formats(), which fetches the format collection on first need. After Release, remembered
 * answers still come from the maps, but a new lookup throws.
 */
#include "book_formats.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

#include "format_codes.h"
#include "office_text.h"

using namespace css;

namespace excel {

const uno::Reference<util::XNumberFormats>& BookFormats::Formats() {
  if (!formats_.is()) {
    uno::Reference<util::XNumberFormatsSupplier> supplier(doc_, uno::UNO_QUERY_THROW);
    formats_ = supplier->getNumberFormats();
  }
  return formats_;
}

const FormatInfo& BookFormats::Info(std::int32_t key) {
  auto found = info_.find(key);
  if (found != info_.end()) return found->second;
  auto props = Formats()->getByKey(key);
  OUString code;
  props->getPropertyValue("FormatString") >>= code;
  FormatInfo info;
  props->getPropertyValue("Type") >>= info.type;
  info.code = ApplicationFormatFromOffice(FromOffice(code));
  // A map entry stays in place as others are added, so the returned reference remains valid.
  return info_[key] = info;
}

std::int32_t BookFormats::Key(const std::string& officeCode) {
  auto found = keys_.find(officeCode);
  if (found != keys_.end()) return found->second;
  const lang::Locale english("en", "US", "");
  const OUString code = ToOffice(officeCode);
  sal_Int32 key = Formats()->queryKey(code, english, false);
  // queryKey answers -1 for a code the document does not have.
  if (key < 0) key = Formats()->addNew(code, english);
  return keys_[officeCode] = key;
}

void BookFormats::Release() {
  formats_.clear();
  doc_.clear();
}

}  // namespace excel

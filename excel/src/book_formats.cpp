// A workbook's number formats, each looked up once.

#include "session.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

#include "format_codes.h"

using namespace css;

namespace excel {

const FormatInfo& BookHandle::Format(std::int32_t key) {
  auto found = formatInfo_.find(key);
  if (found != formatInfo_.end()) return found->second;
  if (!formats_.is()) {
    uno::Reference<util::XNumberFormatsSupplier> supplier(doc_, uno::UNO_QUERY_THROW);
    formats_ = supplier->getNumberFormats();
  }
  auto props = formats_->getByKey(key);
  OUString code;
  props->getPropertyValue("FormatString") >>= code;
  FormatInfo info;
  props->getPropertyValue("Type") >>= info.type;
  info.code = ApplicationFormatFromOffice(FromOffice(code));
  return formatInfo_[key] = info;
}

std::int32_t BookHandle::FormatKey(const std::string& officeCode) {
  auto found = formatKeys_.find(officeCode);
  if (found != formatKeys_.end()) return found->second;
  if (!formats_.is()) {
    uno::Reference<util::XNumberFormatsSupplier> supplier(doc_, uno::UNO_QUERY_THROW);
    formats_ = supplier->getNumberFormats();
  }
  const lang::Locale english("en", "US", "");
  const OUString code = ToOffice(officeCode);
  sal_Int32 key = formats_->queryKey(code, english, false);
  if (key < 0) key = formats_->addNew(code, english);
  return formatKeys_[officeCode] = key;
}

}  // namespace excel

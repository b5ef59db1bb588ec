// Lets GoogleTest print spreadsheet values in failure messages.
#pragma once

#include <ostream>

#include "excel/excel.h"

namespace excel {
inline void PrintTo(const Variant& v, std::ostream* os) {
  switch (v.kind()) {
    case Variant::Kind::Empty:
      *os << "(empty)";
      break;
    case Variant::Kind::Text:
      *os << '"' << v.Text() << '"';
      break;
    case Variant::Kind::Date:
      *os << "date " << v.Number();
      break;
    default:
      *os << v.Number();
      break;
  }
}
}  // namespace excel

// Windows-1252 texts to and from the toolkit's Unicode strings.
#pragma once

#include <string>
#include <string_view>

#include <wx/string.h>

#include "platform/encoding.h"

namespace rcvr {

inline wxString ToWx(std::string_view text) { return wxString(plat::Cp1252ToWide(text)); }
inline std::string FromWx(const wxString& text) { return plat::WideToCp1252(text.ToStdWstring()); }

}  // namespace rcvr

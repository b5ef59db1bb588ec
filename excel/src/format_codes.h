// Number format codes in the two conventions: the spreadsheet application's
// ("General", "m/d/yy", "dddd, mmmm dd, yyyy"), which the scripts read and
// measure, and the office's (en-US: "General", "MM/DD/YY", "NNNN"...). Also the
// regional date pictures ("M/d/yy") turned into the office's codes.
#pragma once

#include <string>
#include <string_view>

namespace excel {

// Office code to the application's convention: date and time letters in lower
// case, weekday codes NN/NNN as ddd/dddd, "Standard" as "General". Quoted text,
// [bracketed] parts, backslash escapes and AM/PM stay as they are.
std::string ApplicationFormatFromOffice(std::string_view officeCode);

// The application's convention to an office code the office accepts in en-US.
std::string OfficeFormatFromApplication(std::string_view applicationCode);

// A regional date or time picture (d dd ddd dddd M MM MMM MMMM y yy yyyy
// h hh H HH m mm s ss t tt, 'quoted' text) as an office format code.
std::string OfficeFormatFromPicture(std::string_view picture);

}  // namespace excel

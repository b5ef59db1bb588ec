// Fixed texts the import fills in where the handheld sends nothing. Each is a
// string of the receiver's string table with a built-in fallback.
#pragma once

#include <string>

inline constexpr unsigned kLabelDistance = 950;         // "Miles"
inline constexpr unsigned kLabelCity = 951;             // "City"
inline constexpr unsigned kLabelRegion = 952;           // "State"
inline constexpr unsigned kLabelPostalCode = 953;       // "Zip Code"
inline constexpr unsigned kLabelClassifyBy = 954;       // "Client"
inline constexpr unsigned kLabelCategoryNum = 955;      // " "
inline constexpr unsigned kLabelCurrencySuffix = 956;   // " "
inline constexpr unsigned kLabelMiscCategoryNum = 957;  // " "
inline constexpr unsigned kLabelUserName = 958;         // "UserName"
inline constexpr unsigned kLabelReportTitle = 959;      // "ReportTitle"

// The text of string `id`, or its built-in text when the string cannot be
// loaded (an id outside 950-959 without a string gives "").
std::string LoadLabel(unsigned id);

// The first step of every start: Excel needs about 20 MB of temporary space
// to open a workbook, so the receiver refuses to start with less.
#pragma once

#include <cstdint>
#include <string_view>

namespace rcvr {

inline constexpr std::uint64_t kMinimumFreeBytes = 20000000;  // decimal, not MiB
inline constexpr std::string_view kLowDiskCaption = "Tallystrand Receiver";
inline constexpr std::string_view kLowDiskText =
    "Your hard drive is almost full. MS Excel\n"
    "requires about 20MB of temporary free\n"
    "space to open a spreadsheet via OLE.\n"
    "Please clear some room on your\n"
    "hard drive and try again.";

// Free space of the working folder's volume: true when there is enough or it
// cannot be measured; otherwise shows the warning (no owner) and is false.
bool CheckFreeSpace();

}  // namespace rcvr

// Bitmaps 132 and 133: pictures of the two HotSync actions, shown on the
// buttons beside their radio buttons. Drawn in code so that the plug-in
// carries no image files.
#pragma once

#include <wx/bitmap.h>

namespace tallycond {

inline constexpr int kBitmapOverwrite = 132;  // handheld overwrites desktop
inline constexpr int kBitmapNothing = 133;    // do nothing

// Needs a running toolkit.
wxBitmap LoadActionBitmap(int id);

}  // namespace tallycond

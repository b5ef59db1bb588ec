// The product logo in two forms: 169 x 53 pixels in the 16 standard colours
// for palette screens, and 230 x 133 pixels in true colour.
#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>

namespace rcvr {

const wxBitmap& SmallLogo();
const wxBitmap& LargeLogo();
// The program icon (32 x 32, 16 colours), in the window and the About box.
const wxIcon& ProgramIcon();

}  // namespace rcvr

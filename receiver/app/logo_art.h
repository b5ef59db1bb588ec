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
// The 16 x 16 mark beside the selected entry of the Scripts menu, and a
// transparent picture of the same size beside every other entry.
const wxBitmap& CheckMark();
const wxBitmap& NoMark();

}  // namespace rcvr

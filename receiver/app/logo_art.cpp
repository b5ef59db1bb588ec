/*
 * Turns the included XPM pictures into toolkit objects. Each is built on the first call, not at
 * program load, and the same object is returned from then on.
 */
#include "receiver/app/logo_art.h"

#include <wx/image.h>

#include "art/logo_large.xpm"
#include "art/logo_small.xpm"
#include "art/check_mark.xpm"
#include "art/program_icon.xpm"

namespace rcvr {

const wxBitmap& SmallLogo() {
  static const wxBitmap bitmap(logo_small_xpm);
  return bitmap;
}

const wxBitmap& LargeLogo() {
  static const wxBitmap bitmap(logo_large_xpm);
  return bitmap;
}

const wxIcon& ProgramIcon() {
  static const wxIcon icon(program_icon_xpm);
  return icon;
}

const wxBitmap& CheckMark() {
  static const wxBitmap bitmap(check_mark_xpm);
  return bitmap;
}

const wxBitmap& NoMark() {
  static const wxBitmap bitmap = [] {
    wxImage blank(16, 16);
    // A new image has no alpha channel; it must be added before SetAlpha can clear the pixels.
    blank.InitAlpha();
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) blank.SetAlpha(x, y, wxIMAGE_ALPHA_TRANSPARENT);
    return wxBitmap(blank);
  }();
  return bitmap;
}

}  // namespace rcvr

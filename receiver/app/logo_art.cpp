#include "receiver/app/logo_art.h"

#include "art/logo_large.xpm"
#include "art/logo_small.xpm"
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

}  // namespace rcvr

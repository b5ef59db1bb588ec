#include "receiver/app/script_menu.h"

#include <wx/dynlib.h>
#include <wx/image.h>
#include <wx/menu.h>

#include "receiver/app/command_ids.h"
#include "receiver/app/logo_art.h"
#include "receiver/app/wx_text.h"

namespace rcvr {
namespace {

// GTK 3 shows a menu item's picture only when the item asks for it; the
// framework does not ask, so that one call is looked up in the toolkit
// library the framework has already loaded.
void AlwaysShowPicture(wxMenuItem* item) {
#ifdef __WXGTK__
  using SetAlwaysShow = void (*)(void* item, int always);
  static const SetAlwaysShow set = [] {
    wxDynamicLibrary gtk("libgtk-3.so.0", wxDL_DEFAULT | wxDL_QUIET);
    void* symbol = gtk.IsLoaded() ? gtk.GetSymbol("gtk_image_menu_item_set_always_show_image") : nullptr;
    gtk.Detach();  // loaded for the whole process anyway
    return reinterpret_cast<SetAlwaysShow>(symbol);
  }();
  if (set && item->GetMenuItem()) set(item->GetMenuItem(), 1);
#else
  (void)item;
#endif
}

// The framework takes an item's picture only when the item is made, so an
// entry whose mark changes is made again in its place.
void InsertEntry(wxMenu* menu, std::size_t position, const std::string& name, bool marked) {
  const int id = ToolkitId(kIdFirstScript + static_cast<int>(position));
  // A literal '&' in a file name is shown, not taken as a mnemonic.
  wxString label = ToWx(name);
  label.Replace("&", "&&");
  auto* item = new wxMenuItem(menu, id, label);
  item->SetBitmap(marked ? CheckMark() : NoMark());
  menu->Insert(position, item);
  AlwaysShowPicture(item);
}

}  // namespace

void AppendScriptEntries(wxMenu* menu, const std::vector<std::string>& names, std::int32_t marked) {
  const std::size_t first = menu->GetMenuItemCount();
  for (std::size_t i = 0; i < names.size(); ++i)
    InsertEntry(menu, first + i, names[i], static_cast<std::int32_t>(i) == marked);
}

void MoveScriptMark(wxMenu* menu, const std::vector<std::string>& names, std::int32_t from, std::int32_t to) {
  if (from == to) return;
  for (const std::int32_t index : {from, to}) {
    if (index < 0 || static_cast<std::size_t>(index) >= names.size()) continue;
    const int id = ToolkitId(kIdFirstScript + index);
    wxMenuItem* old = menu->FindItem(id);
    if (!old) continue;
    const std::size_t position = static_cast<std::size_t>(menu->GetMenuItems().IndexOf(old));
    menu->Destroy(old);
    InsertEntry(menu, position, names[static_cast<std::size_t>(index)], index == to);
  }
}

bool HasScriptMark(const wxMenuItem* item) {
  // The mark is the only picture with anything visible in it.
  const wxBitmap picture = item->GetBitmap();
  if (!picture.IsOk()) return false;
  const wxImage image = picture.ConvertToImage();
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      if (!image.IsTransparent(x, y)) return true;
  return false;
}

}  // namespace rcvr

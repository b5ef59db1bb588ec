/*
 * Builds a modal dialog from child controls and runs it from the stack. The constructor fixes
 * font, colours and size, then places the icon, the button and one text control per entry of
 * kAboutLines. ShowAboutBox blocks in ShowModal until the button or, unattended, a one-shot timer
 * ends the modal loop.
 */
#include "receiver/app/about_box.h"

#include <wx/button.h>
#include <wx/font.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "platform/message_box.h"
#include "receiver/app/app_texts.h"
#include "receiver/app/logo_art.h"
#include "receiver/app/wx_text.h"

namespace rcvr {

AboutBox::AboutBox(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, ToWx(kAboutCaption), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
  // Laid out in dialog units, 192 x 82, in an 8-point sans-serif face.
  SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "MS Sans Serif"));
  const wxColour grey(192, 192, 192), black(0, 0, 0);
  SetBackgroundColour(grey);
  SetForegroundColour(black);
  // Dialog units are derived from the dialog's current font, so SetFont must come before the first
  // conversion.
  auto du = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
  auto dus = [this](int x, int y) { return ConvertDialogToPixels(wxSize(x, y)); };
  SetClientSize(dus(192, 82));

  new wxStaticBitmap(this, wxID_ANY, ProgramIcon(), du(8, 8));
  auto* ok = new wxButton(this, wxID_OK, "OK", du(146, 7), dus(38, 14));
  ok->SetDefault();
  const int tops[] = {10, 22, 36, 58};
  const int heights[] = {10, 10, 20, 20};
  // Entries 0 and 1 start at x = 36, beside the icon; entries 2 and 3 start at 8 and span 176,
  // ending at 184 of the 192 units.
  for (int i = 0; i < 4; ++i) {
    const bool wide = i >= 2;
    auto* text = new wxStaticText(this, wxID_ANY, ToWx(kAboutLines[i]), du(wide ? 8 : 36, tops[i]),
                                  dus(wide ? 176 : 104, heights[i]));
    text->SetForegroundColour(black);
    text->SetBackgroundColour(grey);
    if (wide) text->Wrap(dus(176, 0).x);
  }
  CentreOnParent();
}

void ShowAboutBox(wxWindow* parent, int holdMilliseconds) {
  AboutBox box(parent);
  wxTimer closer;
  if (plat::IsUnattended()) {
    plat::LogActivity("About box \"" + std::string(kAboutCaption) + "\" shown");
    for (std::string_view line : kAboutLines) plat::LogActivity("About box text: " + std::string(line));
    closer.Bind(wxEVT_TIMER, [&box](wxTimerEvent&) { box.EndModal(wxID_OK); });
    // Started before ShowModal, but the event is handled only once the modal loop runs, so
    // EndModal finds the box modal. A hold of 0 becomes 1 ms.
    closer.StartOnce(holdMilliseconds > 0 ? holdMilliseconds : 1);
  }
  box.ShowModal();
  if (plat::IsUnattended()) plat::LogActivity("About box closed with OK");
}

}  // namespace rcvr

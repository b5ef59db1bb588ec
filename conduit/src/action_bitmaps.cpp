/*
 * Draws the two 64 by 32 pixel action pictures with plain device context calls. LoadActionBitmap
 * fills the bitmap with the button face colour, puts the handheld on the left and the desktop on
 * the right, then joins them with either an arrow or a crossed dashed line. The helpers share one
 * device context, and each sets the pen and brush it needs, so whatever it set last stays in force
 * for the next caller.
 */
#include "action_bitmaps.h"

#include <wx/brush.h>
#include <wx/dcmemory.h>
#include <wx/pen.h>
#include <wx/settings.h>

namespace tallycond {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 32;

void DrawHandheld(wxDC& dc, int x, int y) {
  dc.SetPen(wxPen(wxColour(40, 40, 40)));
  dc.SetBrush(wxBrush(wxColour(90, 100, 120)));
  dc.DrawRoundedRectangle(x, y, 14, 26, 3);
  dc.SetBrush(wxBrush(wxColour(170, 200, 160)));  // the screen
  dc.DrawRectangle(x + 2, y + 3, 10, 12);
  dc.SetBrush(wxBrush(wxColour(200, 200, 200)));  // the buttons
  dc.DrawCircle(x + 4, y + 20, 1);
  dc.DrawCircle(x + 10, y + 20, 1);
}

void DrawDesktop(wxDC& dc, int x, int y) {
  dc.SetPen(wxPen(wxColour(40, 40, 40)));
  dc.SetBrush(wxBrush(wxColour(200, 200, 190)));
  dc.DrawRectangle(x, y, 22, 17);  // the monitor
  dc.SetBrush(wxBrush(wxColour(40, 70, 140)));
  dc.DrawRectangle(x + 2, y + 2, 18, 13);
  dc.SetBrush(wxBrush(wxColour(200, 200, 190)));
  dc.DrawRectangle(x + 8, y + 17, 6, 3);  // the stand
  dc.DrawRectangle(x + 3, y + 20, 16, 4);
}

void DrawArrow(wxDC& dc, int x, int y, const wxColour& colour) {
  dc.SetPen(wxPen(colour, 3));
  dc.DrawLine(x, y, x + 14, y);
  dc.SetPen(wxPen(colour));
  dc.SetBrush(wxBrush(colour));
  // With x = 19 the tip lands at 38, two pixels short of the monitor drawn at 40.
  const wxPoint head[] = {{x + 12, y - 5}, {x + 19, y}, {x + 12, y + 5}};
  dc.DrawPolygon(3, head);
}

void DrawCross(wxDC& dc, int x, int y) {
  dc.SetPen(wxPen(wxColour(200, 30, 30), 3));
  dc.DrawLine(x - 5, y - 5, x + 5, y + 5);
  dc.DrawLine(x - 5, y + 5, x + 5, y - 5);
}

}  // namespace

wxBitmap LoadActionBitmap(int id) {
  wxBitmap bitmap(kWidth, kHeight);
  wxMemoryDC dc(bitmap);
  // The background is masked out, so the picture sits on whatever face
  // colour the dialog has (the toolkit's button face is a shade off it).
  const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  dc.SetBackground(wxBrush(face));
  dc.Clear();
  DrawHandheld(dc, 2, 3);
  DrawDesktop(dc, 40, 4);
  if (id == kBitmapOverwrite) {
    DrawArrow(dc, 19, 15, wxColour(20, 130, 40));
  } else {
    dc.SetPen(wxPen(wxColour(140, 140, 140), 1, wxPENSTYLE_SHORT_DASH));
    dc.DrawLine(19, 15, 38, 15);
    DrawCross(dc, 28, 15);
  }
  // The bitmap must be out of the device context before a mask is built from it; the bitmap then
  // owns the mask.
  dc.SelectObject(wxNullBitmap);
  bitmap.SetMask(new wxMask(bitmap, face));
  return bitmap;
}

}  // namespace tallycond

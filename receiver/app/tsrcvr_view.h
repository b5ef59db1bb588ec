// The view of the receiver's single document: it makes the main window and
// draws the product logo into it, nothing else.
#pragma once

#include <wx/docview.h>
#include <wx/weakref.h>
#include <wx/window.h>

class CTsRcvrView : public wxView {
 public:
  CTsRcvrView() = default;
  ~CTsRcvrView() override;

  // Creates the main window (CMainFrame) that holds this view; false when the
  // window cannot be made, which fails the document's creation.
  bool OnCreate(wxDocument* doc, long flags) override;
  // The small logo on screens of 8 bits per pixel or fewer, the large one on
  // deeper screens, copied pixel for pixel.
  void OnDraw(wxDC* dc) override;
  // The window title stays "Tallystrand Receiver": no document name in it.
  void OnChangeFilename() override {}

 private:
  // The window that asks this view to draw; it may outlive the view by a
  // repaint or two while the main window closes.
  wxWeakRef<wxWindow> m_Canvas;

  wxDECLARE_DYNAMIC_CLASS(CTsRcvrView);
};

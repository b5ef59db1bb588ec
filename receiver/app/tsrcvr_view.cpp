#include "receiver/app/tsrcvr_view.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/gdicmn.h>
#include <wx/window.h>

#include "receiver/app/logo_art.h"
#include "receiver/app/main_frame.h"

wxIMPLEMENT_DYNAMIC_CLASS(CTsRcvrView, wxView);

namespace {

// The client area of the main window; its repaints go to the view.
class LogoCanvas : public wxWindow {
 public:
  void DetachView() { view_ = nullptr; }

  LogoCanvas(wxWindow* parent, wxView* view)
      : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE, "logo"), view_(view) {
    Bind(wxEVT_PAINT, &LogoCanvas::OnPaint, this);
  }

 private:
  void OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (view_) view_->OnDraw(&dc);
  }
  wxView* view_;
};

// The large picture goes 5 pixels left of the view, so that its outer margin
// falls outside. This platform's thin frame leaves the view up to 230 pixels
// wide, more than the 225 the picture then covers: there it moves left by
// less, just enough to reach the view's right edge.
int LargeLogoLeft(int viewWidth) { return std::clamp(viewWidth - rcvr::LargeLogo().GetWidth(), -5, 0); }

}  // namespace

bool CTsRcvrView::OnCreate(wxDocument* doc, long flags) {
  if (!wxView::OnCreate(doc, flags)) return false;
  auto* frame = new CMainFrame;
  if (!frame->CreateMainWindow(doc->GetDocumentManager())) {
    frame->Destroy();
    return false;
  }
  m_Canvas = new LogoCanvas(frame, this);
  SetFrame(frame);
  return true;
}

CTsRcvrView::~CTsRcvrView() {
  if (m_Canvas) static_cast<LogoCanvas*>(m_Canvas.get())->DetachView();
}

void CTsRcvrView::OnDraw(wxDC* dc) {
  if (wxDisplayDepth() <= 8)
    dc->DrawBitmap(rcvr::SmallLogo(), 25, 20, false);
  else
    dc->DrawBitmap(rcvr::LargeLogo(), LargeLogoLeft(dc->GetSize().x), -24, false);
}

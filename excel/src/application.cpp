// The application object: one office instance, its settings and the
// shortcuts to the active workbook, window and sheet.
#include <com/sun/star/awt/XTopWindow2.hpp>
#include <com/sun/star/awt/PosSize.hpp>
#include <com/sun/star/awt/XToolkit.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/awt/XWindowPeer.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/XCalculatable.hpp>

#include "platform/message_box.h"
#include "session.h"

using namespace css;

namespace excel {

namespace {

// Gives an empty reference when the workbook has no model, no controller or no frame, so callers
// test is() and skip windowless workbooks.
uno::Reference<frame::XFrame> FrameOf(const BookHandle& book) {
  uno::Reference<frame::XModel> model(book.Doc(), uno::UNO_QUERY);
  if (!model.is()) return nullptr;
  auto controller = model->getCurrentController();
  return controller.is() ? controller->getFrame() : nullptr;
}

}  // namespace

Application::Application() {
  auto session = std::make_shared<Session>(plat::IsUnattended());
  // Started before it is stored: if Start throws, construction fails and no Application exists
  // with a session that never started.
  session->Start();
  session_ = std::move(session);
}

Application::~Application() {
  // The session ends the office (unattended) or leaves it to the user.
  session_.reset();
}

// Being noexcept, an exception that escaped Session::Quit would terminate the program.
void Application::Quit() noexcept {
  if (session_) session_->Quit();
}

void Application::Flush() {
  session_->CheckRunning();
  session_->Flush();
}

void Application::SetVisible(bool visible) {
  session_->CheckRunning();
  // Recorded before any window is touched. Visible() reads this field back and does not ask the
  // windows, so it answers even when no workbook has a frame.
  session_->visible = visible;
  Guarded("Unable to set the Visible property of the Application class", [&] {
    for (auto& book : session_->books) {
      auto frame = FrameOf(*book);
      if (frame.is()) frame->getContainerWindow()->setVisible(visible);
    }
  });
}

bool Application::Visible() const { return session_->visible; }

void Application::SetDisplayAlerts(bool on) {
  session_->CheckRunning();
  // The office asks nothing during automation; the setting is kept so a
  // script reads back what it set.
  session_->displayAlerts = on;
}

bool Application::DisplayAlerts() const { return session_->displayAlerts; }

void Application::SetCalculation(XlCalculation mode) {
  session_->CheckRunning();
  // Flushed while session_->calculation still holds the old mode.
  session_->Flush();
  // ApplyCalculation is handed only the book, so the session must hold the new mode before the
  // loop starts.
  session_->calculation = mode;
  Guarded("Unable to set the Calculation property of the Application class", [&] {
    for (auto& book : session_->books) session_->ApplyCalculation(*book);
  });
}

XlCalculation Application::Calculation() const { return session_->calculation; }

void Application::Calculate() {
  session_->CheckRunning();
  // Flushed first so that the recalculation works on the changes made so far; the timer starts
  // after it and leaves the flush out of "calculate".
  session_->Flush();
  PhaseTimer timer(session_->stats, "calculate");
  Guarded("Method 'Calculate' of object '_Application' failed", [&] {
    for (auto& book : session_->books) {
      // A document that cannot calculate throws here, which ends the loop before the books after
      // it.
      uno::Reference<sheet::XCalculatable> calc(book->Doc(), uno::UNO_QUERY_THROW);
      calc->calculateAll();
    }
  });
}

excel::Workbooks Application::Workbooks() const {
  session_->CheckRunning();
  return excel::Workbooks(session_);
}

namespace {

// Checks the office before the workbook, so an ended office is reported as such and not as a
// missing workbook.
std::shared_ptr<BookHandle> ActiveBook(Session& session) {
  session.CheckRunning();
  if (!session.active) throw ExcelError("Object variable or With block variable not set (no workbook is open).");
  return session.active;
}

}  // namespace

Workbook Application::ActiveWorkbook() const { return Workbook(ActiveBook(*session_)); }

Window Application::ActiveWindow() const { return Window(ActiveBook(*session_)); }

Worksheet Application::ActiveSheet() const {
  auto book = ActiveBook(*session_);
  // A workbook can be active without an active sheet, hence a second check after ActiveBook's.
  if (!book->active) throw ExcelError("Object variable or With block variable not set (no sheet is active).");
  return Worksheet(book->active);
}

// The active sheet is looked up on every call, so the same row and column can mean another sheet
// once a different one is active.
excel::Range Application::Cells(long row, long column) const { return ActiveSheet().Cells(row, column); }

excel::Range Application::Range(std::string_view reference) const { return ActiveSheet().Range(reference); }

excel::Range Application::Range(const excel::Range& cell1, const excel::Range& cell2) const {
  // Compares handles, not names: a workbook keeps one handle per sheet. An empty cell2 is refused
  // too, as its null sheet differs from cell1's.
  if (!cell1.sheet_ || cell1.sheet_ != cell2.sheet_) throw ExcelError("Method 'Range' of object '_Global' failed");
  // The corners may come in any order, and larger ranges give the rectangle around both. C5 with
  // A2 gives rows 2 to 5 and columns 1 to 3, that is A2:C5.
  return excel::Range(cell1.sheet_, std::min(cell1.top_, cell2.top_), std::min(cell1.left_, cell2.left_),
                      std::max(cell1.bottom_, cell2.bottom_), std::max(cell1.right_, cell2.right_));
}

// ---- the window

XlWindowState Window::WindowState() const {
  // Called only for its exceptions, when the application has ended or the workbook is closed. The
  // state returned is the one last set here, not one read from the window.
  book_->Owner();
  return book_->windowState;
}

void Window::SetWindowState(XlWindowState state) {
  book_->Owner();
  // Kept before the window is looked for, so a script without one still reads back what it set.
  book_->windowState = state;
  Guarded("Unable to set the WindowState property of the Window class", [&] {
    auto frame = FrameOf(*book_);
    if (!frame.is()) return;
    auto window = frame->getContainerWindow();
    uno::Reference<awt::XTopWindow2> top(window, uno::UNO_QUERY);
    if (!top.is()) return;  // headless: no window to size
    // Both flags are set each time, so the previous state is undone: Normal sends false to both.
    top->setIsMaximized(state == XlWindowState::Maximized);
    top->setIsMinimized(state == XlWindowState::Minimized);
    // Some window managers ignore the request for a window just mapped; the
    // work area's size is what maximized means anyway.
    uno::Reference<awt::XWindowPeer> peer(window, uno::UNO_QUERY);
    if (state == XlWindowState::Maximized && peer.is() && peer->getToolkit().is()) {
      const awt::Rectangle area = peer->getToolkit()->getWorkArea();
      // An empty work area would size the window to nothing, so it is left as it is.
      if (area.Width > 0 && area.Height > 0)
        window->setPosSize(area.X, area.Y, area.Width, area.Height, awt::PosSize::POSSIZE);
    }
  });
}

}  // namespace excel

/*
 * Gives a test its own connection to the X server, separate from that of the program under test.
 * State holds the connection and at most one covering window, and the methods do nothing or return
 * an empty result when the connection could not be opened. Those that change the screen end with
 * XSync, so the server has handled the request before the test goes on.
 */
#include "x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace rcvr::test {

struct XScreen::State {
  Display* display = nullptr;
  Window cover = 0;
};

XScreen::XScreen(const std::string& display) : state_(std::make_unique<State>()) {
  state_->display = XOpenDisplay(display.c_str());
}

XScreen::~XScreen() {
  if (!state_->display) return;
  // The cover is destroyed through the connection, so this comes before closing it.
  Uncover();
  XCloseDisplay(state_->display);
}

bool XScreen::Ok() const { return state_->display != nullptr; }

std::string XScreen::Pixels(int x, int y, int width, int height) {
  Display* d = state_->display;
  if (!d || width <= 0 || height <= 0) return {};
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (!image) return {};
  std::string bytes;
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col) {
      // The low 24 bits are stored highest byte first: 0x123456 becomes 12, 34, 56.
      const unsigned long p = XGetPixel(image, col, row);
      bytes += static_cast<char>(p >> 16);
      bytes += static_cast<char>(p >> 8);
      bytes += static_cast<char>(p);
    }
  XDestroyImage(image);
  return bytes;
}

void XScreen::Cover(int x, int y, int width, int height) {
  Display* d = state_->display;
  // A second call while a cover is up changes nothing; Uncover has to come first.
  if (!d || state_->cover) return;
  XSetWindowAttributes attributes{};
  // Keeps a window manager from framing or moving the cover, so it lies exactly on the rectangle.
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(d, DefaultScreen(d));
  state_->cover =
      XCreateWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                    CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(d, state_->cover);
  XSync(d, False);
}

void XScreen::Uncover() {
  if (!state_->display || !state_->cover) return;
  XDestroyWindow(state_->display, state_->cover);
  state_->cover = 0;
  XSync(state_->display, False);
}

bool XScreen::AskToClose(const std::string& title) {
  Display* d = state_->display;
  if (!d) return false;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return false;
  bool sent = false;
  for (unsigned i = 0; i < count && !sent; ++i) {
    char* name = nullptr;
    if (!XFetchName(d, children[i], &name) || !name) continue;
    if (title == name) {
      // This only asks: the window stays until its program acts on the message.
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = children[i];
      e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
      e.xclient.format = 32;
      e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
      e.xclient.data.l[1] = CurrentTime;
      sent = XSendEvent(d, children[i], False, NoEventMask, &e) != 0;
    }
    XFree(name);
  }
  if (children) XFree(children);
  XSync(d, False);
  return sent;
}

}  // namespace rcvr::test

// What a test does on the X server beside the program: reads pixels back,
// lays a window over part of the screen, presses a window's close button.
#pragma once

#include <memory>
#include <string>

namespace rcvr::test {

class XScreen {
 public:
  explicit XScreen(const std::string& display);
  ~XScreen();
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;
  bool Ok() const;

  // The rectangle's pixels (three bytes each, row after row); empty when it
  // cannot be read.
  std::string Pixels(int x, int y, int width, int height);
  // A black window over the rectangle until Uncover.
  void Cover(int x, int y, int width, int height);
  void Uncover();
  // What the window manager's close button sends (WM_DELETE_WINDOW) to the
  // top-level window of that title; false when there is none.
  bool AskToClose(const std::string& title);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace rcvr::test

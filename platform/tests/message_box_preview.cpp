// Shows one message box with the icon named on the command line
// (information, warning or error) until it is closed or the program is
// ended, for looking at it or taking a screenshot on a real or virtual screen.
#include <cstdio>
#include <cstring>

#include "platform/message_box.h"
#include "platform/testing/test_prefix.h"

int main(int argc, char** argv) {
  plat::test::TestPrefix prefix(false);  // a real box, not a log line
  if (!plat::EnsureToolkit()) {
    std::fprintf(stderr, "message-box-preview: no display\n");
    return 1;
  }
  const char* kind = argc > 1 ? argv[1] : "information";
  plat::MbIcon icon = plat::MbIcon::Information;
  if (std::strcmp(kind, "warning") == 0) icon = plat::MbIcon::Warning;
  if (std::strcmp(kind, "error") == 0) icon = plat::MbIcon::Error;
  plat::ShowMessageBox(nullptr, std::string("A box with the ") + kind + " icon.", "Tallystrand", icon);
  return 0;
}

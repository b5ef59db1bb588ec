// Shows the "Change HotSync Action" dialog for a few seconds, for looking at
// it (or taking a screenshot) on a real or virtual screen.
#include <wx/timer.h>

#include <cstdio>
#include <cstdlib>

#include "action_dialog_window.h"
#include "platform/message_box.h"
#include "platform/testing/test_prefix.h"

int main(int argc, char** argv) {
  plat::test::TestPrefix prefix(false);  // its registry writes stay private
  if (!plat::EnsureToolkit()) {
    std::fprintf(stderr, "dialog-preview: no display\n");
    return 1;
  }
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
  tallycond::HotSyncActionSettings settings(2);
  tallycond::ActionDialogWindow dialog(settings);
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) { dialog.EndModal(2); });
  timer.StartOnce(seconds * 1000);
  dialog.ShowModal();
  return 0;
}

/*
 * Holds the caller until a started script ends, a time bound passes or the window is asked to
 * close, while a nested event loop keeps the window responsive. A repeating timer checks these
 * conditions and updates the status text; the frame is told when the pause begins and ends.
 */
#include "receiver/app/script_pause.h"

#include <chrono>

#include <wx/evtloop.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "platform/message_box.h"
#include "receiver/app/main_frame.h"
#include "receiver/app/wx_text.h"

namespace rcvr {
namespace {

// How often the pause looks at the script; well under the second its end
// may keep the next report waiting.
constexpr int kLookMilliseconds = 50;

}  // namespace

std::string PauseStatusText(const std::string& script, const std::string& title, int seconds) {
  return script + " on \"" + title + "\": " + std::to_string(seconds) + " s";
}

void PauseForScript(CMainFrame& frame, const std::string& script, const std::string& title,
                    const plat::StartedProgram& started) {
  using Clock = std::chrono::steady_clock;
  const double bound = plat::ScriptPauseSeconds();
  const Clock::time_point start = Clock::now();
  auto waited = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  // A script that is already done, or a bound of zero, returns before the frame enters its pause
  // state, so Begin and End stay paired.
  if (started.HasEnded() || waited() >= bound) return;

  frame.BeginScriptPause();
  // No elapsed time equals -1, so the first call always writes the text. Later ticks write only
  // when the whole second changes: 2.9 s still shows 2.
  int shownSeconds = -1;
  auto showStatus = [&] {
    const int seconds = static_cast<int>(waited());
    if (seconds == shownSeconds) return;
    shownSeconds = seconds;
    frame.SetPauseStatus(PauseStatusText(script, title, seconds));
  };
  showStatus();
  if (plat::IsUnattended()) plat::LogActivity("pause begins: " + PauseStatusText(script, title, 0));
  frame.OnScriptPauseShown();

  wxBusyCursor busy;
  wxGUIEventLoop loop;
  wxTimer look;
  // The handler refers to local variables, which stay alive because Run returns only after the
  // handler has called Exit.
  look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (started.HasEnded() || waited() >= bound || frame.m_CloseRequested) {
      look.Stop();
      loop.Exit();
      return;
    }
    showStatus();
  });
  look.Start(kLookMilliseconds);
  loop.Run();
  frame.EndScriptPause();
  if (plat::IsUnattended())
    plat::LogActivity(std::string("pause ends: ") + (started.HasEnded() ? "script ended" : "bound reached") +
                      " after " + std::to_string(static_cast<int>(waited() * 1000)) + " ms");
}

}  // namespace rcvr

// The pause after a report script start: the next report waits until the
// script has ended (it has then handed its workbook to the office), at most
// plat::ScriptPauseSeconds(). The window stays alive meanwhile: the message
// loop runs (repaints, menus), the cursor shows that the receiver is busy,
// and the status bar names the script and the report and counts the seconds.
#pragma once

#include <string>

#include "platform/process.h"

class CMainFrame;

namespace rcvr {

// "Monthly on "Boston trip": 3 s" (the seconds waited so far)
std::string PauseStatusText(const std::string& script, const std::string& title, int seconds);

// Returns when the script has ended, the bound has passed or the window was
// asked to close.
void PauseForScript(CMainFrame& frame, const std::string& script, const std::string& title,
                    const plat::StartedProgram& started);

}  // namespace rcvr

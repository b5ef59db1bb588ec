// A hidden hook for end-to-end tests. Only in unattended mode
// (TALLYSTRAND_UNATTENDED=1), TALLYSTRAND_RECEIVER_TEST_STEPS lists steps,
// separated by commas, that the main window runs one after the other once
// start-up is over, with the message loop running between them:
//
//   menu        what opening the menu bar does (fills the Scripts menu)
//   click-menu  a real mouse click on the "Scripts" title (a screenshot of
//               the open menu); "escape" closes it again
//   locks       presses Caps Lock, Num Lock and Scroll Lock once each
//   pick:N      the menu command N, as a click on its entry does; an entry
//               that is not in the menu is refused
//   dump        the window, its menus, status bar and the logo view's place on
//               the screen into the message log
//   log-profile the profile file's text (or "(none)") into the message log
//   about[:MS]  the About box, kept up MS milliseconds
//   chooser:TITLE|SCRIPT|MS  the File command "Run Script on Report...":
//               its chooser picks TITLE and SCRIPT after MS milliseconds and
//               runs it (an empty TITLE cancels)
//   wait:MS     a pause with the message loop running
//   mark:TEXT   nothing but its "step mark:TEXT" line, for a test to wait on
//   close       closes the main window as the user would
//
// Every step is logged ("step ...") as it runs; "steps done" ends the list.
#pragma once

class CMainFrame;

namespace rcvr {

void StartTestSteps(CMainFrame* frame);
// How long an About box opened by a step stays up (0 outside a step).
int AboutHoldMilliseconds();

}  // namespace rcvr

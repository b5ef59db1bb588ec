/*
 * Runs a scripted list of steps against the main window, one step per timer tick, so that the
 * message loop turns between them. StartTestSteps splits the list from the environment and hands
 * it to a StepRunner, whose Notify logs a step, runs it and arms the timer again with the pause
 * that step asked for. Menu commands go to the frame as events and are handled before the step
 * returns.
 */
#include "receiver/app/test_steps.h"

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "platform/files.h"
#include "platform/host_file.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "receiver/app/command_ids.h"
#include "receiver/app/main_frame.h"
#include "receiver/app/receiver_settings.h"
#include "receiver/app/report_chooser.h"
#include "receiver/app/wx_text.h"

namespace rcvr {
namespace {

int g_aboutHold = 0;

class StepRunner : public wxTimer {
 public:
  StepRunner(CMainFrame* frame, std::vector<std::string> steps) : frame_(frame), steps_(std::move(steps)) {}

  void Notify() override {
    if (next_ >= steps_.size()) {
      plat::LogActivity("steps done");
      return;
    }
    const std::string step = steps_[next_++];
    plat::LogActivity("step " + step);
    int delay = Run(step);
    // Armed after Run returns, so a step that holds a dialog open is not overtaken by the next
    // one. Zero or less becomes 10 ms.
    StartOnce(delay > 0 ? delay : 10);
  }

 private:
  // Runs one step; the result is the pause before the next one (ms).
  int Run(const std::string& step) {
    // The first colon splits, so an argument may hold more of them. "pick:32805" gives "pick" and
    // 32805; without a colon the argument is empty and the number 0.
    const std::size_t colon = step.find(':');
    const std::string verb = step.substr(0, colon);
    const std::string arg = colon == std::string::npos ? "" : step.substr(colon + 1);
    const int number = std::atoi(arg.c_str());
    if (verb == "menu") {
      wxMenuEvent open(wxEVT_MENU_OPEN, 0, frame_->GetMenuBar()->GetMenu(1));
      open.SetEventObject(frame_);
      frame_->GetEventHandler()->ProcessEvent(open);
    } else if (verb == "click-menu") {
      ClickScriptsTitle();
      return 500;
    } else if (verb == "locks") {
      // Caps Lock, Num Lock and Scroll Lock pressed once each, as on a keyboard.
      wxUIActionSimulator sim;
      for (const int key : {WXK_CAPITAL, WXK_NUMLOCK, WXK_SCROLL}) {
        sim.KeyDown(key);
        sim.KeyUp(key);
      }
      return 500;
    } else if (verb == "escape") {
      wxUIActionSimulator().Char(WXK_ESCAPE);
      return 300;
    } else if (verb == "pick") {
      // The event below would reach its handler even if the menu had no such entry, so the entry
      // is looked up first.
      if (!frame_->GetMenuBar()->FindItem(ToolkitId(number))) {
        plat::LogActivity("step refused: no menu entry " + arg);
        return 0;
      }
      wxCommandEvent pick(wxEVT_MENU, ToolkitId(number));
      pick.SetEventObject(frame_);
      frame_->GetEventHandler()->ProcessEvent(pick);
      frame_->UpdateWindowUI();
    } else if (verb == "dump") {
      frame_->UpdateWindowUI();
      for (const std::string& line : frame_->DescribeForTest()) plat::LogActivity(line);
    } else if (verb == "about") {
      // Set before the event, since ProcessEvent returns after the handler is done, and cleared so
      // that a later About box is not held.
      g_aboutHold = number;
      wxCommandEvent about(wxEVT_MENU, ToolkitId(kIdAppAbout));
      about.SetEventObject(frame_);
      frame_->GetEventHandler()->ProcessEvent(about);
      g_aboutHold = 0;
    } else if (verb == "chooser") {
      // chooser:TITLE|SCRIPT|MS picks in the File command's chooser after MS.
      std::vector<std::string> parts;
      std::stringstream in(arg);
      for (std::string part; std::getline(in, part, '|');) parts.push_back(part);
      // Missing parts become empty strings, so "chooser:Boston trip" can still index all three.
      // The choice is set up before the command that opens the chooser.
      parts.resize(3);
      PickInNextChooser(parts[0], parts[1], std::atoi(parts[2].c_str()));
      wxCommandEvent run(wxEVT_MENU, ToolkitId(kIdRunScriptOnReport));
      run.SetEventObject(frame_);
      frame_->GetEventHandler()->ProcessEvent(run);
    } else if (verb == "log-profile") {
      LogProfile();
    } else if (verb == "wait") {
      return number;
    } else if (verb == "close") {
      frame_->Close();
      return 0;
    }
    // Verbs without a branch, such as "mark", also end here.
    return 0;
  }

  static void LogProfile() {
    const std::string path = ReceiverProfilePath();
    const std::optional<std::string> text = plat::FileExists(path) ? plat::ReadWholeFile(path) : std::nullopt;
    plat::LogActivity(text ? "profile " + *text : std::string("profile (none)"));
  }

  void ClickScriptsTitle() {
    // The "Scripts" title follows "File"; aim at the middle of its text.
    wxMenuBar* bar = frame_->GetMenuBar();
    const wxRect r = bar->GetScreenRect();
    // Each title counts as its text width plus 16. With widths 24 and 44 the click lands 40 + 30 =
    // 70 pixels from the bar's left edge.
    const int file = bar->GetTextExtent("File").x + 16;
    const int scripts = bar->GetTextExtent("Scripts").x + 16;
    wxUIActionSimulator sim;
    sim.MouseMove(r.x + file + scripts / 2, r.y + r.height / 2);
    sim.MouseClick();
  }

  CMainFrame* frame_;
  std::vector<std::string> steps_;
  std::size_t next_ = 0;
};

}  // namespace

void StartTestSteps(CMainFrame* frame) {
  if (!plat::IsUnattended()) return;
  const std::optional<std::string> list = plat::GetEnv("TALLYSTRAND_RECEIVER_TEST_STEPS");
  if (!list || list->empty()) return;
  std::vector<std::string> steps;
  std::stringstream in(*list);
  // Empty entries are dropped, so "dump,,close" is two steps. A step's argument cannot contain a
  // comma.
  for (std::string step; std::getline(in, step, ',');)
    if (!step.empty()) steps.push_back(step);
  // Owned by the frame's lifetime: it stops with the program.
  auto* runner = new StepRunner(frame, std::move(steps));
  // Destroy events of child windows propagate up to the frame, so the runner is deleted just for
  // the frame's own.
  frame->Bind(wxEVT_DESTROY, [runner, frame](wxWindowDestroyEvent& e) {
    if (e.GetEventObject() == frame) {
      runner->Stop();
      delete runner;
    }
    e.Skip();
  });
  runner->StartOnce(200);
}

int AboutHoldMilliseconds() { return g_aboutHold; }

}  // namespace rcvr

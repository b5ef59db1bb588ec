// The toolkit dialog on a (virtual) screen: its layout in dialog units, its
// opening steps and its reactions to clicks.
#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include <optional>

#include "action_dialog_window.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/testing/test_prefix.h"

namespace {

using namespace tallycond;

constexpr char kSharedKey[] = "SOFTWARE\\Brightfold\\Tallystrand";

// Reads the registry itself, past the dialog and its settings object, so a test compares what is
// stored and not what a control shows.
std::optional<std::uint32_t> Shared(const char* name) {
  return plat::RegGetDword(plat::RegRoot::CurrentUser, kSharedKey, name);
}

class DialogWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // No accessibility bridge: it would reach for a session bus and keep
    // memory the leak checker reports, and the tests need none of it.
    plat::SetEnv("NO_AT_BRIDGE", "1");
    // A skip in SetUp returns at once and keeps the test body from running, so no dialog is built
    // without a display.
    if (!plat::EnsureToolkit()) GTEST_SKIP() << "no display";
    // A failed toolkit check fails the test instead of opening a box.
    wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
      ADD_FAILURE() << file << ":" << line << ": " << cond << " " << msg;
    });
  }
  template <typename T>
  static T* Control(ActionDialogWindow& dialog, int id) {
    // The cast gives null for a missing control and for one of another type, so this checks the
    // kind of control as well. EXPECT is used because ASSERT cannot return from a function with a
    // result.
    T* control = dynamic_cast<T*>(dialog.Control(id));
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
  }
  // Clicks a control the way the toolkit reports a click.
  static void Click(ActionDialogWindow& dialog, int id) {
    wxWindow* w = dialog.Control(id);
    ASSERT_NE(w, nullptr);
    wxEventType type = wxEVT_BUTTON;
    // SetValue changes the control without sending an event. The new state is therefore set first,
    // as after a real click, and the matching event is sent by hand below.
    if (auto* box = dynamic_cast<wxCheckBox*>(w)) {
      box->SetValue(!box->GetValue());
      type = wxEVT_CHECKBOX;
    } else if (auto* radio = dynamic_cast<wxRadioButton*>(w)) {
      radio->SetValue(true);
      type = wxEVT_RADIOBUTTON;
    }
    wxCommandEvent event(type, w->GetId());
    event.SetEventObject(w);
    // ProcessEvent runs the handlers before it returns, so their effects can be checked right
    // after Click.
    w->GetEventHandler()->ProcessEvent(event);
  }
  // Shows the dialog modally and clicks `ids` once it runs.
  static int RunModal(ActionDialogWindow& dialog, std::vector<int> ids) {
    // The clicks are queued and run once ShowModal handles events. The ids are copied into the
    // queued call; the dialog can be held by reference because ShowModal blocks the caller. The
    // list must end with a control that closes the dialog, such as 1 or 2, or ShowModal would not
    // return.
    dialog.CallAfter([&dialog, ids] {
      for (int id : ids) Click(dialog, id);
    });
    return dialog.ShowModal();
  }
  // The test framework builds a new fixture for each test, so each has its own prefix object, made
  // before SetUp runs.
  plat::test::TestPrefix prefix_{false};
};

TEST_F(DialogWindow, LaidOutInDialogUnitsWithItsTexts) {
  HotSyncActionSettings settings(2);
  ActionDialogWindow dialog(settings);
  EXPECT_EQ(dialog.GetTitle(), "Change HotSync Action");
  EXPECT_EQ(dialog.GetId(), 129);
  // Dialog units depend on the font, so the expected pixels are computed by the dialog itself and
  // not written as fixed numbers.
  EXPECT_EQ(dialog.GetClientSize(), dialog.ConvertDialogToPixels(wxSize(268, 110)));

  struct Case {
    int id;
    const char* label;
    int x, y, w, h;
  };
  const Case cases[] = {
      {1, "OK", 201, 14, 50, 14},
      {2, "Cancel", 201, 32, 50, 14},
      {57670, "Help", 201, 50, 50, 14},
      {1003, "Set As Default", 195, 70, 61, 10},
      {1006, "Handheld overwites desktop", 67, 24, 110, 10},
      {1007, "Do Nothing", 67, 47, 110, 10},
      {1001, "Auto Generate Expense Reports During HotSync", 15, 70, 166, 11},
      {1011, "Exit Tallystrand Receiver Upon Completion", 15, 87, 166, 11},
      {1010, "v1.0.8", 203, 96, 47, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    wxWindow* w = dialog.Control(c.id);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetLabel(), c.label);
    EXPECT_EQ(w->GetPosition(), dialog.ConvertDialogToPixels(wxPoint(c.x, c.y)));
    EXPECT_EQ(w->GetSize(), dialog.ConvertDialogToPixels(wxSize(c.w, c.h)));
  }
  // This box is laid out like the others, and its value is still set on opening, but it is not
  // shown.
  EXPECT_FALSE(dialog.Control(1011)->IsShown());
  EXPECT_TRUE(dialog.Control(1001)->IsShown());
  EXPECT_EQ(dialog.GetDefaultItem(), dialog.Control(1));

  for (int id : {1004, 1005}) {
    auto* button = Control<wxBitmapButton>(dialog, id);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->GetBitmapLabel().IsOk());
    // The picture buttons take their size in pixels from their bitmap, so only their positions are
    // compared in dialog units.
    EXPECT_EQ(button->GetSize(), button->GetBitmapLabel().GetSize());
  }
  EXPECT_EQ(dialog.Control(1004)->GetPosition(), dialog.ConvertDialogToPixels(wxPoint(14, 22)));
  EXPECT_EQ(dialog.Control(1005)->GetPosition(), dialog.ConvertDialogToPixels(wxPoint(14, 45)));
}

TEST_F(DialogWindow, OpeningShowsTheActionAndTheStoredValues) {
  struct Case {
    std::int32_t current;
    std::optional<std::uint32_t> launch, exit;
    bool overwrite, launchChecked, exitChecked;
  };
  // Actions 0 and 2 select the overwrite button, 3 and -1 the other. For launching, a missing
  // value, 2 and 7 check the box and 0 clears it; for exiting, 1 checks it while 2 does not. The
  // two boxes thus treat a stored 2 differently.
  const Case cases[] = {
      {0, std::nullopt, std::nullopt, true, true, false},
      {2, 0u, 1u, true, false, true},
      {3, 2u, 2u, false, true, false},
      {-1, 7u, 0u, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    // Values left by the row before would hide the missing-value case, so each row starts without
    // the key.
    plat::RegDeleteKey(plat::RegRoot::CurrentUser, kSharedKey);
    if (c.launch) plat::RegSetDword(plat::RegRoot::CurrentUser, kSharedKey, "LaunchReceiver", *c.launch);
    if (c.exit) plat::RegSetDword(plat::RegRoot::CurrentUser, kSharedKey, "ExitReceiver", *c.exit);
    HotSyncActionSettings settings(c.current);
    ActionDialogWindow dialog(settings);
    EXPECT_EQ(Control<wxRadioButton>(dialog, 1006)->GetValue(), c.overwrite);
    EXPECT_EQ(Control<wxRadioButton>(dialog, 1007)->GetValue(), !c.overwrite);
    EXPECT_EQ(Control<wxCheckBox>(dialog, 1001)->GetValue(), c.launchChecked);
    EXPECT_EQ(Control<wxCheckBox>(dialog, 1011)->GetValue(), c.exitChecked);
    EXPECT_FALSE(Control<wxCheckBox>(dialog, 1003)->GetValue());
    // Opening the dialog already stores the defaults for missing values: the first row ends with 1
    // and 0. A value that was there stays as it is, even the 7 of the last row.
    EXPECT_EQ(Shared("LaunchReceiver"), c.launch.value_or(1));
    EXPECT_EQ(Shared("ExitReceiver"), c.exit.value_or(0));
  }
}

TEST_F(DialogWindow, OkWritesTheChoicesCancelWritesNothing) {
  plat::RegSetDword(plat::RegRoot::CurrentUser, kSharedKey, "LaunchReceiver", 2);
  {
    HotSyncActionSettings settings(2);
    ActionDialogWindow dialog(settings);
    // Three choices are changed before Cancel, so the 2 that remains shows that none of the clicks
    // wrote to the registry. ShowModal returns the id of the closing button.
    EXPECT_EQ(RunModal(dialog, {1007, 1001, 1003, 2}), 2);
    EXPECT_EQ(Shared("LaunchReceiver"), 2u);
  }
  {
    HotSyncActionSettings settings(2);
    ActionDialogWindow dialog(settings);
    // The stored 2 opens the launch box checked, so one click clears it and OK stores 0. Button
    // 1007 gives action 6, and the default box gives preference 1.
    EXPECT_EQ(RunModal(dialog, {1007, 1001, 1003, 1}), 1);
    EXPECT_EQ(settings.ChosenSyncAction(), 6);
    EXPECT_EQ(settings.ChosenPreference(), 1);
    EXPECT_EQ(Shared("LaunchReceiver"), 0u);
    EXPECT_EQ(Shared("ExitReceiver"), 0u);
  }
  {
    // Continues from the 0 stored by the block above: the launch box opens unchecked, and one
    // click makes it 1. Without a click on 1003 the preference is 2.
    HotSyncActionSettings settings(6);
    ActionDialogWindow dialog(settings);
    EXPECT_EQ(RunModal(dialog, {1006, 1001, 1}), 1);
    EXPECT_EQ(settings.ChosenSyncAction(), 2);
    EXPECT_EQ(settings.ChosenPreference(), 2);
    EXPECT_EQ(Shared("LaunchReceiver"), 1u);
  }
}

}  // namespace

namespace {

TEST_F(DialogWindow, HelpOpensTheHelpPageAtItsContext) {
  plat::SetEnv("TALLYSTRAND_UNATTENDED", "1");  // log the help, start no viewer
  tallycond::HotSyncActionSettings settings(2);
  tallycond::ActionDialogWindow dialog(settings);
  Click(dialog, tallycond::kIdHelp);
  // Reset before the first ASSERT, whose early return would otherwise leave the variable set for
  // later tests.
  plat::SetEnv("TALLYSTRAND_UNATTENDED", std::nullopt);
  const auto log = plat::test::ReadMessageLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, "help");
  EXPECT_EQ(log[0].text, "131174");
  EXPECT_NE(log[0].caption.find("TallyCond.html"), std::string::npos);
  // The topic the viewer is sent to is a heading of the help page.
  const std::string url = plat::HelpTopicUrl(log[0].caption, 131174);
  // Without a '#', find gives npos and adding 1 wraps to 0, so the whole address is compared and
  // the check below fails.
  const std::string anchor = url.substr(url.find('#') + 1);
  EXPECT_EQ(anchor, "ctx-131174");
  // Read from the source tree, so renaming the heading's id in the page fails this test.
  const std::string page =
      plat::test::ReadHostFile(std::string(std::getenv("TS_SOURCE_DIR")) + "/conduit/help/TallyCond.html");
  EXPECT_NE(page.find("id=\"" + anchor + "\""), std::string::npos);
}

}  // namespace

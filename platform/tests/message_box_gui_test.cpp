// The interactive path: a modal wxWidgets box. A modal-dialog hook stands in
// for the user, reading what the box shows and pressing OK.
#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/statbmp.h>

#include <algorithm>
#include <vector>

#include "platform/message_box.h"
#include "platform/testing/test_prefix.h"

namespace {

class PressOk : public wxModalDialogHook {
 public:
  wxString caption, message;
  long style = 0;
  wxBitmap icon;  // the picture beside the text
  int shown = 0;

 protected:
  int Enter(wxDialog* dialog) override {
    // The generic box makes its controls only once it is let go on: it
    // comes here a second time then, with them.
    if (dialog->GetChildren().empty() && dynamic_cast<wxGenericMessageDialog*>(dialog)) {
      ++shown;
      icon = wxBitmap();
      if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
        caption = box->GetCaption();
        message = box->GetMessage();
        style = box->GetMessageDialogStyle();
      }
      return wxID_NONE;
    }
    if (!dynamic_cast<wxGenericMessageDialog*>(dialog)) ++shown;  // a box of the toolkit itself
    for (wxWindow* child : dialog->GetChildren())
      if (auto* picture = dynamic_cast<wxStaticBitmap*>(child)) icon = picture->GetBitmap();
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}
};

TEST(MessageBoxInteractive, ShowsAModalBoxAndLogsNothing) {
  if (!plat::HasDisplay()) GTEST_SKIP() << "no display";
  plat::test::TestPrefix prefix(/*unattended=*/false);
  ASSERT_TRUE(plat::EnsureToolkit());
  PressOk hook;
  hook.Register();

  EXPECT_EQ(plat::ShowMessageBox(nullptr, "Your hard drive is almost full.\nCaf\xE9 \x80", "Tallystrand Receiver",
                                 plat::MbIcon::Warning),
            plat::IDOK);
  EXPECT_EQ(hook.shown, 1);
  EXPECT_EQ(hook.caption, wxString(L"Tallystrand Receiver"));
  EXPECT_EQ(hook.message, wxString(L"Your hard drive is almost full.\nCaf\u00E9 \u20AC"));
  EXPECT_TRUE(hook.style & wxICON_WARNING);
  EXPECT_TRUE(hook.style & wxOK);
  EXPECT_FALSE(hook.style & wxCANCEL);

  plat::ReportFileException("App", "C:\\x.txt", "Permission denied");
  EXPECT_EQ(hook.message, wxString(L"An error occurred while accessing C:\\x.txt: Permission denied."));
  plat::ShowMessageBox(nullptr, "e", "Error", plat::MbIcon::Error);
  EXPECT_TRUE(hook.style & wxICON_ERROR);
  plat::ShowMessageBox(nullptr, "i", "Error", plat::MbIcon::Information);
  EXPECT_TRUE(hook.style & wxICON_INFORMATION);

  // Each kind shows its own picture from the icon theme.
  std::vector<wxImage> pictures;
  for (const plat::MbIcon kind : {plat::MbIcon::Information, plat::MbIcon::Warning, plat::MbIcon::Error}) {
    plat::ShowMessageBox(nullptr, "text", "Caption", kind);
    ASSERT_TRUE(hook.icon.IsOk()) << "no icon for kind " << static_cast<int>(kind);
    EXPECT_GE(hook.icon.GetWidth(), 32);
    pictures.push_back(hook.icon.ConvertToImage());
  }
  auto same = [](const wxImage& a, const wxImage& b) {
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
  };
  EXPECT_FALSE(same(pictures[0], pictures[1]));
  EXPECT_FALSE(same(pictures[1], pictures[2]));

  EXPECT_TRUE(plat::test::MessageBoxes().empty());
  hook.Unregister();
}

}  // namespace

// A private prefix laid out as an installation, with the working folder in
// its Scripts folder, as the receiver starts a script.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/testing/test_prefix.h"
#include "scripts/common/options.h"
#include "scripts/common/script_state.h"

namespace script::test {

inline const std::string kInstallFolder = "C:\\Program Files\\Tallystrand\\";

class ScriptFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScriptState();
    ASSERT_TRUE(plat::CreateFolderPath(kInstallFolder + "Scripts"));
    ASSERT_TRUE(plat::CreateFolderPath(kInstallFolder + "Expense Reports"));
    ASSERT_TRUE(plat::SetCurrentFolder(kInstallFolder + "Scripts"));
    gState.appTitle = "Tallystrand Test Script";
    SetBaseFolder();
    InitHeaderKeys();
  }
  void TearDown() override { ResetScriptState(); }

  void WriteScriptsFile(const std::string& name, const std::string& bytes) {
    plat::test::WriteHostFile(plat::HostPath(kInstallFolder + "Scripts\\" + name), bytes);
  }
  void WriteReportFile(const std::string& title, const std::string& bytes) {
    plat::test::WriteHostFile(plat::HostPath(kInstallFolder + "Expense Reports\\" + title + ".txt"), bytes);
  }
  // Texts of the message boxes shown so far.
  static std::vector<std::string> MessageTexts() {
    std::vector<std::string> texts;
    for (const auto& e : plat::test::MessageBoxes()) texts.push_back(e.text);
    return texts;
  }

  // Runs `program` (from the Scripts folder, unattended) on a report none of
  // whose expenses its options select: a completed run that says so in one
  // information box (`caption`, `text`) and leaves no workbook or PDF.
  void ExpectNothingSelected(const std::string& program, const std::string& title, const std::string& report,
                             const std::string& caption, const std::string& text) {
    WriteReportFile(title, report);
    const std::string command = "cd '" + plat::HostPath(kInstallFolder + "Scripts") + "' && '" + program + "' " + title;
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    const auto boxes = plat::test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, caption);
    EXPECT_EQ(boxes[0].icon, "information");
    EXPECT_EQ(boxes[0].text, text);
    std::vector<std::string> files;
    for (const auto& f : plat::FindEntries(kInstallFolder + "Expense Reports", "*")) files.push_back(f.name);
    EXPECT_EQ(files, std::vector<std::string>{title + ".txt"});
  }

  plat::test::TestPrefix prefix_;
};

}  // namespace script::test

// A private prefix laid out as an installation, with the working folder in
// its Scripts folder, as the receiver starts a script.
#pragma once

#include <gtest/gtest.h>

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

  plat::test::TestPrefix prefix_;
};

}  // namespace script::test

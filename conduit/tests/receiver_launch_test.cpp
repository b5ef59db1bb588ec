// When and how the receiver is started: the launch value, the exit
// handshake and the two ways of finding the program.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "fake_handheld.h"
#include "handheld_records.h"
#include "hotsync_transfer.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/testing/fault_plan.h"
#include "platform/testing/test_prefix.h"
#include "receiver_launch.h"
#include "transfer/shared_settings.h"

namespace {

constexpr char kSharedKey[] = "SOFTWARE\\Brightfold\\Tallystrand";
constexpr char kAppPathsKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\"
    "Tallystrand Receiver.exe";
constexpr char kInstallFolder[] = "C:\\Program Files\\Tallystrand\\";

class ReceiverLaunch : public ::testing::Test {
 protected:
  // A program that records, in a file named after itself under the prefix,
  // the folder it ran in and how many arguments it got.
  std::string InstallProgram(const std::string& platformPath) {
    const std::string host = plat::HostPath(platformPath);
    const std::filesystem::path where(host);
    // The folder name is part of the tag, so programs of the same file name in two folders leave
    // different markers. The drive is not: C:\Apps and D:\Apps would share one.
    const std::string tag = where.parent_path().filename().string() + "-" + where.filename().string();
    const std::string marker = prefix_.Host("started-" + tag);
    // The shell creates the marker before printf fills it, so a reader can find it empty for a
    // moment. The path stands in single quotes because it can contain spaces.
    plat::test::WriteHostFile(host, "#!/bin/sh\nprintf '%s|%s' \"$(pwd)\" \"$#\" > '" + marker + "'\n");
    std::filesystem::permissions(host, std::filesystem::perms::owner_all);
    return marker;
  }

  // What a started program recorded, waiting a little for it.
  static std::optional<std::string> Started(const std::string& marker) {
    // 100 tries with 50 ms between them give the program about five seconds before the result is
    // nullopt.
    for (int i = 0; i < 100; ++i) {
      std::ifstream in(marker);
      std::string line;
      // The script writes no newline; getline still succeeds at the end of the file as long as it
      // read a character. An empty line means the marker exists but is not written yet, so the
      // loop tries again.
      if (in && std::getline(in, line) && !line.empty()) return line;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }

  static std::optional<std::uint32_t> Shared(const char* name) {
    return plat::RegGetDword(plat::RegRoot::CurrentUser, kSharedKey, name);
  }

  static std::string HostFolder(const std::string& platformFolder) {
    // Trailing slashes are dropped because kInstallFolder ends in a backslash while pwd prints
    // none.
    std::string host = plat::HostPath(platformFolder);
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    // canonical resolves symbolic links, to compare with the folder the script reports, and throws
    // if the folder does not exist.
    return std::filesystem::canonical(host).string();
  }

  plat::test::TestPrefix prefix_;
};

TEST_F(ReceiverLaunch, LaunchValueDecidesAndTwoIsUsedOnce) {
  struct Case {
    const char* what;
    // At most one of dword and text is set in a row; with neither, the value is absent.
    std::optional<std::uint32_t> dword;
    const char* text;
    bool launch;
    std::optional<std::uint32_t> after;
  };
  const Case cases[] = {
      {"missing", std::nullopt, nullptr, false, std::nullopt},
      {"0", 0u, nullptr, false, 0u},
      {"1", 1u, nullptr, true, 1u},
      {"2", 2u, nullptr, true, 0u},
      {"3", 3u, nullptr, false, 3u},
      {"text 1", std::nullopt, "1", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one registry, so the value left by the row before has to go first; otherwise
    // "missing" and "text 1" would not start from nothing.
    plat::RegDeleteValue(plat::RegRoot::CurrentUser, kSharedKey, "LaunchReceiver");
    if (c.dword) plat::RegSetDword(plat::RegRoot::CurrentUser, kSharedKey, "LaunchReceiver", *c.dword);
    if (c.text) plat::RegSetString(plat::RegRoot::CurrentUser, kSharedKey, "LaunchReceiver", c.text);
    EXPECT_EQ(tallycond::ShouldLaunchReceiver(), c.launch);
    // Row "2" launches and leaves 0, so a second call would not launch. For "text 1" nullopt means
    // that no DWORD is there, although the string still is.
    EXPECT_EQ(Shared("LaunchReceiver"), c.after);
  }
}

TEST_F(ReceiverLaunch, InstallationFolderOnTheWindowsDriveComesFirst) {
  // Moves Windows to drive D, so the installation folder is expected there and not under
  // kInstallFolder.
  plat::RegSetString(plat::RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "SystemRoot",
                     "D:\\WINNT");
  const std::string marker = InstallProgram("D:\\Program Files\\Tallystrand\\Tallystrand Receiver.exe");
  plat::RegSetString(plat::RegRoot::LocalMachine, kAppPathsKey, "Path", "C:\\Apps");
  const std::string registered = InstallProgram("C:\\Apps\\Tallystrand Receiver.exe");

  EXPECT_EQ(tallycond::StartReceiver(), 0);
  EXPECT_EQ(Started(marker), HostFolder("D:\\Program Files\\Tallystrand") + "|0");
  // Looked at only after Started has waited, which also gives a wrongly chosen program time to
  // leave its marker.
  EXPECT_FALSE(std::filesystem::exists(registered));
}

TEST_F(ReceiverLaunch, AnotherProgramInTheInstallationFolderIsStarted) {
  const std::string marker = InstallProgram(std::string(kInstallFolder) + "Receiver 2.EXE");
  EXPECT_EQ(tallycond::StartReceiver(), 0);
  EXPECT_EQ(Started(marker), HostFolder(kInstallFolder) + "|0");
}

TEST_F(ReceiverLaunch, RegisteredPathIsUsedWhenTheFolderHasNoProgram) {
  // The folder exists but is empty, so the search has to go on to the registered path.
  std::filesystem::create_directories(plat::HostPath(kInstallFolder));
  plat::RegSetString(plat::RegRoot::LocalMachine, kAppPathsKey, "Path", "D:\\Apps\\Ts");
  const std::string marker = InstallProgram("D:\\Apps\\Ts\\Tallystrand Receiver.exe");
  EXPECT_EQ(tallycond::StartReceiver(), 0);
  EXPECT_EQ(Started(marker), HostFolder("D:\\Apps\\Ts") + "|0");
}

TEST_F(ReceiverLaunch, RegisteredFolderWithAnotherProgram) {
  plat::RegSetString(plat::RegRoot::LocalMachine, kAppPathsKey, "Path", "D:\\Apps\\Ts");
  const std::string marker = InstallProgram("D:\\Apps\\Ts\\Other.exe");
  EXPECT_EQ(tallycond::StartReceiver(), 0);
  EXPECT_EQ(Started(marker), HostFolder("D:\\Apps\\Ts") + "|0");
}

TEST_F(ReceiverLaunch, FailuresGiveTheirCodes) {
  EXPECT_EQ(tallycond::StartReceiver(), tallycond::kLaunchNoRegistryPath);

  plat::RegSetString(plat::RegRoot::LocalMachine, kAppPathsKey, "Path", "D:\\Empty");
  std::filesystem::create_directories(plat::HostPath("D:\\Empty"));
  // A registered folder without a program gives another code than a missing registration.
  EXPECT_EQ(tallycond::StartReceiver(), tallycond::kLaunchStartFailed);

  // Programs found in both places, but no start succeeds.
  InstallProgram(std::string(kInstallFolder) + "Tallystrand Receiver.exe");
  InstallProgram("D:\\Empty\\Tallystrand Receiver.exe");
  plat::test::FaultPlan plan("start 8");
  EXPECT_EQ(tallycond::StartReceiver(), tallycond::kLaunchFindFailed);
  // The program in the installation folder is still there and still cannot start; without the key,
  // the code becomes the one for the missing registration.
  plat::RegDeleteKey(plat::RegRoot::LocalMachine, kAppPathsKey);
  EXPECT_EQ(tallycond::StartReceiver(), tallycond::kLaunchNoRegistryPath);
}

TEST_F(ReceiverLaunch, ExitRequestIsWrittenBeforeEveryStartAttempt) {
  struct Case {
    std::optional<std::uint32_t> exitReceiver;
    std::uint32_t request;
  };
  // Any value other than 0 is passed on as 1, as the row with 7 shows; a missing one counts as 0.
  const Case cases[] = {{std::nullopt, 0}, {0u, 0}, {1u, 1}, {7u, 1}};
  for (const Case& c : cases) {
    plat::RegDeleteValue(plat::RegRoot::CurrentUser, kSharedKey, "ExitReceiver");
    if (c.exitReceiver) plat::RegSetDword(plat::RegRoot::CurrentUser, kSharedKey, "ExitReceiver", *c.exitReceiver);
    // 9 is neither possible result, so finding 0 or 1 afterwards proves that the value was
    // written.
    plat::RegSetDword(plat::RegRoot::CurrentUser, kSharedKey, "ExitReceiverUponCompletion", 9);
    // Nothing is installed: the start fails, the request stands.
    EXPECT_EQ(tallycond::StartReceiver(), tallycond::kLaunchNoRegistryPath);
    EXPECT_EQ(Shared("ExitReceiverUponCompletion"), c.request);
  }
}

// Adds a handheld with preferences and one report of a single expense, enough for RunTransfer to
// succeed and reach the launch.
class TransferAndLaunch : public ReceiverLaunch {
 protected:
  void SetUp() override {
    fake::Reset();
    plat::CreateFolderPath(plat::WindowsFolder());
    fake::Database prefs;
    prefs.name = "Prefs";
    prefs.type = tallycond::kPreferencesType;
    prefs.creator = tallycond::kCreator;
    prefs.records.push_back(records::Preferences("Dana", 1));
    fake::Database report;
    report.name = "Week 12";
    report.type = tallycond::kExpenseType;
    report.creator = tallycond::kCreator;
    report.appInfo = records::ReportHeader("Week 12", 0);
    report.records.push_back(records::ExpenseRecord({}));
    fake::Current().databases = {prefs, report};
  }
};

TEST_F(TransferAndLaunch, ReceiverStartsAfterASuccessfulTransferOnly) {
  const std::string marker = InstallProgram(std::string(kInstallFolder) + "Tallystrand Receiver.exe");
  plat::RegSetDword(plat::RegRoot::CurrentUser, kSharedKey, "LaunchReceiver", 0);
  EXPECT_EQ(tallycond::RunTransfer().code, 0);
  // Each start attempt writes this value first, so its absence shows that none was made.
  EXPECT_EQ(Shared("ExitReceiverUponCompletion"), std::nullopt);

  fake::Current().faults.push_back({"reset-flags", "Week 12", -1, 0x4015});
  plat::RegSetDword(plat::RegRoot::CurrentUser, kSharedKey, "LaunchReceiver", 2);
  EXPECT_EQ(tallycond::RunTransfer().code, tallycond::kResetFlagsFailed);
  EXPECT_EQ(Shared("LaunchReceiver"), 2u);  // not used up by a failure
  EXPECT_FALSE(std::filesystem::exists(marker));

  // LaunchReceiver is still 2 from the failed run; the same value now starts the receiver and is
  // used up.
  fake::Current().faults.clear();
  EXPECT_EQ(tallycond::RunTransfer().code, 0);
  EXPECT_EQ(Shared("LaunchReceiver"), 0u);
  EXPECT_EQ(Shared("ExitReceiverUponCompletion"), 0u);
  EXPECT_EQ(Started(marker), HostFolder(kInstallFolder) + "|0");
}

TEST_F(TransferAndLaunch, FailedStartBecomesTheTransferCode) {
  plat::RegSetDword(plat::RegRoot::CurrentUser, kSharedKey, "LaunchReceiver", 1);
  plat::RegSetDword(plat::RegRoot::CurrentUser, kSharedKey, "ExitReceiver", 1);
  const tallycond::TransferOutcome out = tallycond::RunTransfer();
  EXPECT_EQ(out.code, tallycond::kLaunchNoRegistryPath);
  // The Sync Manager calls all succeeded, so only the code carries the failed start.
  EXPECT_EQ(out.lastSyncResult, 0);
  EXPECT_EQ(Shared("ExitReceiverUponCompletion"), 1u);
}

}  // namespace

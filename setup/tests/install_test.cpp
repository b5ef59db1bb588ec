// tallystrand-setup against a small staging tree: the fresh layout, the
// upgrade that keeps the user's data, the launcher it writes, and the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include <sys/wait.h>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/regional.h"
#include "platform/registry.h"
#include "platform/testing/fault_plan.h"
#include "platform/testing/test_prefix.h"
#include "receiver/app/receiver_settings.h"
#include "setup/former_names.h"
#include "setup/install.h"
#include "setup/launcher.h"
#include "transfer/shared_settings.h"

namespace fs = std::filesystem;
using plat::RegRoot;
using plat::test::ReadHostFile;
using plat::test::WriteHostFile;

namespace {

// Runs the installer against a small staging tree of text files whose contents carry a version, so
// comparing bytes shows which version an installed file came from. The fixture points
// TALLYSTRAND_PREFIX at a path inside a temporary folder and stages "v1"; a test then installs,
// changes something, perhaps stages "v2" and installs again, and looks at files, registry and
// profile. Most checks call setup::Install directly, while a few start the written launcher or the
// built program through the shell. A derived fixture adds locales of its own. This path keeps its
// trailing backslash so that file names can be appended to it.
const std::string kFolder = "C:\\Program Files\\Tallystrand\\";
const std::string kAppPaths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tallystrand Receiver.exe";

// A receiver stand-in that notes where it was started and in which prefix.
std::string FakeReceiver(const std::string& version) {
  // The version line makes the v1 and v2 bytes differ. The output goes to the prefix the script
  // finds in its environment, so the file turns up where a test looks only if the launcher
  // exported the right prefix.
  return "#!/bin/sh\n# receiver " + version + "\npwd -P > \"$TALLYSTRAND_PREFIX/started-in\"\n";
}

// Sets an environment variable for its lifetime, then puts it back.
class EnvOverride {
 public:
  EnvOverride(const char* name, const std::string& value) : name_(name) {
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // need not stay valid after the variable changes.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  // A variable that did not exist before is removed again instead of being left empty, since the
  // two can mean different things to the code that reads it.
  ~EnvOverride() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  // A copy would restore the variable a second time, at a moment of its own.
  EnvOverride(const EnvOverride&) = delete;
  EnvOverride& operator=(const EnvOverride&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the uses here pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Blanks, a quote and a dollar sign in the prefix test the launcher's quoting.
    prefix_ = prefix.Host("pre fix's $HOME");
    // The installer finds the prefix through this variable, so a test that moves the prefix
    // assigns prefix_ and sets the variable again.
    setenv("TALLYSTRAND_PREFIX", prefix_.c_str(), 1);
    stage_ = prefix.Host("build/stage");
    Stage("v1");
  }

  // Names are relative to the staging folder and use forward slashes, unlike those given to
  // Installed(). The executable flag only adds owner permissions; it never takes any away.
  void Put(const std::string& relative, const std::string& bytes, bool executable = false) {
    const std::string path = stage_ + "/" + relative;
    WriteHostFile(path, bytes);
    if (executable) fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
  }

  // Rewrites the whole tree with contents naming the version, so Stage("v2") followed by an
  // installation is an upgrade. The scripts are deliberately uneven: Tradeledger has no options
  // file of its own name, and Testscript is a template without a program, which must not be
  // installed.
  void Stage(const std::string& v) {
    Put("Tallystrand Receiver.exe", FakeReceiver(v), true);
    Put("libTallyCond.so", "plug-in " + v);
    Put("TallyCond.html", "help " + v);
    for (std::string_view module : setup::kOnDemandModuleFiles) Put(std::string(module), "module " + v);
    Put("Scripts/Monthly.exe", "monthly " + v, true);
    Put("Scripts/Monthly.xlt", "monthly template " + v);
    Put("Scripts/Monthly.dat", "monthly options " + v);
    Put("Scripts/Personal.exe", "personal " + v, true);
    Put("Scripts/Personal.xlt", "personal template " + v);
    Put("Scripts/Personal.dat", "personal options " + v);
    // An options file not named after its script.
    Put("Scripts/Tradeledger.exe", "tradeledger " + v, true);
    Put("Scripts/Tradeledger.xlt", "tradeledger template " + v);
    Put("Scripts/Business.dat", "business options " + v);
    Put("Scripts/Testscript.xlt", "a template without its program");
  }

  // Takes the name below the installation folder with backslashes, as the prefix sees it, and
  // reads the host file it maps to.
  std::string Installed(const std::string& relative) const { return ReadHostFile(plat::HostPath(kFolder + relative)); }

  // Every file of the "v1" staging tree in the installation folder; the
  // template without its program left out.
  void ExpectStagedFilesInstalled() const {
    EXPECT_EQ(Installed("Tallystrand Receiver.exe"), FakeReceiver("v1"));
    EXPECT_EQ(Installed("libTallyCond.so"), "plug-in v1");
    EXPECT_EQ(Installed("TallyCond.html"), "help v1");
    for (std::string_view module : setup::kOnDemandModuleFiles)
      EXPECT_EQ(Installed(std::string(module)), "module v1") << module;
    EXPECT_EQ(Installed("Scripts\\Monthly.exe"), "monthly v1");
    EXPECT_EQ(Installed("Scripts\\Monthly.xlt"), "monthly template v1");
    EXPECT_EQ(Installed("Scripts\\Monthly.dat"), "monthly options v1");
    EXPECT_EQ(Installed("Scripts\\Personal.xlt"), "personal template v1");
    EXPECT_EQ(Installed("Scripts\\Personal.dat"), "personal options v1");
    EXPECT_EQ(Installed("Scripts\\Tradeledger.xlt"), "tradeledger template v1");
    EXPECT_EQ(Installed("Scripts\\Business.dat"), "business options v1");
    EXPECT_FALSE(plat::FileExists(kFolder + "Scripts\\Testscript.xlt"));
  }

  // Each problem becomes a non-fatal failure of its own, so all of them are shown and the test's
  // later checks still run.
  void InstallOk() {
    const setup::InstallLog log = setup::Install(stage_);
    for (const auto& p : log.problems) ADD_FAILURE() << p;
  }

  plat::test::TestPrefix prefix;
  // The host's own locale stays out of these runs unless a test names one.
  EnvOverride plainLocale_{"LC_ALL", "C"};
  // The path of the prefix under test, a folder inside the temporary one that the similarly named
  // member prefix owns.
  std::string prefix_;
  std::string stage_;
};

TEST_F(InstallTest, FreshInstallLaysOutFilesRegistryProfileAndFolders) {
  InstallOk();

  ExpectStagedFilesInstalled();
  const auto perms = fs::status(plat::HostPath(kFolder + "Scripts\\Monthly.exe")).permissions();
  // The scripts are programs too, so the copy has to carry over the executable permission and not
  // just the bytes.
  EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
  // Nothing but the receiver is a program in the installation folder: the
  // conduit starts the first *.exe there when the receiver's name is missing.
  const auto programs = plat::FindEntries(kFolder, "*.exe");
  // The scripts' own .exe files lie in the Scripts subfolder and do not count here. The fatal
  // check also guards the index below.
  ASSERT_EQ(programs.size(), 1u);
  EXPECT_EQ(programs[0].name, "Tallystrand Receiver.exe");

  EXPECT_EQ(plat::RegGetString(RegRoot::LocalMachine, kAppPaths, "Path"), "C:\\Program Files\\Tallystrand");
  const auto library = plat::RegGetString(RegRoot::LocalMachine, setup::kConduitKey, "Library");
  ASSERT_TRUE(library);
  EXPECT_EQ(*library, kFolder + "libTallyCond.so");
  EXPECT_FALSE(plat::RegGetValue(RegRoot::LocalMachine, setup::kConduitKey, "Action"))
      << "the HotSync action is the user's choice";

  EXPECT_EQ(ts::ReadSharedValue(ts::LaunchReceiverValue), 1u);
  EXPECT_EQ(ts::ReadSharedValue(ts::ExitReceiverValue), 0u);
  // This value must be absent altogether, which differs from the 0 expected for the one above.
  EXPECT_FALSE(ts::ReadSharedValue(ts::ExitReceiverUponCompletionValue));

  EXPECT_EQ(rcvr::ReceiverProfilePath(), "C:\\WINDOWS\\Tallystrand Receiver.INI");
  // The fallback "none" would show up here if the installation had not written the key.
  EXPECT_EQ(rcvr::ReceiverProfile().GetString(rcvr::kScriptsSection, rcvr::kScriptNameKey, "none"), "Monthly");

  EXPECT_TRUE(plat::FolderExists(kFolder + "Expense Reports"));
  EXPECT_TRUE(plat::FolderExists("C:\\WINDOWS\\TEMP\\ToTallystRcvr"));
}

TEST_F(InstallTest, LauncherStartsTheReceiverInItsFolderAndPrefix) {
  InstallOk();
  const std::string command = prefix_ + "/" + std::string(setup::kLauncherCommand);
  // Started from elsewhere, with another prefix in the environment.
  const std::string line = "cd / && TALLYSTRAND_PREFIX=/nonexistent " + setup::ShellQuote(command);
  ASSERT_EQ(std::system(line.c_str()), 0);
  const std::string folder = fs::canonical(plat::HostPath("C:\\Program Files\\Tallystrand")).string();
  EXPECT_EQ(ReadHostFile(prefix_ + "/started-in"), folder + "\n");

  const std::string entry = ReadHostFile(prefix_ + "/" + std::string(setup::kDesktopEntryFile));
  // The line breaks on both sides make the search match a whole line, so a longer or differently
  // quoted value does not pass.
  EXPECT_NE(entry.find("\nExec=" + setup::DesktopExecQuote(command) + "\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nPath=" + plat::HostPath("C:\\Program Files\\Tallystrand") + "\n"), std::string::npos)
      << entry;
}

TEST_F(InstallTest, RerunUpgradesProgramsAndKeepsUserData) {
  InstallOk();
  // What the user changed since.
  WriteHostFile(plat::HostPath(kFolder + "Scripts\\Monthly.dat"), "my own options");
  const rcvr::ProfileFile profile = rcvr::ReceiverProfile();
  ASSERT_TRUE(profile.WriteString(rcvr::kScriptsSection, rcvr::kScriptNameKey, "Personal"));
  ASSERT_TRUE(profile.WriteInt(rcvr::kConnectSection, rcvr::kSerialPortKey, 3));
  ts::WriteSharedValue(ts::LaunchReceiverValue, 0);
  ts::WriteSharedValue(ts::ExitReceiverValue, 1);
  // A fresh installation leaves "Action" unset, so this stands for the user's own choice, which
  // the upgrade has to keep although it handles the same key.
  ASSERT_TRUE(plat::RegSetDword(RegRoot::LocalMachine, setup::kConduitKey, "Action", 1));
  WriteHostFile(plat::HostPath(kFolder + "Expense Reports\\Trip.txt"), "a report");
  WriteHostFile(plat::HostPath(kFolder + "Expense Reports\\Trip - Monthly.xlsx"), "a workbook");
  // A receiver that is running while the upgrade replaces its file.
  std::ifstream running(plat::HostPath(kFolder + "Tallystrand Receiver.exe"), std::ios::binary);

  Stage("v2");
  InstallOk();

  EXPECT_EQ(Installed("Tallystrand Receiver.exe"), FakeReceiver("v2"));
  EXPECT_EQ(Installed("libTallyCond.so"), "plug-in v2");
  EXPECT_EQ(Installed("Scripts\\Monthly.exe"), "monthly v2");
  EXPECT_EQ(Installed("Scripts\\Monthly.xlt"), "monthly template v2");
  EXPECT_EQ(Installed("Scripts\\Monthly.dat"), "my own options");
  EXPECT_EQ(Installed("Expense Reports\\Trip.txt"), "a report");
  EXPECT_EQ(Installed("Expense Reports\\Trip - Monthly.xlsx"), "a workbook");
  // The stream was opened before the upgrade but is read only now. If the file was replaced by a
  // new one under its name, the open stream still sees the v1 bytes; writing into the old file
  // would show v2 here.
  std::stringstream old;
  old << running.rdbuf();
  EXPECT_EQ(old.str(), FakeReceiver("v1")) << "the running program's file was overwritten in place";

  // The fallbacks "" and -1 differ from the values set above, so a lost key cannot pass for a kept
  // one.
  EXPECT_EQ(profile.GetString(rcvr::kScriptsSection, rcvr::kScriptNameKey, ""), "Personal");
  EXPECT_EQ(profile.GetInt(rcvr::kConnectSection, rcvr::kSerialPortKey, -1), 3);
  EXPECT_EQ(ts::ReadSharedValue(ts::LaunchReceiverValue), 0u);
  EXPECT_EQ(ts::ReadSharedValue(ts::ExitReceiverValue), 1u);
  EXPECT_EQ(plat::RegGetDword(RegRoot::LocalMachine, setup::kConduitKey, "Action"), 1u);
  EXPECT_EQ(plat::RegGetString(RegRoot::LocalMachine, setup::kConduitKey, "Library"), kFolder + "libTallyCond.so");
  // No temporary file of the copies is left behind.
  EXPECT_TRUE(plat::FindEntries(kFolder, "*.setup-new").empty());
  EXPECT_TRUE(plat::FindEntries(kFolder + "Scripts", "*.setup-new").empty());
  // Matches names ending in a dot and six characters, the shape of a mkstemp suffix; no file
  // staged here has such an extension.
  EXPECT_TRUE(plat::FindEntries(kFolder, "*.??????").empty());
  EXPECT_TRUE(plat::FindEntries(kFolder + "Scripts", "*.??????").empty());
}

// The weekly forms placed their header by names they no longer carry: an
// options file kept from then gets the cells' addresses instead, and
// everything else in it stays as the user left it.
TEST(FormerNamesTest, HeaderValuesNamingAFormerNameBecomeItsCell) {
  const struct {
    const char* file;
    const char* text;
    const char* expected;  // null: left as it is
  } cases[] = {
      {"Septora.dat", "UserName=EmployeeName\r\nPurpose=B9\r\n", "UserName=D3\r\nPurpose=B9\r\n"},
      {"Heptora.dat", "UserName=EmployeeName\n", "UserName=B2\n"},  // each form its own cells
      {"septora.DAT", "Location= location  \nMileageLabel=MilesCaption", "Location= I5  \nMileageLabel=E13"},
      {"Septora.dat", "' UserName=EmployeeName\nEmployeeName\n", nullptr},  // a comment, no value
      {"Septora.dat", "UserName=EmployeeNames\nUserName=Employee Name\n", nullptr},
      {"Monthly.dat", "UserName=EmployeeName\n", nullptr},  // its form kept its names
      {"Septora.dat", "", nullptr},
  };
  // The replacement depends on the file: EmployeeName becomes D3 in Septora.dat but B2 in
  // Heptora.dat. The third case shows that the letter case of the file name and of the former name
  // does not matter, and that blanks around a value and a missing final line break survive.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.text);
    // No result means there is nothing to change, which a caller can tell from changed text
    // without comparing the two.
    const auto updated = setup::WithFormerNamesReplaced(c.file, c.text);
    if (c.expected)
      EXPECT_EQ(updated, std::optional<std::string>(c.expected));
    else
      EXPECT_FALSE(updated);
  }
}

TEST_F(InstallTest, AnUpgradeGivesAKeptWeeklyOptionsFileTheCellsForTheFormsFormerNames) {
  Put("Scripts/Septora.exe", "septora v1", true);
  Put("Scripts/Septora.xlt", "septora template v1");
  // The staged options file already uses the cell address. The kept file below must still win over
  // it, with just its one outdated value changed.
  Put("Scripts/Septora.dat", "UserName=D3\r\n");
  InstallOk();
  const std::string kept = "' my header\r\nUserName=EmployeeName\r\nPurpose=B9\r\n";
  WriteHostFile(plat::HostPath(kFolder + "Scripts\\Septora.dat"), kept);
  // Holds the same value as the weekly file, yet must come through untouched because the
  // replacement is tied to the file's name.
  WriteHostFile(plat::HostPath(kFolder + "Scripts\\Monthly.dat"), "UserName=EmployeeName\r\n");

  // Called directly instead of through InstallOk() because the log is needed: a change to a file
  // of the user's has to be mentioned in it.
  const setup::InstallLog log = setup::Install(stage_);
  for (const auto& p : log.problems) ADD_FAILURE() << p;
  EXPECT_EQ(Installed("Scripts\\Septora.dat"), "' my header\r\nUserName=D3\r\nPurpose=B9\r\n");
  EXPECT_EQ(Installed("Scripts\\Monthly.dat"), "UserName=EmployeeName\r\n");
  EXPECT_TRUE(std::any_of(log.done.begin(), log.done.end(),
                          [](const std::string& d) { return d.find("updated") != std::string::npos; }));
  EXPECT_TRUE(plat::FindEntries(kFolder + "Scripts", "*.setup-new").empty());
}

// An upgrade failing at any point of its writing: every installed file is
// the old one or the new one, whole, and no temporary is left.
TEST_F(InstallTest, AnUpgradeFailingAtAnyPointLeavesEachFileOldOrNew) {
  InstallOk();
  Stage("v2");
  const std::vector<std::string> files = {"Tallystrand Receiver.exe", "libTallyCond.so",      "TallyCond.html",
                                          "Scripts\\Monthly.exe",     "Scripts\\Monthly.xlt", "Scripts\\Personal.exe",
                                          "Scripts\\Tradeledger.xlt"};
  std::map<std::string, std::string> v1, v2;
  std::size_t bytes = 0;
  // The order matters: v2 is staged last, so the tree is at v2 for the failing upgrades below,
  // while the loop has collected the contents of both versions.
  for (auto [version, contents] : {std::pair{"v1", &v1}, std::pair{"v2", &v2}}) {
    Stage(version);
    for (const std::string& f : files) {
      // The list names files with backslashes for Installed(); the staging tree on the host needs
      // forward slashes.
      std::string host = f;
      std::replace(host.begin(), host.end(), '\\', '/');
      (*contents)[f] = ReadHostFile(stage_ + "/" + host);
    }
  }
  // The total size of the listed files in v2, from which WriteFaultPlans makes its rules.
  for (const std::string& f : files) bytes += v2[f].size();
  for (const std::string& rule : plat::test::WriteFaultPlans(bytes)) {
    SCOPED_TRACE(rule);
    {
      // The plan lives only in this inner block, so it is gone when the checks below read files
      // and search folders.
      plat::test::FaultPlan plan(rule);
      // The first open reads the registry, where a failure reads as no value.
      const bool ok = setup::Install(stage_).Ok();
      if (rule != "open 1") {
        EXPECT_FALSE(ok);
      }
    }
    for (const std::string& f : files) {
      // The prefix is not reset between rules, so later runs may start from a mixture in which
      // some files are already v2. Each file therefore has to match one version in full, but they
      // need not all match the same one.
      const std::string now = Installed(f);
      EXPECT_TRUE(now == v1[f] || now == v2[f]) << f << ": " << now;
    }
    EXPECT_TRUE(plat::FindEntries(kFolder, "*.??????").empty());
    EXPECT_TRUE(plat::FindEntries(kFolder + "Scripts", "*.??????").empty());
  }
  // An upgrade without faults must then complete, which shows that the failed ones left nothing
  // behind that blocks it.
  InstallOk();
  for (const std::string& f : files) EXPECT_EQ(Installed(f), v2[f]) << f;
}

TEST_F(InstallTest, SharedValueOfAnotherTypeCountsAsMissing) {
  // As the configuration dialog does: a REG_SZ "1" is no setting; a DWORD
  // the user chose, whatever its value, stays.
  ASSERT_TRUE(plat::RegSetString(RegRoot::CurrentUser, ts::SharedKey, ts::LaunchReceiverValue, "1"));
  // 7 is neither 0 nor 1, but its type is right, so it counts as set and must survive the
  // installation.
  ASSERT_TRUE(plat::RegSetDword(RegRoot::CurrentUser, ts::SharedKey, ts::ExitReceiverValue, 7));
  InstallOk();
  // Read as a raw registry value so that the type can be checked: the string "1" must have been
  // replaced by a DWORD 1.
  const auto launch = plat::RegGetValue(RegRoot::CurrentUser, ts::SharedKey, ts::LaunchReceiverValue);
  ASSERT_TRUE(launch);
  EXPECT_EQ(launch->type, plat::REG_DWORD);
  EXPECT_EQ(launch->dword, 1u);
  EXPECT_EQ(ts::ReadSharedValue(ts::ExitReceiverValue), 7u);
}

TEST_F(InstallTest, IncompleteStagingTreeIsReported) {
  fs::remove(stage_ + "/Tallystrand Receiver.exe");
  setup::InstallLog log = setup::Install(stage_);
  ASSERT_FALSE(log.Ok());
  EXPECT_NE(log.problems[0].find("Tallystrand Receiver.exe"), std::string::npos);
  EXPECT_FALSE(plat::FolderExists(kFolder)) << "nothing is installed without the receiver";

  // Puts the receiver back, then takes away the plug-in and all scripts, so this second run gets
  // past the point where the first one stopped.
  Stage("v1");
  fs::remove(stage_ + "/libTallyCond.so");
  fs::remove_all(stage_ + "/Scripts");
  log = setup::Install(stage_);
  ASSERT_EQ(log.problems.size(), 2u);
  EXPECT_NE(log.problems[0].find("report script"), std::string::npos) << log.problems[0];
  EXPECT_NE(log.problems[1].find("libTallyCond.so"), std::string::npos) << log.problems[1];
  // Without the plug-in there is nothing to register, so the conduit's key must not be created.
  EXPECT_FALSE(plat::RegKeyExists(RegRoot::LocalMachine, setup::kConduitKey));
  ASSERT_EQ(log.warnings.size(), 1u) << "the default script is not there";
  EXPECT_TRUE(plat::FileExists(kFolder + "Tallystrand Receiver.exe")) << "the rest is still installed";
}

TEST_F(InstallTest, APrefixPathADesktopEntryCannotHoldGetsNoEntry) {
  // The literal is split because a hex escape takes in every hex digit after it: written in one
  // piece, "\x01f" would be read as the single character 0x1F and the letter f would be lost.
  prefix_ = prefix.Host(
      "pre\x01"
      "fix");
  setenv("TALLYSTRAND_PREFIX", prefix_.c_str(), 1);
  const setup::InstallLog log = setup::Install(stage_);
  // One problem and no more: the shell launcher can quote this path and is still written, and only
  // the desktop entry is left out.
  ASSERT_EQ(log.problems.size(), 1u);
  EXPECT_EQ(log.problems[0], std::string(setup::kUnholdableDesktopPath) + prefix_ + "/tallystrand-receiver");
  EXPECT_TRUE(fs::exists(prefix_ + "/" + std::string(setup::kLauncherCommand)));
  EXPECT_FALSE(fs::exists(prefix_ + "/" + std::string(setup::kDesktopEntryFile)));
}

// A prefix on a small full file system: each problem names the real reason,
// and the scripts the staging folder has are not said to be missing.
TEST_F(InstallTest, AFullDiskIsReportedAsSuch) {
  const std::string small = prefix.Host("small");
  fs::create_directories(small);
  const std::string mount = "mount -t tmpfs -o size=96k tmpfs " + setup::ShellQuote(small) + " 2>/dev/null";
  // Mounting needs privileges an ordinary test run lacks, so the test is skipped there and does
  // not fail.
  if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  // 256 KiB cannot fit into the 96 KiB file system, whatever else has been written to it before.
  const std::string big(256 * 1024, 'x');
  Put("Tallystrand Receiver.exe", FakeReceiver("v1") + big, true);
  // This script is only a few bytes long and could still fit, in which case the problem that no
  // script could be installed would not arise.
  fs::remove(stage_ + "/Scripts/Tradeledger.exe");  // every staged script too big to fit
  Put("Scripts/Monthly.exe", big, true);
  Put("Scripts/Personal.exe", big, true);
  prefix_ = small + "/prefix";
  setenv("TALLYSTRAND_PREFIX", prefix_.c_str(), 1);
  const setup::InstallLog log = setup::Install(stage_);
  const std::string umount = "umount " + setup::ShellQuote(small);
  // Unmounted before the first fatal check, since a failing ASSERT leaves the function at once and
  // the mount would stay behind inside the temporary folder.
  std::system(umount.c_str());
  ASSERT_FALSE(log.Ok());
  int full = 0;
  for (const std::string& p : log.problems) {
    EXPECT_EQ(p.find("Input/output error"), std::string::npos) << p;
    EXPECT_EQ(p.find("no report script (*.exe)"), std::string::npos) << p;
    // The comparison adds 1 for each problem naming the full disk. At least 3 are expected, for
    // the receiver, Monthly.exe and Personal.exe; smaller files may fail too, so the count has no
    // upper limit.
    full += p.find(": No space left on device") != std::string::npos;
  }
  EXPECT_GE(full, 3) << "the receiver and both scripts";
  EXPECT_NE(
      std::find_if(log.problems.begin(), log.problems.end(),
                   [](const std::string& p) { return p.rfind("no report script could be installed from ", 0) == 0; }),
      log.problems.end());
  // The message is evaluated only when the check fails, and then the list has a first element.
  EXPECT_TRUE(log.warnings.empty()) << log.warnings[0];
}

TEST(StagingFolderTest, FoundBesideOrAboveTheProgram) {
  plat::test::TestPrefix prefix;
  const std::string bin = prefix.Host("build/bin");
  fs::create_directories(bin);
  EXPECT_FALSE(setup::FindStagingFolder(bin));
  fs::create_directories(prefix.Host("build/stage"));
  EXPECT_FALSE(setup::FindStagingFolder(bin)) << "a staging folder without the receiver is no build";
  WriteHostFile(prefix.Host("build/stage/Tallystrand Receiver.exe"), "x");
  EXPECT_EQ(setup::FindStagingFolder(bin), prefix.Host("build/stage"));
  WriteHostFile(prefix.Host("build/bin/stage/Tallystrand Receiver.exe"), "x");
  // With both folders complete, the one beside the program wins over the one above it.
  EXPECT_EQ(setup::FindStagingFolder(bin), prefix.Host("build/bin/stage"));
}

// An installed tree keeps the programs and plug-ins apart from the data; the
// installation gathers both, as from one staging tree.
TEST_F(InstallTest, InstallsFromTheInstalledDataAndModuleFolders) {
  const fs::path root = prefix.Host("usr");
  fs::create_directories(root / "bin");
  // Neither folder exists yet, so nothing may be found.
  EXPECT_FALSE(setup::FindInstalledFiles((root / "bin").string(), "../share/ts", "../lib/arch/ts"));
  for (const auto& entry : fs::recursive_directory_iterator(stage_)) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = entry.path().lexically_relative(stage_);
    const std::string ext = relative.extension().string();
    // Splits by extension while keeping the relative path: Scripts/Monthly.exe goes to
    // lib/arch/ts/Scripts and Scripts/Monthly.dat to share/ts/Scripts. The Scripts folder thus
    // exists on both sides, and the installation has to merge the two.
    const fs::path to = root / (ext == ".exe" || ext == ".so" ? "lib/arch/ts" : "share/ts") / relative;
    fs::create_directories(to.parent_path());
    fs::copy_file(entry.path(), to);
    fs::permissions(to, entry.status().permissions());
  }
  const auto tree = setup::FindInstalledFiles((root / "bin").string(), "../share/ts", "../lib/arch/ts");
  ASSERT_TRUE(tree);
  // The folders were given as "../share/ts" relative to bin, and the result is expected with the
  // ".." resolved.
  EXPECT_EQ(tree->data, (root / "share/ts").string());
  EXPECT_EQ(tree->modules, (root / "lib/arch/ts").string());
  const setup::InstallLog log = setup::Install(*tree);
  for (const auto& p : log.problems) ADD_FAILURE() << p;
  ExpectStagedFilesInstalled();
}

// The built program: installs from a named staging folder, sets the
// "ExitReceiver" value for a run, and refuses what it does not know.
TEST_F(InstallTest, ProgramInstallsAndSetsExitReceiver) {
  // Runs the program through the shell and collects both output streams in out. It returns the
  // exit status, or -1 when the command could not be started or did not exit normally: a status of
  // -1 fails WIFEXITED, so both cases end up the same.
  auto run = [](const std::string& args, std::string& out) {
    const std::string line = setup::ShellQuote(TS_SETUP_PROGRAM) + " " + args + " 2>&1";
    FILE* p = popen(line.c_str(), "r");
    out.clear();
    char buf[512];
    while (p && std::fgets(buf, sizeof buf, p)) out += buf;
    const int status = p ? pclose(p) : -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string out;
  ASSERT_EQ(run(setup::ShellQuote(stage_), out), 0) << out;
  EXPECT_EQ(Installed("Scripts\\Monthly.exe"), "monthly v1");
  EXPECT_NE(out.find(plat::HostPath("C:\\Program Files\\Tallystrand")), std::string::npos) << out;

  ASSERT_EQ(run("--exit-receiver 1", out), 0) << out;
  // The 0 is the value the installation above seeded; the next call in turn prints the 1 set here.
  EXPECT_EQ(out, "0\n");
  EXPECT_EQ(ts::ReadSharedValue(ts::ExitReceiverValue), 1u);
  ASSERT_EQ(run("--exit-receiver 0", out), 0) << out;
  EXPECT_EQ(out, "1\n");

  // The application menu entry goes where the desktop looks for it.
  const std::string data = prefix.Host("data home");
  // Behind the program's name the assignment is an ordinary operand, the second one, and a usage
  // error results. To reach the environment it has to stand in front, as in withData.
  ASSERT_EQ(run("--menu-entry " + setup::ShellQuote(stage_) + " XDG_DATA_HOME=x", out), 2) << "one folder only";
  const std::string withData = "XDG_DATA_HOME=" + setup::ShellQuote(data) + " ";
  const std::string line =
      withData + setup::ShellQuote(TS_SETUP_PROGRAM) + " --menu-entry " + setup::ShellQuote(stage_) + " >/dev/null";
  ASSERT_EQ(std::system(line.c_str()), 0);
  const std::string entry = ReadHostFile(data + "/applications/" + std::string(setup::kDesktopEntryFile));
  EXPECT_NE(entry.find("\nExec=" + setup::DesktopExecQuote(prefix_ + "/tallystrand-receiver") + "\n"),
            std::string::npos)
      << entry;

  EXPECT_EQ(run("--exit-receiver yes", out), 2);
  EXPECT_EQ(run("--no-such-option", out), 2);
  // The command line is well formed here and the installation itself fails, hence 1 and not the 2
  // of a usage error.
  EXPECT_EQ(run(setup::ShellQuote(prefix.Host("empty")), out), 1) << out;
}

}  // namespace

namespace {

// Locales compiled with localedef into a folder of their own (LOCPATH), so
// the test does not depend on the locales the machine has installed.
class RegionalSeedTest : public InstallTest {
 protected:
  // Runs once for the whole suite; the tests share the compiled locales through the static
  // members, which is why they are not built in SetUp().
  static void SetUpTestSuite() {
    folder_ = new plat::test::TestPrefix;
    for (const char* name : {"en_GB", "de_DE", "en_US"}) {
      const std::string command = "localedef -i " + std::string(name) + " -f UTF-8 " +
                                  setup::ShellQuote(folder_->Host(std::string(name) + ".UTF-8")) + " >/dev/null 2>&1";
      // The command stands on the left of && so that it runs for each locale even after an earlier
      // one failed; built_ stays false from the first failure on.
      built_ = std::system(command.c_str()) == 0 && built_;
    }
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    // A fatal failure in SetUp() keeps the test's body from running, so no test goes on without
    // its locales.
    ASSERT_TRUE(built_) << "localedef could not build en_GB, de_DE and en_US";
    InstallTest::SetUp();
  }

  // The seeded values, "name=value" in the registry's order; "" when none.
  static std::vector<std::string> International() {
    std::vector<std::string> values;
    // A value that cannot be read as a string is shown as "?", which lets a test see a value of
    // another type in the list.
    for (const std::string& name : plat::RegValueNames(RegRoot::CurrentUser, "Control Panel\\International"))
      values.push_back(name + "=" +
                       plat::RegGetString(RegRoot::CurrentUser, "Control Panel\\International", name).value_or("?"));
    return values;
  }
  void InstallUnder(const std::string& locale) {
    // Both overrides last until this function returns; then LC_ALL goes back to the "C" the base
    // fixture set. LC_ALL takes precedence over the other locale variables, so the host's own
    // settings have no say.
    EnvOverride path("LOCPATH", folder_->Host());
    EnvOverride all("LC_ALL", locale);
    InstallOk();
  }

  static inline plat::test::TestPrefix* folder_ = nullptr;
  static inline bool built_ = true;
};

TEST_F(RegionalSeedTest, ANewPrefixTakesTheLocalesDateTimeAndNumberFormats) {
  const struct {
    const char* locale;
    std::vector<std::string> values;
    plat::DateOrder order;
    plat::PaperSize paper;
  } cases[] = {
      {"en_GB.UTF-8",
       {"sShortDate=dd/MM/yy", "sTimeFormat=HH:mm:ss", "sDecimal=.", "sThousand=,", "iPaperSize=9"},
       plat::DateOrder::DayMonthYear,
       plat::PaperSize::A4},
      {"de_DE.UTF-8",
       {"sShortDate=dd.MM.yyyy", "sTimeFormat=HH:mm:ss", "sDecimal=,", "sThousand=.", "iPaperSize=9"},
       plat::DateOrder::DayMonthYear,
       plat::PaperSize::A4},
      {"en_US.UTF-8",
       {"sShortDate=MM/dd/yyyy", "sTimeFormat=hh:mm:ss tt", "s1159=AM", "s2359=PM", "sDecimal=.", "sThousand=,",
        "iPaperSize=1"},
       plat::DateOrder::MonthDayYear,
       plat::PaperSize::Letter},
      {"C", {}, plat::DateOrder::MonthDayYear, plat::PaperSize::Letter},
      {"POSIX", {}, plat::DateOrder::MonthDayYear, plat::PaperSize::Letter},
  };
  // The lists are compared in registry order, so the order of seeding counts too. "C" and "POSIX"
  // seed nothing, and their expected order and paper are what loading the settings gives without
  // stored values.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    plat::test::TestPrefix fresh;  // a new prefix for each locale
    InstallUnder(c.locale);
    EXPECT_EQ(International(), c.values);
    EXPECT_EQ(plat::ShortDateOrder(plat::LoadRegionalSettings()), c.order);
    EXPECT_EQ(plat::LoadRegionalSettings().paper, c.paper);
  }
}

TEST_F(RegionalSeedTest, ValuesAlreadyInThePrefixAreNeverChanged) {
  InstallUnder("en_GB.UTF-8");
  // The user's own choice since, and a value of another type.
  ASSERT_TRUE(plat::RegSetString(RegRoot::CurrentUser, "Control Panel\\International", "sShortDate", "yyyy-MM-dd"));
  // A deleted value counts as missing, so the next installation may fill it from the new locale.
  // The DWORD below still counts as present, although it is no usable separator.
  ASSERT_TRUE(plat::RegDeleteValue(RegRoot::CurrentUser, "Control Panel\\International", "sDecimal"));
  ASSERT_TRUE(plat::RegSetDword(RegRoot::CurrentUser, "Control Panel\\International", "sThousand", 0));
  InstallUnder("de_DE.UTF-8");
  // Only sDecimal comes from de_DE, as "," and at the end because it was added last. The user's
  // date format stays, the DWORD shows as "?", and the other two were stored by the first
  // installation.
  EXPECT_EQ(International(), (std::vector<std::string>{"sShortDate=yyyy-MM-dd", "sTimeFormat=HH:mm:ss", "sThousand=?",
                                                       "iPaperSize=9", "sDecimal=,"}));
  InstallUnder("C");
  // A locale that seeds nothing must not remove anything either, so the five values remain.
  EXPECT_EQ(International().size(), 5u);
}

}  // namespace

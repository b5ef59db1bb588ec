// hotsync end to end: the sample handheld, the recording test conduit, the
// registry of a private prefix.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "palm/pdb.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/testing/test_prefix.h"

namespace {

using plat::RegRoot;

// The last part of the key, Recorder, is also the conduit's name in the messages the tests look
// for.
const char kKey[] = "SOFTWARE\\HotSync Manager\\Conduits\\Recorder";

// The build and source trees: from the environment the test runner sets,
// else as this test was built.
std::string Tree(const char* name, const char* builtIn) {
  const char* v = std::getenv(name);
  // A variable that is set but empty counts as unset, so the built-in path is used instead of
  // paths starting at the root.
  return v && *v ? v : builtIn;
}
std::string SourceDir() { return Tree("TS_SOURCE_DIR", PALM_TEST_SOURCE_DIR); }
std::string Bin(const std::string& name) { return Tree("TS_BINARY_DIR", PALM_TEST_BINARY_DIR) + "/bin/" + name; }
std::string Lib(const std::string& name) { return Tree("TS_BINARY_DIR", PALM_TEST_BINARY_DIR) + "/lib/" + name; }

// A missing file reads as an empty string. The tests rely on this: an empty call record means that
// the conduit was never entered.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A final newline adds no empty line, so the size of the result is the number of lines written.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Gives each test its own prefix, handheld folder and call record. The programs run as child
// processes, so the tests steer the recording conduit through environment variables the children
// inherit, and see its work through the files it leaves and the captured output.
class HotSyncTest : public ::testing::Test {
 protected:
  // The environment outlives a single test, so the result and choice another test may have set are
  // cleared here. The handheld is built before the conduit is registered, and a failure in
  // building it keeps the test body from running.
  void SetUp() override {
    handheld = prefix.Host("handheld");
    record = prefix.Host("calls.txt");
    ::setenv("RECORDING_CONDUIT_LOG", record.c_str(), 1);
    ::unsetenv("RECORDING_CONDUIT_RESULT");
    ::unsetenv("RECORDING_CONDUIT_CHOICE");
    ASSERT_EQ(Run(Bin("make-handheld") + " " + SourceDir() + "/palm/sample/sample-handheld.json " + handheld), 0)
        << err;
    Register(Lib("libpalm_recording_conduit.so"));
  }

  // Takes a host path and stores it in the platform's form, which is how the messages show it
  // later. Calling it again replaces the library.
  void Register(const std::string& hostLibrary) {
    ASSERT_TRUE(plat::RegSetString(RegRoot::LocalMachine, kKey, "Library", plat::PlatformPath(hostLibrary)));
  }

  // The command goes through the shell, so callers can put variable assignments in front and must
  // quote paths with spaces. Each call overwrites out and err, so they have to be checked before
  // the next one. A program ended by a signal gives -1, which no expected exit code equals.
  int Run(const std::string& command) {
    const std::string o = prefix.Host("out.txt"), e = prefix.Host("err.txt");
    const int status = std::system((command + " >" + o + " 2>" + e).c_str());
    out = ReadFile(o);
    err = ReadFile(e);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int Sync() { return Run(Bin("hotsync") + " --handheld " + handheld); }
  // The record keeps growing over the runs of one test, so the calls of earlier runs come first.
  std::vector<std::string> Calls() { return Lines(ReadFile(record)); }

  plat::test::TestPrefix prefix;
  std::string handheld, record, out, err;
};

TEST_F(HotSyncTest, RunsTheConduitOverTheSampleHandheld) {
  // Set so that the name turns up in the OpenConduit line below; without this value the user is
  // empty, as in the configure test.
  plat::RegSetString(RegRoot::LocalMachine, "SOFTWARE\\HotSync Manager", "UserName", "Dana Whitcombe");
  ASSERT_EQ(Sync(), 0) << out << err;
  const std::vector<std::string> calls = Calls();
  // These calls must match in full and in this order: the name is asked for, the conduit is
  // opened, and then it lists the databases in the order of the sample. The sync type is 2 because
  // the test sets no action in the registry.
  const std::vector<std::string> expected = {
      "GetConduitName size=256",
      "OpenConduit syncType=2 progress=yes user=Dana Whitcombe handheld=" + plat::PlatformPath(handheld),
      "db TallystrandPrefs Tlyp/Tlys",
      "db Chicago Expo & Toronto Tlyd/Tlys",
      "db Feb Local Tlyd/Tlys",
      "db Jan Client Visits Tlyd/Tlys",
      "db Personal March 2026 Tlyd/Tlys",
      "db MemoDB DATA/memo",
      "db AddressDB DATA/addr",
  };
  ASSERT_GE(calls.size(), expected.size() + 4);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(calls[i], expected[i]);
  EXPECT_EQ(calls[9], "read TallystrandPrefs appinfo=none records=1 sizes=471 reset=0");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test: the
  // record count is fixed while the individual sizes stay open.
  EXPECT_EQ(calls[10].rfind("read Chicago Expo & Toronto appinfo=186 records=40 sizes=", 0), 0u) << calls[10];
  EXPECT_EQ(calls[11].rfind("read Feb Local appinfo=186 records=29 ", 0), 0u) << calls[11];
  EXPECT_EQ(calls[12].rfind("read Jan Client Visits appinfo=186 records=8 ", 0), 0u) << calls[12];
  EXPECT_EQ(calls[13].rfind("read Personal March 2026 appinfo=186 records=14 ", 0), 0u) << calls[13];
  EXPECT_NE(out.find("Recorder: walking the handheld"), std::string::npos) << out;
  EXPECT_NE(out.find("Recorder: OK"), std::string::npos) << out;

  // The reset reached the files: no record is dirty any more.
  palm::PdbDatabase db;
  std::string error;
  ASSERT_TRUE(palm::ReadPdbFile(handheld + "/db001.pdb", db, error)) << error;
  // 0x40 is the dirty bit, which make-handheld sets on an expense unless the description turns it
  // off. Reading the file again shows that the change was saved and not just made in memory.
  for (const palm::PdbRecord& r : db.records) EXPECT_EQ(r.attributes & 0x40, 0);

  const std::vector<std::string> log = Lines(ReadFile(prefix.Host("HotSync.log")));
  // One run with one conduit writes two lines, the start and the conduit's entry.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].rfind("HotSync started ", 0), 0u) << log[0];
  EXPECT_EQ(log[1], "Recorder [activity 20]");
}

TEST_F(HotSyncTest, NextActionCountsOnceThenActionApplies) {
  // Action is the lasting choice and NextAction overrides it once. The first run must use 6 and
  // set NextAction to 0, which counts as no override, so the second run falls back to 1.
  plat::RegSetDword(RegRoot::LocalMachine, kKey, "Action", 1);
  plat::RegSetDword(RegRoot::LocalMachine, kKey, "NextAction", 6);
  ASSERT_EQ(Sync(), 0) << err;
  EXPECT_EQ(plat::RegGetDword(RegRoot::LocalMachine, kKey, "NextAction"), 0u);
  EXPECT_NE(out.find("do nothing (action 6, this HotSync only)"), std::string::npos) << out;
  ASSERT_EQ(Sync(), 0) << err;
  // Keeps 22 characters of each OpenConduit line, just enough to include the one-digit sync type
  // and drop the rest.
  std::vector<std::string> syncTypes;
  for (const std::string& c : Calls())
    if (c.rfind("OpenConduit", 0) == 0) syncTypes.push_back(c.substr(0, 22));
  EXPECT_EQ(syncTypes, (std::vector<std::string>{"OpenConduit syncType=6", "OpenConduit syncType=1"}));
  EXPECT_EQ(Lines(ReadFile(prefix.Host("HotSync.log"))).size(), 4u);
}

TEST_F(HotSyncTest, AConduitFailureGivesANonzeroExit) {
  ::setenv("RECORDING_CONDUIT_RESULT", "0x4007", 1);
  // 0x4007 is 16391 in decimal, and the message shows both. The exit code is 1 here, while a
  // library that cannot be loaded gives 2 in the next test.
  EXPECT_EQ(Sync(), 1);
  EXPECT_NE(out.find("Recorder: failed, result 0x4007 (16391)"), std::string::npos) << out;
  EXPECT_NE(out.find("HotSync completed with errors"), std::string::npos) << out;
}

TEST_F(HotSyncTest, ReportsPlugInsThatCannotBeUsed) {
  const std::string junk = prefix.Host("drive_c/Conduits/Broken.so");
  // The folder must exist before the stream opens, since opening a file does not create its
  // parents. The prefix's drive_c is what the messages call C:.
  std::filesystem::create_directories(prefix.Host("drive_c/Conduits"));
  std::ofstream(junk) << "not a library";
  struct Case {
    // No value stands for a registry entry that is deleted instead of set.
    std::optional<std::string> library;
    const char* message;
  } cases[] = {
      {plat::PlatformPath(junk), "hotsync: conduit Recorder: cannot load C:\\Conduits\\Broken.so: "},
      {"C:\\Conduits\\Missing.so", "cannot load C:\\Conduits\\Missing.so: "},
      {std::nullopt,
       "no \"Library\" value (REG_SZ) under HKEY_LOCAL_MACHINE\\SOFTWARE\\HotSync Manager\\Conduits\\Recorder"},
  };
  for (const Case& c : cases) {
    if (c.library)
      plat::RegSetString(RegRoot::LocalMachine, kKey, "Library", *c.library);
    else
      plat::RegDeleteValue(RegRoot::LocalMachine, kKey, "Library");
    EXPECT_EQ(Sync(), 2);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  // None of the three failures reached a conduit function.
  EXPECT_EQ(ReadFile(record), "");

  // This library lacks two of the exports, which is reported on the error output but does not keep
  // the sync from succeeding.
  Register(Lib("libpalm_recording_conduit_lite.so"));
  EXPECT_EQ(Sync(), 0) << err;
  EXPECT_NE(err.find("does not export GetConduitInfo, CfgConduit"), std::string::npos) << err;
}

TEST_F(HotSyncTest, BadHandheldsAndUsageAreRefused) {
  EXPECT_EQ(Run(Bin("hotsync") + " --handheld " + prefix.Host("nowhere")), 2);
  EXPECT_NE(err.find("cannot attach the handheld"), std::string::npos) << err;
  // Put in after SetUp built a good handheld, so this one file is enough to refuse the whole
  // folder. Its five letters are the 5 bytes in the message.
  std::ofstream(handheld + "/db099.pdb") << "short";
  EXPECT_EQ(Sync(), 2);
  EXPECT_NE(err.find("db099.pdb: the file is 5 bytes long"), std::string::npos) << err;
  std::ofstream(prefix.Host("bad.json")) << R"({"user": {"name": "A"}})";
  // make-handheld exits with 1 for a bad description and puts the file name in front of the
  // reader's own error.
  EXPECT_EQ(Run(Bin("make-handheld") + " " + prefix.Host("bad.json") + " " + prefix.Host("hh2")), 1);
  EXPECT_NE(err.find("bad.json: reports: missing"), std::string::npos) << err;
  EXPECT_EQ(Run(Bin("hotsync")), 2);
  EXPECT_NE(err.find("usage:"), std::string::npos);
  EXPECT_EQ(Run(Bin("hotsync") + " --info --conduit Nobody"), 2);
  EXPECT_NE(err.find("no conduit named \"Nobody\""), std::string::npos) << err;
  // The modes exclude one another, so giving two is a usage error even though either is valid
  // alone.
  EXPECT_EQ(Run(Bin("hotsync") + " --info --configure"), 2);
  EXPECT_NE(err.find("give one of --handheld, --configure and --info"), std::string::npos) << err;
}

TEST_F(HotSyncTest, APrefixWithoutInstallationOrConduitIsRefused) {
  // The first folder is never created, and its name has spaces to check that the path survives in
  // the message; hence the quotes in the command below. The second will exist but register
  // nothing.
  const std::string empty = prefix.Host("never set up"), bare = prefix.Host("bare");
  EXPECT_EQ(Run("TALLYSTRAND_PREFIX='" + empty + "' " + Bin("hotsync") + " --handheld " + handheld), 2);
  EXPECT_NE(err.find("the prefix " + empty + " holds no installation; make one with tallystrand-setup"),
            std::string::npos)
      << err;
  // A hive with just its header line is enough to count as an installation, so the error moves on
  // from a missing setup to a missing conduit.
  plat::test::WriteHostFile(bare + "/system.reg", "REGEDIT4\r\n");
  // All three modes must give the same message. The folder hh is never made, so the conduit check
  // has to come before the handheld is attached.
  for (const char* command : {" --handheld hh", " --info", " --configure"}) {
    EXPECT_EQ(Run("TALLYSTRAND_PREFIX=" + bare + " " + Bin("hotsync") + command), 2) << command;
    EXPECT_NE(err.find("no conduit is registered under HKEY_LOCAL_MACHINE\\SOFTWARE\\HotSync "
                       "Manager\\Conduits; tallystrand-setup installs the Tallystrand conduit"),
              std::string::npos)
        << err;
  }
}

// What hotsync loads runs as the user: a conduit library others can write
// is not loaded, and a prefix another user owns or can write is not used at
// all (its hives name the libraries).
TEST_F(HotSyncTest, NothingOthersCanChangeIsLoaded) {
  // Works on a copy, so that opening up the permissions does not touch the built library the other
  // tests load.
  const std::string copy = prefix.Host("drive_c/Conduits/Recorder.so");
  std::filesystem::create_directories(prefix.Host("drive_c/Conduits"));
  std::filesystem::copy_file(Lib("libpalm_recording_conduit.so"), copy);
  std::filesystem::permissions(copy, std::filesystem::perms::all);
  Register(copy);
  EXPECT_EQ(Sync(), 2);
  EXPECT_NE(err.find("hotsync: conduit Recorder: not loading C:\\Conduits\\Recorder.so: other users can write "
                     "to it (mode 0777)"),
            std::string::npos)
      << err;
  EXPECT_EQ(ReadFile(record), "");

  // Back to a library that loads, so that the state of the prefix is the one thing wrong in the
  // cases below.
  Register(Lib("libpalm_recording_conduit.so"));
  struct Case {
    const char* what;
    std::filesystem::perms perms;
    bool stranger;
    const char* reason;
  } cases[] = {
      {"others can write", std::filesystem::perms::all, false, "other users can write to it (mode 0777)"},
      {"another user's", std::filesystem::perms::owner_all, true, "it belongs to another user (uid 12345)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.stranger && ::geteuid() != 0) continue;  // only root can give a folder away
    // The log may already hold lines from the sync above, so it is compared with its earlier
    // contents rather than with an empty file.
    const std::string log = ReadFile(prefix.Host("HotSync.log"));
    std::filesystem::permissions(prefix.Host(), c.perms);
    if (c.stranger) {
      // A group of -1 leaves the group as it is and changes the owner alone.
      ASSERT_EQ(::chown(prefix.Host().c_str(), 12345, static_cast<gid_t>(-1)), 0);
    }
    EXPECT_EQ(Sync(), 1);
    EXPECT_NE(err.find("hotsync: the prefix " + prefix.Host() + " cannot be used: " + c.reason +
                       ". Nothing was read from it or written to it; set TALLYSTRAND_PREFIX to a folder of "
                       "your own."),
              std::string::npos)
        << err;
    if (c.stranger) {
      // Undoes the case before the next one starts: first the owner, then below the mode 0700, so
      // that the sync after the loop finds a usable prefix.
      ASSERT_EQ(::chown(prefix.Host().c_str(), ::geteuid(), static_cast<gid_t>(-1)), 0);
    }
    std::filesystem::permissions(prefix.Host(), std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadFile(record), "");
    EXPECT_EQ(ReadFile(prefix.Host("HotSync.log")), log);
  }
  // The same setup works once the prefix is private again, so the refusals came from its owner and
  // mode.
  EXPECT_EQ(Sync(), 0) << err;
}

TEST_F(HotSyncTest, ConfigureSavesTheChoice) {
  // The choice is the action, then where it is saved: 1 as the default in Action, 2 as the
  // one-time NextAction. The cases build on each other: "2,2" leaves Action at the 6 saved before
  // it, and cancelling keeps both values. No value means that NextAction was never written.
  struct Case {
    const char* choice;
    std::optional<std::uint32_t> action, nextAction;
  } cases[] = {
      {"6,1", 6u, std::nullopt},
      {"2,2", 6u, 2u},
      {"cancel", 6u, 2u},
      {"6,2", 6u, 6u},
      // A new default also replaces the one-time action shown in the dialog.
      {"2,1", 2u, 0u},
  };
  for (const Case& c : cases) {
    ::setenv("RECORDING_CONDUIT_CHOICE", c.choice, 1);
    ASSERT_EQ(Run(Bin("hotsync") + " --configure"), 0) << err;
    if (std::string(c.choice) == "cancel") {
      EXPECT_NE(out.find("cancelled, nothing changed"), std::string::npos) << out;
    }
    EXPECT_EQ(plat::RegGetDword(RegRoot::LocalMachine, kKey, "Action"), c.action) << c.choice;
    EXPECT_EQ(plat::RegGetDword(RegRoot::LocalMachine, kKey, "NextAction"), c.nextAction) << c.choice;
  }
  const std::vector<std::string> calls = Calls();
  std::vector<std::string> cfg;
  for (const std::string& line : calls)
    if (line.rfind("CfgConduit", 0) == 0) cfg.push_back(line);
  // Five calls for five cases: the cancelled one opened the dialog too.
  ASSERT_EQ(cfg.size(), 5u);
  // The current action is the one in force before each choice: 2 with nothing set, then the saved
  // default 6, then 2 because NextAction wins over Action, still 2 after the cancel, and 6 at the
  // end.
  for (auto [i, current] : {std::pair{0, 2}, {1, 6}, {2, 2}, {3, 2}, {4, 6}})
    EXPECT_EQ(cfg[i],
              "CfgConduit type=0 size=352 version=1 blockSize=352 current=" + std::to_string(current) + " user=");
  // The third run was cancelled (checked on the registry above); the last
  // made 2 the default for the next HotSync too.
  ASSERT_EQ(Sync(), 0) << err;
  // Overwritten on each match, so the line of the latest sync is left.
  std::string lastOpen;
  for (const std::string& line : Calls())
    if (line.rfind("OpenConduit", 0) == 0) lastOpen = line;
  EXPECT_EQ(lastOpen.rfind("OpenConduit syncType=2 ", 0), 0u) << lastOpen;

  // Without CfgConduit the older ConfigureConduit is used.
  Register(Lib("libpalm_recording_conduit_lite.so"));
  ::setenv("RECORDING_CONDUIT_CHOICE", "6,2", 1);
  // The last case left this at 0. Deleting it makes sure the 6 found below was written by this
  // run, and lets the current action come from Action, which is 2.
  plat::RegDeleteValue(RegRoot::LocalMachine, kKey, "NextAction");
  ASSERT_EQ(Run(Bin("hotsync") + " --configure"), 0) << err;
  EXPECT_EQ(plat::RegGetDword(RegRoot::LocalMachine, kKey, "NextAction"), 6u);
  EXPECT_EQ(Calls().back(), std::string("ConfigureConduit action=2 key=") + kKey);
}

TEST_F(HotSyncTest, InfoPrintsNameVersionAndInformation) {
  ASSERT_EQ(Run(Bin("hotsync") + " --info"), 0) << err;
  // The line breaks are part of the texts, so a longer value on the same line would not match. The
  // version puts the major number in the high byte: 0x102 is 1.2.
  for (const char* line : {"Conduit Recorder\n", "  Name: Recorder (result 0)\n", "  Version: 1.2 (0x102)\n",
                           "  Information name: Recorder\n", "  Framework version: 1280 (0x500)\n",
                           "  Default action: 2 (0x2)\n", "  Next HotSync: handheld overwrites desktop (action 2)\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << out;
  const std::vector<std::string> calls = Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "GetConduitInfo type=0 size=256 request=1,80"), calls.end());
}

}  // namespace

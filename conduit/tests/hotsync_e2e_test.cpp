// Whole HotSyncs: handhelds written by make-handheld, synchronised by the
// real hotsync with the built plug-in, transfer files read back with the
// receiver's reader.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "palm/pdb.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/testing/fault_plan.h"
#include "platform/testing/test_prefix.h"
#include "transfer/shared_settings.h"
#include "transfer/transfer_records.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr char kSharedKey[] = "SOFTWARE\\Brightfold\\Tallystrand";
constexpr char kConduitKey[] = "SOFTWARE\\HotSync Manager\\Conduits\\Tallystrand";
constexpr char kInstallFolder[] = "C:\\Program Files\\Tallystrand\\";

// Without TS_BINARY_DIR the programs are looked for below the current folder.
std::string Binary(const std::string& relative) {
  const char* dir = std::getenv("TS_BINARY_DIR");
  return std::string(dir ? dir : ".") + "/" + relative;
}

// Protects spaces and other shell characters in a path. The text itself must not contain a single
// quote, which would end the quoting.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// A host path inside the prefix in force (tests of tables make one per case).
std::string Here(const std::string& relative) { return plat::PrefixHostPath() + "/" + relative; }

// A file that does not exist reads as an empty string, so a missing HotSync log gives no entries.
std::string ReadText(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

json Expense(const char* date, const char* category, const char* amount) {
  return {{"date", date},     {"time", "12:15"},   {"category", category},
          {"amount", amount}, {"payment", "Cash"}, {"description", "lunch"}};
}

// Expense i falls on March 10 + i and costs 10 + i and a quarter, so three expenses come back as
// 1025, 1125 and 1225. Up to 22 expenses keep the date inside March.
json Report(const std::string& database, int expenses) {
  json r = {{"title", database + " title"}, {"database", database},   {"location", "Boston"},
            {"purpose", "Visit"},           {"cashAdvance", "10.00"}, {"expenses", json::array()}};
  for (int i = 0; i < expenses; ++i)
    r["expenses"].push_back(
        Expense(("2026-03-" + std::to_string(10 + i)).c_str(), "Lunch", (std::to_string(10 + i) + ".25").c_str()));
  return r;
}

// Runs the built programs as child processes against a prefix of its own and then looks at what
// they left: drop folder, registry, logs and handheld files. The helpers resolve paths through the
// prefix in force, so after a test creates another TestPrefix they work on that one.
class HotSync : public ::testing::Test {
 protected:
  // Tests that loop over cases call this again after making a new prefix, because the plug-in's
  // registration and the handheld folder belong to the prefix in which they were set.
  void SetUp() override {
    plat::CreateFolderPath(plat::WindowsFolder());
    plat::RegSetString(plat::RegRoot::LocalMachine, kConduitKey, "Library", Binary("lib/libTallyCond.so"));
    handheld_ = Here("handheld");
  }

  // Writes the handheld from a description; extra files may follow.
  void MakeHandheld(const json& reports) {
    json description = {{"user",
                         {{"name", "Dana Whitcombe"},
                          {"company", "Harrow & Lyle"},
                          {"mileageRate", "0.325"},
                          {"homeCurrency", {{"name", "US Dollar"}, {"prefix", "$"}}}}},
                        {"reports", reports}};
    const std::string file = Here("handheld.json");
    plat::test::WriteHostFile(file, description.dump(2));
    ASSERT_EQ(Run(Binary("bin/make-handheld") + " " + Quote(file) + " " + Quote(handheld_)), 0);
  }

  // The rules lie in the handheld's own folder, one to a line: operation, database, record index
  // and result.
  void Faults(const std::string& rules) { plat::test::WriteHostFile(handheld_ + "/faults", rules); }

  // The handheld's database of that name, as its file now holds it.
  palm::PdbDatabase Database(const std::string& name) {
    // Looks for the name stored inside each database file, as the file name need not match it.
    // Files that cannot be parsed are passed over.
    for (const auto& e : fs::directory_iterator(handheld_)) {
      palm::PdbDatabase db;
      std::string error;
      if (e.path().extension() == ".pdb" && palm::ReadPdbFile(e.path().string(), db, error) && db.name == name)
        return db;
    }
    // The empty database returned below has no dirty records, so without this failure a missing
    // database would satisfy EXPECT_FALSE(AnyDirty(...)).
    ADD_FAILURE() << "no database " << name;
    return {};
  }
  void RemoveDatabase(const std::string& name) {
    for (const auto& e : fs::directory_iterator(handheld_)) {
      palm::PdbDatabase db;
      std::string error;
      if (e.path().extension() == ".pdb" && palm::ReadPdbFile(e.path().string(), db, error) && db.name == name)
        fs::remove(e.path());
    }
  }
  // One record with the bit set is enough; a database without records gives false.
  static bool AnyDirty(const palm::PdbDatabase& db) {
    for (const auto& r : db.records)
      if (r.attributes & 0x40) return true;
    return false;
  }

  int Run(const std::string& command) {
    // Output is appended to one file in the prefix, so make-handheld and hotsync messages stay
    // together and can be printed when a check fails.
    const int status = std::system((command + " >>" + Quote(Here("output.txt")) + " 2>&1").c_str());
    // std::system returns a wait status and not the exit code. -1 stands for a shell that did not
    // exit normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int RunHotSync() { return Run(Binary("bin/hotsync") + " --handheld " + Quote(handheld_)); }

  static std::string DropFolder() { return ts::GetDropFolder(); }
  static std::vector<std::string> DropFiles() {
    std::vector<std::string> names;
    for (const auto& e : plat::FindEntries(DropFolder(), "*")) names.push_back(e.name);
    return names;
  }
  // The content is a dummy; the tests check just that the name is still listed.
  static void PutInDropFolder(const std::string& name) {
    plat::test::WriteHostFile(plat::HostPath(DropFolder() + "\\" + name), "old");
  }

  struct Transfer {
    ts::ResultCode code = 0;
    std::string user, title;
    std::vector<std::int32_t> amounts;
  };
  static Transfer Read(const std::string& file) {
    static ts::TransferData data;
    ts::RecordFile rf;
    Transfer t;
    t.code = ts::ReadTransferFile(rf, plat::HostPath(DropFolder() + "\\" + file), data);
    // The values are copied out before the release, because the expenses are held through pointers
    // in the shared data. The static buffer is reused by the next call, so two reads must not
    // overlap.
    t.user = data.user.userName;
    t.title = data.report.title;
    for (int i = 0; i < data.expenseCount; ++i) t.amounts.push_back(data.expenses[i]->record.amount);
    ts::ReleaseTransferData(data);
    return t;
  }

  // "<text> [activity n]" lines of this HotSync's log section.
  std::vector<std::string> LogEntries() {
    std::vector<std::string> entries;
    std::istringstream in(ReadText(Here("HotSync.log")));
    for (std::string line; std::getline(in, line);)
      if (line.rfind("HotSync started", 0) != 0) entries.push_back(line);
    return entries;
  }
  static std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& m : plat::test::MessageBoxes()) texts.push_back(m.text);
    return texts;
  }

  // A receiver stand-in that records its folder and argument count.
  std::string InstallReceiver(const std::string& platformPath) {
    const std::string host = plat::HostPath(platformPath);
    const std::string marker = Here("receiver-started");
    // The script writes one line such as "/path/to/folder|0": its working folder and the number of
    // arguments it was given. The newline at the end completes the line that Started() waits for.
    plat::test::WriteHostFile(host, "#!/bin/sh\nprintf '%s|%s' \"$(pwd)\" \"$#\" > '" + marker + "'\n");
    // Without execute permission the script could not be started as a program.
    fs::permissions(host, fs::perms::owner_all);
    return marker;
  }
  // A start that happened has written its line within seconds; one that
  // should not happen is given a second.
  static std::optional<std::string> Started(const std::string& marker, int tries = 100) {
    for (int i = 0; i < tries; ++i) {
      std::ifstream in(marker);
      std::string line;
      // The shell creates the marker before printf fills it, so an empty file means "not yet" and
      // the loop goes on.
      if (in && std::getline(in, line) && !line.empty()) return line;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }
  static std::string HostFolder(const std::string& platformFolder) {
    std::string host = plat::HostPath(platformFolder);
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    // Resolves links and dots so that the path can be compared with the folder the script printed.
    // The folder must exist, since fs::canonical throws otherwise; installing the receiver there
    // first sees to that.
    return fs::canonical(host).string();
  }
  static std::optional<std::uint32_t> Shared(const char* name) {
    return plat::RegGetDword(plat::RegRoot::CurrentUser, kSharedKey, name);
  }
  static void SetShared(const char* name, std::uint32_t value) {
    plat::RegSetDword(plat::RegRoot::CurrentUser, kSharedKey, name, value);
  }

  plat::test::TestPrefix prefix_;
  std::string handheld_;
};

TEST_F(HotSync, EveryExpenseDatabaseBecomesOneTransferFile) {
  MakeHandheld(json::array({Report("Trip to Boston", 2), Report("Jan Lunches", 1), Report("Q1", 3)}));
  // A file left from an earlier HotSync must survive the new transfer.
  PutInDropFolder("NotImportedYet");

  EXPECT_EQ(RunHotSync(), 0) << ReadText(Here("output.txt"));

  // File names are the database names without their spaces: "Trip to Boston" becomes TriptoBoston.
  EXPECT_EQ(DropFiles(), (std::vector<std::string>{"JanLunches", "NotImportedYet", "Q1", "TriptoBoston"}));
  const Transfer q1 = Read("Q1");
  EXPECT_EQ(q1.code, 0);
  EXPECT_EQ(q1.user, "Dana Whitcombe");
  EXPECT_EQ(q1.title, "Q1 title");
  EXPECT_EQ(q1.amounts, (std::vector<std::int32_t>{1025, 1125, 1225}));
  EXPECT_EQ(Read("TriptoBoston").amounts.size(), 2u);
  EXPECT_EQ(LogEntries(), std::vector<std::string>{"Tallystrand [activity 20]"});
  EXPECT_TRUE(Messages().empty());
  // The preferences database is on the list too: its flags are reset along with those of the
  // reports.
  for (const char* db : {"TallystrandPrefs", "Trip to Boston", "Jan Lunches", "Q1"})
    EXPECT_FALSE(AnyDirty(Database(db))) << db;
}

// A prefix nobody has used yet has no Windows folder, no TEMP and no drop
// folder: the first HotSync makes them all and writes its files.
TEST_F(HotSync, FirstHotSyncOnAFreshPrefixMakesTheDropFolder) {
  plat::test::TestPrefix fresh;
  // SetUp() is not called for this prefix, because it would create the very Windows folder whose
  // absence is being tested. The plug-in and the handheld folder are therefore set by hand.
  plat::RegSetString(plat::RegRoot::LocalMachine, kConduitKey, "Library", Binary("lib/libTallyCond.so"));
  handheld_ = Here("handheld");
  MakeHandheld(json::array({Report("Trip to Boston", 2)}));
  // Checks the starting point: making the handheld must not have created the folder already.
  ASSERT_FALSE(plat::FolderExists(plat::WindowsFolder()));

  EXPECT_EQ(RunHotSync(), 0) << ReadText(Here("output.txt"));

  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(DropFiles(), std::vector<std::string>{"TriptoBoston"});
  EXPECT_EQ(Read("TriptoBoston").amounts, (std::vector<std::int32_t>{1025, 1125}));
  EXPECT_EQ(LogEntries(), std::vector<std::string>{"Tallystrand [activity 20]"});
}

TEST_F(HotSync, NamesDifferingInSpacesKeepAFileEach) {
  MakeHandheld(json::array({Report("A B", 1), Report("AB", 2)}));
  EXPECT_EQ(RunHotSync(), 0);
  // Both names shrink to AB, so the second database gets the suffix ~2. The titles below show
  // which report went into which file.
  EXPECT_EQ(DropFiles(), (std::vector<std::string>{"AB", "AB~2"}));
  EXPECT_EQ(Read("AB").title, "A B title");
  EXPECT_EQ(Read("AB~2").title, "AB title");
}

// Two handhelds synchronised at once on one PC: the second HotSync waits for
// the first, and every report of both arrives, once, with its flags reset.
TEST_F(HotSync, TwoAtOnceEachDeliverEveryReport) {
  const std::string first = handheld_ + "-one", second = handheld_ + "-two";
  json one = json::array(), two = json::array();
  for (int i = 0; i < 6; ++i) {
    one.push_back(Report("One " + std::to_string(i), 2));
    two.push_back(Report("Two " + std::to_string(i), 1));
  }
  std::vector<std::string> expected;
  for (int i = 0; i < 6; ++i) expected.push_back("One" + std::to_string(i));
  for (int i = 0; i < 6; ++i) expected.push_back("Two" + std::to_string(i));
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    // Files left from the previous round would make the list look complete even if a report failed
    // to arrive in this one.
    fs::remove_all(plat::HostPath(DropFolder()));
    handheld_ = first;
    MakeHandheld(one);
    handheld_ = second;
    MakeHandheld(two);
    const std::string sync = Binary("bin/hotsync") + " --handheld ";
    // Both programs run in the background of one subshell. Waiting for each by job number makes
    // the group's status 0 only if both end with 0; a plain wait would drop their results.
    EXPECT_EQ(Run("(" + sync + Quote(first) + " & " + sync + Quote(second) + " & wait %1 && wait %2)"), 0)
        << ReadText(Here("output.txt"));

    EXPECT_EQ(DropFiles(), expected);
    for (int i = 0; i < 6; ++i) {
      const std::string n = std::to_string(i);
      EXPECT_EQ(Read("One" + n).title, "One " + n + " title");
      EXPECT_EQ(Read("Two" + n).title, "Two " + n + " title");
      // Database() searches the folder in handheld_, so it has to be switched before each look at
      // the other handheld.
      handheld_ = first;
      EXPECT_FALSE(AnyDirty(Database("One " + n)));
      handheld_ = second;
      EXPECT_FALSE(AnyDirty(Database("Two " + n)));
    }
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(HotSync, EmptyDatabaseIsSkippedAndTheReceiverStillStarts) {
  // A report without expenses gives neither a file nor a message, and it does not stop the one
  // after it.
  MakeHandheld(json::array({Report("Nothing yet", 0), Report("March", 1)}));
  const std::string marker = InstallReceiver(std::string(kInstallFolder) + "Tallystrand Receiver.exe");
  SetShared("LaunchReceiver", 1);
  EXPECT_EQ(RunHotSync(), 0);
  EXPECT_EQ(DropFiles(), std::vector<std::string>{"March"});
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Started(marker), HostFolder(kInstallFolder) + "|0");
  // ExitReceiver was never set here, and the request still gets written, as 0.
  EXPECT_EQ(Shared("ExitReceiverUponCompletion"), 0u);
}

TEST_F(HotSync, MissingDatabasesAreReportedAndTheDropFolderKept) {
  struct Case {
    const char* what;
    bool withPreferences;
    int reports;
    const char* message;
  };
  // The two rows tell the messages apart. With reports but no preferences the text speaks of
  // missing expense records; with preferences but no reports it tells the user to create expense
  // data first.
  const Case cases[] = {
      {"no preferences", false, 1, "No expense records exist in the Palm Organizer expense database file.  "},
      {"no expense database", true, 0,
       "No expense information exists on the Palm Organizer.  Use the Tallystrand "
       "application on the Palm Organizer to first create expense data.  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::test::TestPrefix prefix;
    SetUp();
    json reports = json::array();
    for (int i = 0; i < c.reports; ++i) reports.push_back(Report("R" + std::to_string(i), 1));
    MakeHandheld(reports);
    // make-handheld is given user data in both rows, so the preferences have to be taken away
    // afterwards.
    if (!c.withPreferences) RemoveDatabase("TallystrandPrefs");
    const std::string marker = InstallReceiver(std::string(kInstallFolder) + "Tallystrand Receiver.exe");
    SetShared("LaunchReceiver", 1);
    PutInDropFolder("Untouched");

    EXPECT_EQ(RunHotSync(), 0);  // the conduit's own failures count as success
    EXPECT_EQ(DropFiles(), std::vector<std::string>{"Untouched"});
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(LogEntries(), std::vector<std::string>{"Tallystrand [activity 20]"});
    EXPECT_FALSE(fs::exists(marker));
    // The flags stay set, so the records still count as changed on the handheld.
    for (int i = 0; i < c.reports; ++i) EXPECT_TRUE(AnyDirty(Database("R" + std::to_string(i))));
  }
}

TEST_F(HotSync, FailingFifthRecordEndsTheTransfer) {
  MakeHandheld(json::array({Report("Early", 1), Report("Broken", 7), Report("Late", 1)}));
  // Record indexes start at 0, so 4 is the fifth. The result 0x4007 is the 16391 shown in the
  // message below.
  Faults("read-record Broken 4 0x4007\n");
  SetShared("LaunchReceiver", 1);
  const std::string marker = InstallReceiver(std::string(kInstallFolder) + "Tallystrand Receiver.exe");

  EXPECT_NE(RunHotSync(), 0);  // a Sync Manager failure reaches the HotSync Manager

  // Early was finished before the failure and stays delivered. Broken leaves no partial file
  // although four of its records were read, and Late is not reached.
  EXPECT_EQ(DropFiles(), std::vector<std::string>{"Early"});
  EXPECT_EQ(Messages(), std::vector<std::string>{"An error occurred reading expense information from an expense "
                                                 "database file on the Palm Organizer.  The requested record has "
                                                 "either been deleted or archived. (SyncError = 16391)"});
  EXPECT_EQ(LogEntries(), std::vector<std::string>{"Tallystrand [activity 21]"});
  EXPECT_TRUE(AnyDirty(Database("Broken")));
  EXPECT_TRUE(AnyDirty(Database("Late")));
  // Flags are reset database by database and not at the end of the whole transfer, so a delivered
  // report is not marked dirty because a later one failed.
  EXPECT_FALSE(AnyDirty(Database("Early")));
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(HotSync, DoNothingLeavesNoTrace) {
  MakeHandheld(json::array({Report("Week", 2)}));
  // NextAction holds an action for the coming HotSync alone; 6 is the value the dialog stores for
  // "Do Nothing".
  plat::RegSetDword(plat::RegRoot::LocalMachine, kConduitKey, "NextAction", 6);
  SetShared("LaunchReceiver", 1);
  EXPECT_EQ(RunHotSync(), 0);
  EXPECT_FALSE(plat::FolderExists(plat::WindowsFolder() + "\\TEMP"));
  EXPECT_TRUE(LogEntries().empty());
  EXPECT_FALSE(fs::exists(Here("messages.log")));
  EXPECT_TRUE(AnyDirty(Database("Week")));
  EXPECT_TRUE(AnyDirty(Database("TallystrandPrefs")));
  // The value is absent and not 0, so the step that starts the receiver was not entered, although
  // LaunchReceiver asks for it.
  EXPECT_EQ(Shared("ExitReceiverUponCompletion"), std::nullopt);
}

TEST_F(HotSync, NameThatWouldLeaveTheDropFolderIsRefused) {
  MakeHandheld(json::array({Report("First", 1), Report("../../Outside", 1)}));
  // Unlike a missing database, which ends with 0, a report that could not be written makes the
  // program fail.
  EXPECT_EQ(RunHotSync(), 1) << "a report that did not arrive fails the HotSync";
  EXPECT_EQ(LogEntries(), std::vector<std::string>{"Tallystrand [activity 21]"});
  EXPECT_EQ(DropFiles(), std::vector<std::string>{"First"});
  EXPECT_EQ(Messages(), std::vector<std::string>{"An error occurred opening a datafile.  "});
  // A listing of the drop folder would not show a file that landed outside it, so two places
  // further up are checked directly.
  EXPECT_FALSE(fs::exists(plat::HostPath(plat::WindowsFolder() + "\\Outside")));
  EXPECT_FALSE(fs::exists(plat::HostPath("C:\\Outside")));
  EXPECT_TRUE(AnyDirty(Database("../../Outside")));
}

TEST_F(HotSync, LaunchValueDecidesWhetherTheReceiverStarts) {
  struct Case {
    const char* what;
    std::optional<std::uint32_t> launch;
    bool asText;
    bool started;
    std::optional<std::uint32_t> after;
  };
  // 1 starts the receiver at each HotSync and is kept. 2 starts it once and is then set to 0. A
  // text "1" is not a number value, so nothing starts, and reading it as a number still finds
  // nothing afterwards.
  const Case cases[] = {
      {"0", 0u, false, false, 0u},
      {"1", 1u, false, true, 1u},
      {"2", 2u, false, true, 0u},
      {"text 1", std::nullopt, true, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::test::TestPrefix prefix;
    SetUp();
    MakeHandheld(json::array({Report("Week", 1)}));
    const std::string marker = InstallReceiver(std::string(kInstallFolder) + "Tallystrand Receiver.exe");
    if (c.launch) SetShared("LaunchReceiver", *c.launch);
    if (c.asText) plat::RegSetString(plat::RegRoot::CurrentUser, kSharedKey, "LaunchReceiver", "1");
    // Set in each row, so that the checks below can show it being passed on as
    // ExitReceiverUponCompletion just when the receiver is started.
    SetShared("ExitReceiver", 1);

    EXPECT_EQ(RunHotSync(), 0);
    // A start that is expected gets the full wait. One that is not gets 20 tries, about a second,
    // because that wait is used up each time the test passes.
    EXPECT_EQ(Started(marker, c.started ? 100 : 20).has_value(), c.started);
    if (c.started) {
      EXPECT_EQ(Started(marker), HostFolder(kInstallFolder) + "|0");
    }
    EXPECT_EQ(Shared("LaunchReceiver"), c.after);
    EXPECT_EQ(Shared("ExitReceiverUponCompletion"), c.started ? std::optional<std::uint32_t>(1u) : std::nullopt);
    EXPECT_TRUE(Messages().empty());
  }
}

TEST_F(HotSync, ReceiverIsFoundInstalledOrRegistered) {
  constexpr char kAppPaths[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tallystrand Receiver.exe";
  struct Case {
    const char* what;
    const char* program;     // where the stand-in is installed, or nullptr
    const char* registered;  // the App Paths "Path", or nullptr
    const char* folder;      // the working folder it must get
    const char* message;     // nullptr when started
  };
  // In the first row the install folder wins over a registered path where nothing is installed.
  // The second shows that a program of another name in the install folder is started as well. The
  // third has just the registered path, given without a closing backslash, and the last has
  // neither and expects the message.
  const Case cases[] = {
      {"installed", "C:\\Program Files\\Tallystrand\\Tallystrand Receiver.exe", "D:\\Apps\\Ts",
       "C:\\Program Files\\Tallystrand\\", nullptr},
      {"another program there", "C:\\Program Files\\Tallystrand\\Setup.exe", nullptr,
       "C:\\Program Files\\Tallystrand\\", nullptr},
      {"registered", "D:\\Apps\\Ts\\Tallystrand Receiver.exe", "D:\\Apps\\Ts", "D:\\Apps\\Ts", nullptr},
      {"neither", nullptr, nullptr, nullptr,
       "An error occurred reading the Tallystrand Receiver application path from the "
       "Registry.  Please install the Tally Strand Receiver application.  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::test::TestPrefix prefix;
    SetUp();
    MakeHandheld(json::array({Report("Week", 1)}));
    SetShared("LaunchReceiver", 1);
    std::string marker;
    if (c.program) marker = InstallReceiver(c.program);
    if (c.registered) plat::RegSetString(plat::RegRoot::LocalMachine, kAppPaths, "Path", c.registered);

    EXPECT_EQ(RunHotSync(), 0);
    if (c.message) {
      EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    } else {
      EXPECT_TRUE(Messages().empty());
      // The receiver must start in the folder where it was found and without arguments, hence the
      // "|0".
      EXPECT_EQ(Started(marker), HostFolder(c.folder) + "|0");
    }
    // Holds for the row without a receiver too: the exit request is written whether or not a
    // program is found.
    EXPECT_EQ(Shared("ExitReceiverUponCompletion"), 0u);
  }
}

TEST_F(HotSync, ExitRequestIsWrittenBeforeAStartThatFails) {
  MakeHandheld(json::array({Report("Week", 1)}));
  InstallReceiver(std::string(kInstallFolder) + "Tallystrand Receiver.exe");
  SetShared("LaunchReceiver", 1);
  SetShared("ExitReceiver", 1);
  int status = 0;
  {
    // The inner block limits the plan to this one HotSync; it is gone before the results are
    // checked.
    plat::test::FaultPlan plan("start 2");
    status = RunHotSync();
  }
  // A receiver that does not start is no failed HotSync, since the reports were delivered.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Shared("ExitReceiverUponCompletion"), 1u);
  ASSERT_EQ(Messages().size(), 1u);
  // The first 60 characters are enough to recognise the message, which breaks off inside the word
  // "application".
  EXPECT_EQ(Messages()[0].substr(0, 60), "An error occurred reading the Tallystrand Receiver applicati");
  EXPECT_EQ(DropFiles(), std::vector<std::string>{"Week"});  // the files stay
}

}  // namespace

namespace {

// hotsync --configure runs the dialog unattended and keeps what it reports.
TEST_F(HotSync, ConfigurationIsSavedByTheHotSyncManager) {
  struct Case {
    const char* clicks;
    std::optional<std::uint32_t> action, nextAction;
  };
  // 1007 chooses action 6. With 1003 the choice is permanent and goes to Action; without it, it
  // goes to NextAction. After a cancel neither holds a choice.
  const Case cases[] = {
      {"1007,1003,1", 6u, std::nullopt},  // permanent
      {"1007,1", std::nullopt, 6u},       // next HotSync only
      {"1007,2", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clicks);
    plat::test::TestPrefix prefix;
    SetUp();
    // The child process inherits the variable, which is how the clicks reach the dialog inside
    // hotsync. It is removed right after the run so that later programs start without it.
    plat::SetEnv("TALLYSTRAND_DIALOG_CLICKS", std::string(c.clicks));
    // Cancelling the dialog is not an error, so the third row ends with 0 as well.
    EXPECT_EQ(Run(Binary("bin/hotsync") + " --configure"), 0);
    plat::SetEnv("TALLYSTRAND_DIALOG_CLICKS", std::nullopt);
    EXPECT_EQ(plat::RegGetDword(plat::RegRoot::LocalMachine, kConduitKey, "Action"), c.action);
    const auto next = plat::RegGetDword(plat::RegRoot::LocalMachine, kConduitKey, "NextAction");
    // A NextAction that is missing and one stored as 0 count as the same here, whereas Action
    // above has to be really absent.
    EXPECT_EQ(next.value_or(0), c.nextAction.value_or(0));
    // Expected after the cancelled dialog too, because the defaults are stored on opening.
    EXPECT_EQ(Shared("LaunchReceiver"), 1u);  // the dialog's first opening
    EXPECT_EQ(Shared("ExitReceiver"), 0u);
  }
}

}  // namespace

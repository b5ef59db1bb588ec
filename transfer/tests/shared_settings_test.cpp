// Shared registry values, the drop folder and the receiver's place.
#include "transfer/shared_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/testing/test_prefix.h"
#include "transfer/error_report.h"

namespace ts {
namespace {

using plat::RegRoot;

// Exercises the shared registry values, the drop folder and the receiver's install place against a
// TestPrefix. Table tests build a new prefix inside the loop, store the case's registry values and
// folders, then call the function under test, so the prefix has to exist before the first store.
// Results are compared both as Windows paths and as the host paths they map to. Folder and file
// names are looked up once with the conduit's string table and again with an empty one, which must
// give the same built-in text.
constexpr std::string_view kSystemRootKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

TEST(SharedValues, OnlyDwordValuesArePresent) {
  const struct {
    const char* name;
    // Runs after the case's prefix is built, so it writes into that prefix and not into the one
    // before it.
    std::function<void()> store;
    // An absent value and a stored 0 are different results: nullopt for the first, 0u for the
    // second.
    std::optional<std::uint32_t> read;
  } cases[] = {
      {"no key", [] {}, std::nullopt},
      {"key without the value", [] { plat::RegSetDword(RegRoot::CurrentUser, SharedKey, "Other", 1); }, std::nullopt},
      {"text \"1\"", [] { plat::RegSetString(RegRoot::CurrentUser, SharedKey, LaunchReceiverValue, "1"); },
       std::nullopt},
      {"under the other root", [] { plat::RegSetDword(RegRoot::LocalMachine, SharedKey, LaunchReceiverValue, 1); },
       std::nullopt},
      {"dword 0", [] { plat::RegSetDword(RegRoot::CurrentUser, SharedKey, LaunchReceiverValue, 0); }, 0u},
      {"dword 2", [] { plat::RegSetDword(RegRoot::CurrentUser, SharedKey, LaunchReceiverValue, 2); }, 2u},
      {"dword all bits", [] { plat::RegSetDword(RegRoot::CurrentUser, SharedKey, LaunchReceiverValue, 0xFFFFFFFFu); },
       0xFFFFFFFFu},
      {"name in other letter case",
       [] { plat::RegSetDword(RegRoot::CurrentUser, "software\\brightfold\\TALLYSTRAND", "launchreceiver", 1); }, 1u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One prefix per case keeps a DWORD stored by one row from being found by the next.
    plat::test::TestPrefix prefix;
    c.store();
    // The read uses the constants as spelled in the header, so the last row passes only if key and
    // value names match without regard to letter case.
    EXPECT_EQ(ReadSharedValue(LaunchReceiverValue), c.read);
  }
}

TEST(SharedValues, WriteCreatesTheKeyAndReplacesOtherTypes) {
  plat::test::TestPrefix prefix;
  // Nothing has made the key in this new prefix, so the write itself must create it.
  WriteSharedValue(ExitReceiverValue, 0);
  EXPECT_TRUE(plat::RegKeyExists(RegRoot::CurrentUser, SharedKey));
  EXPECT_EQ(ReadSharedValue(ExitReceiverValue), 0u);

  // A text value reads as absent, so the write has to change the type as well as the data. The
  // type is checked through RegGetValue, because ReadSharedValue does not tell a wrong type from a
  // missing value.
  plat::RegSetString(RegRoot::CurrentUser, SharedKey, LaunchReceiverValue, "1");
  WriteSharedValue(LaunchReceiverValue, 1);
  const auto value = plat::RegGetValue(RegRoot::CurrentUser, SharedKey, LaunchReceiverValue);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->type, plat::REG_DWORD);
  EXPECT_EQ(value->dword, 1u);

  // The second write must replace the 1 by a stored 0, not delete the value, or the read would
  // give nullopt.
  WriteSharedValue(ExitReceiverUponCompletionValue, 1);
  WriteSharedValue(ExitReceiverUponCompletionValue, 0);
  EXPECT_EQ(ReadSharedValue(ExitReceiverUponCompletionValue), 0u);
  EXPECT_EQ(ReadSharedValue(ExitReceiverValue), 0u);  // untouched by the others
}

TEST(DropFolder, PathAndFoldersMade) {
  const struct {
    const char* name;
    const char* systemRoot;  // null: the default Windows folder
    bool tempExists;
    bool dropExists;
    const char* drop;
    const char* host;  // inside the prefix
  } cases[] = {
      {"nothing exists", nullptr, false, false, "C:\\WINDOWS\\TEMP\\ToTallystRcvr",
       "drive_c/WINDOWS/TEMP/ToTallystRcvr"},
      {"only TEMP exists", nullptr, true, false, "C:\\WINDOWS\\TEMP\\ToTallystRcvr",
       "drive_c/WINDOWS/TEMP/ToTallystRcvr"},
      {"both exist", nullptr, true, true, "C:\\WINDOWS\\TEMP\\ToTallystRcvr", "drive_c/WINDOWS/TEMP/ToTallystRcvr"},
      {"other Windows folder", "D:\\WINNT", false, false, "D:\\WINNT\\TEMP\\ToTallystRcvr",
       "drive_d/WINNT/TEMP/ToTallystRcvr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::test::TestPrefix prefix;
    // Rows with a null systemRoot write nothing here and rely on the default folder.
    if (c.systemRoot != nullptr) plat::RegSetString(RegRoot::LocalMachine, kSystemRootKey, "SystemRoot", c.systemRoot);
    const std::string windows = c.systemRoot != nullptr ? c.systemRoot : "C:\\WINDOWS";
    // The Windows folder is made up front, which leaves at most TEMP and the folder below it for
    // GetDropFolder to create.
    plat::CreateFolderPath(windows);
    if (c.tempExists) plat::CreateFolder(windows + "\\TEMP");
    if (c.dropExists) plat::CreateFolder(c.drop);
    EXPECT_EQ(GetDropFolder(), c.drop);
    EXPECT_TRUE(plat::FolderExists(windows + "\\TEMP"));
    EXPECT_TRUE(plat::FolderExists(c.drop));
    EXPECT_TRUE(std::filesystem::is_directory(prefix.Host(c.host)));
    // Ties the drive letter to its host folder: D:\WINNT\TEMP\ToTallystRcvr lies under
    // drive_d/WINNT/TEMP.
    EXPECT_EQ(plat::HostPath(c.drop), prefix.Host(c.host));
    // By now both folders exist, so this second call also covers a repeated lookup.
    EXPECT_EQ(GetDropFolder(ConduitStringTable()), c.drop);
  }
}

TEST(DropFolder, FallsBackToTheBuiltInNameAndReportsNothing) {
  plat::test::TestPrefix prefix;
  StringTable empty;
  EXPECT_EQ(GetDropFolder(empty), "C:\\WINDOWS\\TEMP\\ToTallystRcvr");
  // The text brings its own leading backslash and is joined straight onto the TEMP path, giving
  // C:\WINDOWS\TEMP\Elsewhere.
  StringTable renamed{{DropFolderStringId, "\\Elsewhere"}};
  EXPECT_EQ(GetDropFolder(renamed), "C:\\WINDOWS\\TEMP\\Elsewhere");

  // The Windows folder itself is missing: the folders cannot be made, the
  // path is still the result and nothing is shown.
  plat::RegSetString(RegRoot::LocalMachine, kSystemRootKey, "SystemRoot", "E:\\NOWIN");
  plat::RemoveFolder("E:\\NOWIN");
  EXPECT_EQ(GetDropFolder(), "E:\\NOWIN\\TEMP\\ToTallystRcvr");
  EXPECT_TRUE(plat::test::MessageBoxes().empty());
}

TEST(ReceiverPlace, FolderProgramAndRegistration) {
  const struct {
    const char* systemRoot;
    const char* drive;
    const char* folder;
    const char* host;
  } cases[] = {
      {nullptr, "C:", "C:\\Program Files\\Tallystrand\\", "drive_c/Program Files/Tallystrand/"},
      {"C:\\WINNT", "C:", "C:\\Program Files\\Tallystrand\\", "drive_c/Program Files/Tallystrand/"},
      {"D:\\OS\\WINDOWS", "D:", "D:\\Program Files\\Tallystrand\\", "drive_d/Program Files/Tallystrand/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    plat::test::TestPrefix prefix;
    if (c.systemRoot != nullptr) plat::RegSetString(RegRoot::LocalMachine, kSystemRootKey, "SystemRoot", c.systemRoot);
    // Only the drive of the Windows folder counts: D:\OS\WINDOWS leads to D:\Program
    // Files\Tallystrand\, without the OS folder.
    EXPECT_EQ(WindowsDrive(), c.drive);
    EXPECT_EQ(ReceiverInstallFolder(ConduitStringTable()), c.folder);
    EXPECT_EQ(ReceiverInstallFolder(StringTable{}), c.folder);  // built-in text
    // Both sides are normalised as text because the folder has not been created here; this evens
    // out differences in how the path is spelled.
    EXPECT_EQ(std::filesystem::path(plat::HostPath(c.folder)).lexically_normal(),
              std::filesystem::path(prefix.Host(c.host)).lexically_normal());
  }
  EXPECT_EQ(ReceiverProgramFileName(ConduitStringTable()), "Tallystrand Receiver.exe");
  EXPECT_EQ(ReceiverProgramFileName(StringTable{}), "Tallystrand Receiver.exe");
  EXPECT_EQ(ReceiverAppPathsKey(ConduitStringTable()),
            "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tallystrand Receiver.exe");
}

}  // namespace
}  // namespace ts

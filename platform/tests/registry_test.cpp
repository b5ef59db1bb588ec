/*
 * Exercises the registry functions against hive files kept in a TestPrefix: user.reg holds the
 * CurrentUser root, and the LocalMachine root is a separate hive. Tests either write through the
 * functions and inspect the file, or place a file by hand and read it through the functions.
 * Together they fix the file format, matching without regard to case, and the rule that a write
 * replaces the hive completely or leaves the old bytes in place.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include "platform/testing/fault_plan.h"
#include "platform/testing/test_prefix.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

using plat::RegRoot;
// The spelling matters: it is the first one written, so it is what the file keeps, and
// ValuesKeepTheirType compares the section line letter for letter.
constexpr const char* kKey = "SOFTWARE\\Brightfold\\Tallystrand";

TEST(Registry, ValuesKeepTheirType) {
  plat::test::TestPrefix prefix;
  ASSERT_TRUE(plat::RegSetString(RegRoot::CurrentUser, kKey, "LaunchReceiver", "1"));
  ASSERT_TRUE(plat::RegSetDword(RegRoot::CurrentUser, kKey, "ExitReceiver", 1));

  // The typed getters do not convert. A text "1" is not a dword 1, nor the reverse, and the wrong
  // type gives the same empty result as a missing value.
  EXPECT_FALSE(plat::RegGetDword(RegRoot::CurrentUser, kKey, "LaunchReceiver").has_value());
  EXPECT_EQ(plat::RegGetString(RegRoot::CurrentUser, kKey, "LaunchReceiver"), "1");
  EXPECT_EQ(plat::RegGetDword(RegRoot::CurrentUser, kKey, "ExitReceiver"), 1u);
  EXPECT_FALSE(plat::RegGetString(RegRoot::CurrentUser, kKey, "ExitReceiver").has_value());
  const auto v = plat::RegGetValue(RegRoot::CurrentUser, kKey, "LaunchReceiver");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->type, plat::REG_SZ);

  // The two roots are separate hives.
  EXPECT_FALSE(plat::RegGetValue(RegRoot::LocalMachine, kKey, "ExitReceiver").has_value());
  // Compares the whole file: the header, a blank line, CRLF line ends, values in the order they
  // were set, and dwords as eight hex digits.
  EXPECT_EQ(plat::test::ReadHostFile(prefix.Host("user.reg")),
            "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Brightfold\\Tallystrand]\r\n"
            "\"LaunchReceiver\"=\"1\"\r\n\"ExitReceiver\"=dword:00000001\r\n");
}

TEST(Registry, NamesMatchWithoutRegardToCase) {
  plat::test::TestPrefix prefix;
  ASSERT_TRUE(plat::RegSetDword(RegRoot::CurrentUser, kKey, "ExitReceiverUponCompletion", 1));
  EXPECT_EQ(plat::RegGetDword(RegRoot::CurrentUser, "software\\BRIGHTFOLD\\tallystrand", "EXITRECEIVERUPONCOMPLETION"),
            1u);
  // Setting through another spelling replaces, keeping the first spelling.
  ASSERT_TRUE(
      plat::RegSetDword(RegRoot::CurrentUser, "Software\\brightfold\\TALLYSTRAND", "exitreceiveruponcompletion", 0));
  // A single name in the list shows that the second set replaced the value instead of adding one
  // that differs only in case.
  EXPECT_EQ(plat::RegValueNames(RegRoot::CurrentUser, kKey), std::vector<std::string>{"ExitReceiverUponCompletion"});
  EXPECT_EQ(plat::RegGetDword(RegRoot::CurrentUser, kKey, "ExitReceiverUponCompletion"), 0u);
  // Windows-1252 letters fold too.
  ASSERT_TRUE(plat::RegSetString(RegRoot::CurrentUser, kKey, "\xC9t\xE9", "x"));  // Été
  // The bytes C9 and E9 are the capital and small form of one letter, and here they trade places
  // in the name.
  EXPECT_EQ(plat::RegGetString(RegRoot::CurrentUser, kKey, "\xE9T\xC9"), "x");
}

TEST(Registry, ImportedHiveMergesSectionsAndKeepsOtherTypes) {
  plat::test::TestPrefix prefix;
  // Uses forms a hand-edited file may have: bare LF line ends, a comment, a hex value continued
  // over two lines, and the same key opened again in another case. Later lines win, so "TEXT"
  // replaces "Text", and a lone minus sign deletes the earlier "Gone".
  plat::test::WriteHostFile(prefix.Host("user.reg"),
                            "REGEDIT4\n"
                            "\n"
                            "; written by hand\n"
                            "[HKEY_CURRENT_USER\\Software\\A]\n"
                            "\"Text\"=\"first\"\n"
                            "\"Gone\"=\"soon\"\n"
                            "\"Bin\"=hex:01,02,\\\n"
                            "  03\n"
                            "\"Expand\"=hex(2):25,00\n"
                            "\"Four\"=hex(4):0a,00,00,00\n"
                            "\"Odd\"=hex(4):01,02\n"
                            "@=\"default \\\"quoted\\\" \\\\ back\"\n"
                            "\n"
                            "[HKEY_CURRENT_USER\\Software\\B\\C]\n"
                            "\"N\"=dword:FFFFFFFF\n"
                            "\n"
                            "[hkey_current_user\\SOFTWARE\\a]\n"
                            "\"TEXT\"=\"second\"\n"
                            "\"Gone\"=-\n");
  EXPECT_EQ(plat::RegGetString(RegRoot::CurrentUser, "Software\\A", "Text"), "second");
  // The empty name reads the line that starts with @, with its escaped quotes and backslashes
  // undone.
  EXPECT_EQ(plat::RegGetString(RegRoot::CurrentUser, "Software\\A", ""), "default \"quoted\" \\ back");
  EXPECT_EQ(plat::RegGetDword(RegRoot::CurrentUser, "Software\\B\\C", "N"), 0xFFFFFFFFu);
  const auto bin = plat::RegGetValue(RegRoot::CurrentUser, "Software\\A", "Bin");
  ASSERT_TRUE(bin.has_value());
  EXPECT_EQ(bin->type, plat::REG_BINARY);
  // Types other than text and dword keep their data as written in the file, with the continued
  // line joined into one.
  EXPECT_EQ(bin->text, "hex:01,02,03");
  // hex(4) is a dword spelled as bytes, lowest first, so 0a,00,00,00 is 10. "Odd" has only two of
  // the four bytes: it gives no dword, yet the value itself must survive the rewrite below.
  EXPECT_EQ(plat::RegGetDword(RegRoot::CurrentUser, "Software\\A", "Four"), 10u);
  EXPECT_FALSE(plat::RegGetDword(RegRoot::CurrentUser, "Software\\A", "Odd").has_value());
  // A is listed once although two sections open it, and B appears although only B\C has a section.
  EXPECT_EQ(plat::RegSubkeys(RegRoot::CurrentUser, "Software"), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(plat::RegKeyExists(RegRoot::CurrentUser, "software\\b"));  // only a parent
  EXPECT_FALSE(plat::RegKeyExists(RegRoot::CurrentUser, "Software\\D"));

  // A rewrite keeps every value, types included, and reads back the same.
  ASSERT_TRUE(plat::RegSetDword(RegRoot::CurrentUser, "Software\\A", "New", 10));
  const std::string rewritten = plat::test::ReadHostFile(prefix.Host("user.reg"));
  EXPECT_NE(rewritten.find("\"Bin\"=hex:01,02,03\r\n"), std::string::npos) << rewritten;
  EXPECT_NE(rewritten.find("\"Expand\"=hex(2):25,00\r\n"), std::string::npos) << rewritten;
  EXPECT_NE(rewritten.find("\"New\"=dword:0000000a\r\n"), std::string::npos) << rewritten;
  EXPECT_NE(rewritten.find("\"Odd\"=hex(4):01,02\r\n"), std::string::npos) << rewritten;
  EXPECT_NE(rewritten.find("@=\"default \\\"quoted\\\" \\\\ back\"\r\n"), std::string::npos) << rewritten;
  EXPECT_EQ(plat::RegGetString(RegRoot::CurrentUser, "Software\\A", "Text"), "second");
  // The deletion is applied when the file is read, so the rewrite must not bring the value back.
  EXPECT_FALSE(plat::RegGetValue(RegRoot::CurrentUser, "Software\\A", "Gone").has_value());
}

TEST(Registry, TextWithLineBreaksSurvivesARewrite) {
  plat::test::TestPrefix prefix;
  // Line breaks, quotes and a backslash all mean something in a file made of quoted lines, so each
  // has to be escaped on writing and restored on reading. The second set rewrites the file with
  // this text already in it.
  const std::string text = "two\r\nlines \"and\" \\ \xE9";
  ASSERT_TRUE(plat::RegSetString(RegRoot::CurrentUser, "K", "V", text));
  ASSERT_TRUE(plat::RegSetDword(RegRoot::CurrentUser, "K", "Other", 3));
  EXPECT_EQ(plat::RegGetString(RegRoot::CurrentUser, "K", "V"), text);
}

TEST(Registry, DeletingValuesAndKeys) {
  plat::test::TestPrefix prefix;
  ASSERT_TRUE(plat::RegSetDword(RegRoot::LocalMachine, "SOFTWARE\\HotSync Manager\\Conduits\\A", "Action", 2));
  ASSERT_TRUE(plat::RegSetDword(RegRoot::LocalMachine, "SOFTWARE\\HotSync Manager\\Conduits\\A\\Sub", "X", 1));
  // AB shares its first letter with A but is a sibling, so deleting A must compare whole path
  // parts, not just the start of the text.
  ASSERT_TRUE(plat::RegSetDword(RegRoot::LocalMachine, "SOFTWARE\\HotSync Manager\\Conduits\\AB", "Action", 1));
  ASSERT_TRUE(plat::RegCreateKey(RegRoot::LocalMachine, "SOFTWARE\\Empty"));
  EXPECT_TRUE(plat::RegKeyExists(RegRoot::LocalMachine, "SOFTWARE\\Empty"));

  EXPECT_TRUE(plat::RegDeleteValue(RegRoot::LocalMachine, "SOFTWARE\\HotSync Manager\\Conduits\\AB", "ACTION"));
  // The value is already gone, and deleting something absent reports false.
  EXPECT_FALSE(plat::RegDeleteValue(RegRoot::LocalMachine, "SOFTWARE\\HotSync Manager\\Conduits\\AB", "Action"));
  // Losing its last value does not remove a key.
  EXPECT_TRUE(plat::RegKeyExists(RegRoot::LocalMachine, "SOFTWARE\\HotSync Manager\\Conduits\\AB"));

  // Deleting a key takes its subkeys along, and the path matches in any case.
  EXPECT_TRUE(plat::RegDeleteKey(RegRoot::LocalMachine, "software\\hotsync manager\\conduits\\a"));
  EXPECT_FALSE(plat::RegKeyExists(RegRoot::LocalMachine, "SOFTWARE\\HotSync Manager\\Conduits\\A\\Sub"));
  // A key whose name only starts the same stays.
  EXPECT_EQ(plat::RegSubkeys(RegRoot::LocalMachine, "SOFTWARE\\HotSync Manager\\Conduits"),
            std::vector<std::string>{"AB"});
  EXPECT_FALSE(plat::RegDeleteKey(RegRoot::LocalMachine, "SOFTWARE\\HotSync Manager\\Conduits\\A"));
  // An empty path would mean the root itself, which cannot be deleted.
  EXPECT_FALSE(plat::RegDeleteKey(RegRoot::LocalMachine, ""));
}

TEST(Registry, UnparseableHiveIsNeverOverwritten) {
  plat::test::TestPrefix prefix;
  // The line for "A" is well formed and only "B" is bad. Reading "A" must still fail, because one
  // bad line rejects the whole hive rather than yielding the part before it.
  const std::string broken = "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n\"A\"=dword:00000001\n\"B\"=dword:zz\n";
  const struct {
    const char* what;
    std::string text;
  } hives[] = {
      {"bad dword", broken},
      {"no header", "[HKEY_CURRENT_USER\\K]\n\"A\"=dword:00000001\n"},
      {"value before key", "REGEDIT4\n\"A\"=\"x\"\n"},
      {"other root", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\K]\n"},
      {"unterminated text", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"A\"=\"x\n"},
  };
  for (const auto& h : hives) {
    plat::test::WriteHostFile(prefix.Host("user.reg"), h.text);
    // Captures what is printed to stderr, so the test can check that the message names the file.
    // The capture has to be ended in every round before the next one starts.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(plat::RegGetDword(RegRoot::CurrentUser, "K", "A").has_value()) << h.what;
    EXPECT_FALSE(plat::RegSetDword(RegRoot::CurrentUser, "K", "C", 2)) << h.what;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("user.reg"), std::string::npos) << h.what;
    EXPECT_EQ(plat::test::ReadHostFile(prefix.Host("user.reg")), h.text) << h.what;
  }
  // The other hive is not affected.
  EXPECT_TRUE(plat::RegSetDword(RegRoot::LocalMachine, "K", "C", 2));
}

TEST(Registry, AWriteFailingAtAnyPointLeavesTheOldHive) {
  plat::test::TestPrefix prefix;
  ASSERT_TRUE(plat::RegSetString(RegRoot::CurrentUser, kKey, "LaunchReceiver", "1"));
  const std::string old = plat::test::ReadHostFile(prefix.Host("user.reg"));
  // The new value joins the only section, so the finished file grows by exactly this one line. The
  // last check of the test confirms the figure.
  const std::size_t newSize = old.size() + std::string("\"ExitReceiver\"=dword:00000001\r\n").size();
  for (const std::string& rule : plat::test::WriteFaultPlans(newSize)) {
    SCOPED_TRACE(rule);
    // Lives for one round only, so each rule acts alone and none is left for the final write.
    plat::test::FaultPlan plan(rule);
    EXPECT_FALSE(plat::RegSetDword(RegRoot::CurrentUser, kKey, "ExitReceiver", 1));
    EXPECT_EQ(plat::test::ReadHostFile(prefix.Host("user.reg")), old);
  }
  // Failed writes must leave no partial file behind; the lock file is expected to stay. The names
  // are sorted because directory_iterator promises no order.
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(prefix.Host())) left.push_back(e.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"drive_c", "user.reg", "user.reg.lock"}));
  // The same call succeeds without a fault plan, which shows that the failures above came from the
  // plans.
  ASSERT_TRUE(plat::RegSetDword(RegRoot::CurrentUser, kKey, "ExitReceiver", 1));
  EXPECT_EQ(plat::test::ReadHostFile(prefix.Host("user.reg")).size(), newSize);
}

TEST(Registry, EmptyOrMissingHiveIsEmpty) {
  plat::test::TestPrefix prefix;
  EXPECT_FALSE(plat::RegKeyExists(RegRoot::CurrentUser, "K"));
  // A file of zero length counts as an empty hive, unlike one that has text but lacks the header.
  plat::test::WriteHostFile(prefix.Host("user.reg"), "");
  EXPECT_TRUE(plat::RegSetDword(RegRoot::CurrentUser, "K", "A", 1));
  EXPECT_EQ(plat::RegGetDword(RegRoot::CurrentUser, "K", "A"), 1u);
}

}  // namespace

// The receiver's profile file: reading as the platform's profile functions
// do, and writes that keep every other line.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/registry.h"
#include "platform/testing/fault_plan.h"
#include "platform/testing/test_prefix.h"
#include "receiver/app/profile.h"
#include "receiver/app/receiver_settings.h"

namespace {

using plat::test::ReadHostFile;
using plat::test::TestPrefix;
using plat::test::WriteHostFile;
using rcvr::ProfileFile;

// One profile holds the odd spellings together: blanks inside the brackets, blanks around key and
// value, and other capitals than the caller uses. "  serial PORT =  12abc " still answers "Serial
// port" with 12, since the number ends at the first character that is no digit.
TEST(Profile, ReadsValuesAsTheProfileFunctionsDo) {
  TestPrefix prefix;
  WriteHostFile(prefix.Host("drive_c/p.ini"),
                "; comment\r\n[Other]\r\nKey=other\r\n"
                "[ Connect Settings ]\r\n  serial PORT =  12abc \r\n"
                "Quoted=\"- NONE - \"\r\nNegative=-3\r\nWords=abc\r\nEmpty=\r\n");
  const ProfileFile p("C:\\p.ini");
  struct Case {
    const char* key;
    int expected;
  } ints[] = {{"Serial port", 12}, {"Negative", -3}, {"Words", 0}, {"Empty", 0}, {"Missing", 77}};
  // The default is 77 for each key, so the 0 expected for "abc" and for an empty value shows that
  // a key which is present never falls back to the default; just the missing one does.
  for (const Case& c : ints) EXPECT_EQ(p.GetInt("connect settings", c.key, 77), c.expected) << c.key;
  // The quotes go, but the blank before the closing one stays part of the value.
  EXPECT_EQ(p.GetString("Connect settings", "Quoted", "x"), "- NONE - ");
  EXPECT_EQ(p.GetString("Connect settings", "Key", "default"), "default");  // other section
  EXPECT_EQ(p.GetString("Other", "Key", ""), "other");
  EXPECT_EQ(ProfileFile("C:\\missing.ini").GetInt("Connect settings", "Serial port", 5), 5);
}

TEST(Profile, WritesReplaceInPlaceAppendToSectionOrAddSection) {
  TestPrefix prefix;
  WriteHostFile(prefix.Host("drive_c/p.ini"),
                "; kept\n[Scripts settings]\nScript name=Old\nOther=1\n\n[Excel settings]\nX=2\n");
  const ProfileFile p("C:\\p.ini");
  // The key is found whatever its capitals, and the new line takes the caller's spelling, "script
  // NAME", while the section header keeps its own.
  ASSERT_TRUE(p.WriteString("SCRIPTS SETTINGS", "script NAME", "Monthly"));
  // A new key goes after the last filled line of its section, so the blank line before [Excel
  // settings] stays where it was.
  ASSERT_TRUE(p.WriteInt("Scripts settings", "Added", -4));
  ASSERT_TRUE(p.WriteInt("Connect settings", "Serial port", 0));
  // The text was written with bare \n; a write gives every line \r\n, the untouched ones too.
  EXPECT_EQ(ReadHostFile(prefix.Host("drive_c/p.ini")),
            "; kept\r\n[Scripts settings]\r\nscript NAME=Monthly\r\nOther=1\r\nAdded=-4\r\n\r\n"
            "[Excel settings]\r\nX=2\r\n[Connect settings]\r\nSerial port=0\r\n");
  EXPECT_EQ(p.GetInt("Scripts settings", "Added", 0), -4);
}

TEST(Profile, WriteFailsQuietlyWhenTheFolderIsMissingOrTheTextBreaksTheLine) {
  TestPrefix prefix;
  EXPECT_FALSE(ProfileFile("C:\\NoSuchFolder\\p.ini").WriteString("A", "B", "C"));
  // A script file name with a line break must not add a section of its own.
  WriteHostFile(prefix.Host("drive_c/p.ini"), "[Scripts settings]\r\nScript name=Old\r\n");
  const ProfileFile p("C:\\p.ini");
  EXPECT_FALSE(p.WriteString("Scripts settings", "Script name", "x\n[Excel settings]\nOpen Excel After Hotsync=9"));
  // The key is held to the same rule as the value, and a lone \r counts as a line break.
  EXPECT_FALSE(p.WriteString("Scripts settings", "Script\rname", "x"));
  EXPECT_EQ(ReadHostFile(prefix.Host("drive_c/p.ini")), "[Scripts settings]\r\nScript name=Old\r\n");
}

TEST(Profile, AWriteFailingAtAnyPointLeavesTheOldProfile) {
  TestPrefix prefix;
  const std::string old = "[Scripts settings]\r\nScript name=Old\r\n[Excel settings]\r\nX=2\r\n";
  WriteHostFile(prefix.Host("drive_c/p.ini"), old);
  const ProfileFile p("C:\\p.ini");
  // The old text has \r\n throughout, so the one added letter is the whole difference in size. The
  // fault plans are made for this size, and the last line of the test confirms it.
  const std::size_t newSize = old.size() + 1;  // "Script name=Olds"
  for (const std::string& rule : plat::test::WriteFaultPlans(newSize)) {
    SCOPED_TRACE(rule);
    // The plan lives for one pass of the loop, so rules do not pile up and the write after the
    // loop runs without one.
    plat::test::FaultPlan plan(rule);
    EXPECT_FALSE(p.WriteString("Scripts settings", "Script name", "Olds"));
    EXPECT_EQ(ReadHostFile(prefix.Host("drive_c/p.ini")), old);
  }
  // Counted after all the failed writes, with no tidying between them, so a temporary left by any
  // one would show. Nothing else may be put into drive_c in this test.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(prefix.Host("drive_c"))) ++entries;
  EXPECT_EQ(entries, 1) << "no temporary is left";
  ASSERT_TRUE(p.WriteString("Scripts settings", "Script name", "Olds"));
  EXPECT_EQ(ReadHostFile(prefix.Host("drive_c/p.ini")).size(), newSize);
}

TEST(ReceiverSettings, DefaultsThenSavedInOrderInTheWindowsFolder) {
  TestPrefix prefix;
  const rcvr::ReceiverSettings defaults = rcvr::LoadReceiverSettings();
  EXPECT_EQ(defaults.serialPort, 0);
  EXPECT_EQ(defaults.scriptName, "Not Found");
  EXPECT_EQ(defaults.openExcelAfterHotsync, 1);

  // Writing a file is what makes the WINDOWS folder here; a profile cannot be written into a
  // folder that is missing.
  WriteHostFile(prefix.Host("drive_c/WINDOWS/.keep"), "");
  rcvr::SaveReceiverSettings({3, "- NONE - ", 0});
  EXPECT_EQ(ReadHostFile(prefix.Host("drive_c/WINDOWS/Tallystrand Receiver.INI")),
            "[Connect settings]\r\nSerial port=3\r\n"
            "[Scripts settings]\r\nScript name=- NONE - \r\n"
            "[Excel settings]\r\nOpen Excel After Hotsync=0\r\n");
  const rcvr::ReceiverSettings back = rcvr::LoadReceiverSettings();
  EXPECT_EQ(back.serialPort, 3);
  EXPECT_EQ(back.openExcelAfterHotsync, 0);

  // The profile follows the Windows folder wherever the system has it.
  ASSERT_TRUE(plat::RegSetString(plat::RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                                 "SystemRoot", "C:\\WINNT"));
  EXPECT_EQ(rcvr::ReceiverProfilePath(), "C:\\WINNT\\Tallystrand Receiver.INI");
  // The 3 saved above stays behind in C:\WINDOWS; no profile exists under C:\WINNT, so the port is
  // the default again.
  EXPECT_EQ(rcvr::LoadReceiverSettings().serialPort, 0);
}

}  // namespace

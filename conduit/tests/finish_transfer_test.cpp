// The end of a HotSync's transfer: one message box for a failure and one
// HotSync log entry, whose activity tells the Sync Manager's outcome.
#include <gtest/gtest.h>

#include <string>

#include "fake_handheld.h"
#include "hotsync_transfer.h"
#include "platform/testing/test_prefix.h"

namespace {

TEST(FinishTransfer, MessageForAFailureAndOneLogEntry) {
  struct Case {
    std::uint16_t code;
    std::int32_t syncResult;
    const char* message;  // nullptr: no box
    std::int32_t activity;
  };
  const Case cases[] = {
      {0, 0, nullptr, 20},
      {109, 0, "No expense records exist in the Palm Organizer expense database file.  ", 20},
      {105, 0x4007,
       "An error occurred reading expense information from an expense database "
       "file on the Palm Organizer.  The requested record has either been "
       "deleted or archived. (SyncError = 16391)",
       21},
      {0, 0x4006,
       "  The requested record is in use by someone else and will remain so "
       "indefinitely. (SyncError = 16390)",
       21},
      // A transfer file that could not be made or written whole: that
      // report did not arrive, the HotSync failed.
      {251, 0, "An error occurred opening a datafile.  ", 21},
      {255, 0, "An error occurred writing to a datafile.  ", 21},
      {256, 0, "An error occurred closing a datafile.  ", 21},
      {206, 0,
       "An error occurred reading the Tallystrand Receiver application path from "
       "the Registry.  Please install the Tally Strand Receiver application.  ",
       20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    plat::test::TestPrefix prefix;
    fake::Reset();
    tallycond::FinishTransfer(c.code, c.syncResult);
    const auto boxes = plat::test::MessageBoxes();
    if (c.message == nullptr) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.message);
      EXPECT_EQ(boxes[0].caption, "Error");
      EXPECT_EQ(boxes[0].icon, "information");
    }
    ASSERT_EQ(fake::Current().log.size(), 1u);
    EXPECT_EQ(fake::Current().log[0].text, "Tallystrand");
    EXPECT_EQ(fake::Current().log[0].activity, c.activity);
    EXPECT_EQ(fake::Current().log[0].timeStamp, 0);
  }
}

}  // namespace

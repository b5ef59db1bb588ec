// tallystrand-receiver: the prefix's receiver started in its installation
// folder, with the receiver's own options passed on.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/testing/test_prefix.h"

namespace {

namespace fs = std::filesystem;

TEST(ReceiverCommand, StartsTheInstalledReceiverInItsFolderWithItsOptions) {
  plat::test::TestPrefix prefix;
  const std::string folder = prefix.Host("drive_c/Program Files/Tallystrand");
  fs::create_directories(folder);
  fs::copy_file(TS_ARGS_PROBE, folder + "/Tallystrand Receiver.exe");
  struct Case {
    std::string args;
    std::string seen;  // folder and arguments, one a line
  } cases[] = {
      {"", folder + "\n"},
      {"--report 'Boston trip.txt' --script Septora", folder + "\n--report\nBoston trip.txt\n--script\nSeptora\n"},
      {"--report=March", folder + "\n--report\nMarch\n"},
  };
  for (const Case& c : cases) {
    fs::remove(folder + "/args.txt");
    const int status = std::system(("'" + std::string(TS_RECEIVER_COMMAND) + "' " + c.args).c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.args;
    EXPECT_EQ(WEXITSTATUS(status), 7) << c.args;  // the receiver's own status
    EXPECT_EQ(plat::test::ReadHostFile(folder + "/args.txt"), c.seen) << c.args;
  }
}

}  // namespace

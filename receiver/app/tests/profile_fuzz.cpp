// Any bytes as the receiver's profile: reading the three settings must not
// crash, and a setting written into it reads back as written while the
// other settings keep the values they had.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/testing/fuzz_prefix.h"
#include "platform/testing/test_prefix.h"
#include "receiver/app/profile.h"
#include "receiver/app/receiver_settings.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const plat::test::TestPrefix& prefix = plat::test::QuietFuzzPrefix();
  using namespace rcvr;
  std::string text(reinterpret_cast<const char*>(data), size);
  // Random bytes seldom hold a section of the profile; give some inputs one.
  static const char* const kStarts[] = {"[Scripts settings]\r\n", "[Connect settings]\r\nSerial port=",
                                        "[excel SETTINGS]\n Open Excel After Hotsync = \""};
  if (size > 0 && data[0] % 2) text = kStarts[data[0] % 3] + text;
  plat::test::WriteHostFile(prefix.Host("drive_c/Fuzz.INI"), text);
  const ProfileFile profile("C:\\Fuzz.INI");

  const std::string script = profile.GetString(kScriptsSection, kScriptNameKey, kScriptNameNotFound);
  const std::int32_t port = profile.GetInt(kConnectSection, kSerialPortKey, 0);
  const std::int32_t excel = profile.GetInt(kExcelSection, kOpenExcelKey, 1);

  const std::string value = "Script" + std::to_string(size);
  Check(profile.WriteString(kScriptsSection, kScriptNameKey, value), "the write succeeds");
  Check(profile.GetString(kScriptsSection, kScriptNameKey, kScriptNameNotFound) == value, "written value reads back");
  Check(profile.GetInt(kConnectSection, kSerialPortKey, 0) == port, "another section keeps its value");
  Check(profile.GetInt(kExcelSection, kOpenExcelKey, 1) == excel, "the third section keeps its value");
  (void)script;
  return 0;
}

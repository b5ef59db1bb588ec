#include "platform/encoding.h"

#include <gtest/gtest.h>

namespace {

TEST(Encoding, EveryByteRoundTrips) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(plat::Utf8ToCp1252(plat::Cp1252ToUtf8(all)), all);
  EXPECT_EQ(plat::WideToCp1252(plat::Cp1252ToWide(all)), all);
}

}  // namespace

#include <gtest/gtest.h>
#include "excel/excel.h"
TEST(Office, Smoke) { SUCCEED(); }

// For fuzz targets: one private, unattended prefix for the whole run whose
// message log is /dev/null, so that the messages a target's inputs call up
// cost nothing and fill no disk. Made on the first call (on /dev/shm when
// the host has it, as targets that write files run far faster there),
// removed at exit.
#pragma once

#include "platform/testing/test_prefix.h"

namespace plat::test {

const TestPrefix& QuietFuzzPrefix();

}  // namespace plat::test

/*
 * Measures the current folder's free space and warns when it is short.
 */
#include "receiver/app/free_space_check.h"

#include <optional>

#include "platform/files.h"
#include "platform/message_box.h"

namespace rcvr {

bool CheckFreeSpace() {
  const std::optional<std::uint64_t> free = plat::FreeBytes(plat::CurrentFolder());
  // Exactly 20,000,000 bytes is enough; 19,999,999 is not.
  if (!free || *free >= kMinimumFreeBytes) return true;
  plat::ShowMessageBox(nullptr, kLowDiskText, kLowDiskCaption, plat::MbIcon::Warning);
  return false;
}

}  // namespace rcvr

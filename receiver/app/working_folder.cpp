/*
 * Moves the process into a sub-folder and back, remembering one earlier folder.
 */
#include "receiver/app/working_folder.h"

#include "platform/files.h"

namespace rcvr {

bool WorkingFolderChange::Enter(std::string_view sub) {
  Leave();
  std::string current = plat::CurrentFolder();
  std::string target = current;
  if (!target.empty() && target.back() != '\\' && target.back() != '/') target += '\\';
  target += sub;
  // previous_ and entered_ are set only on success, so a failed Enter leaves nothing to undo.
  if (!plat::SetCurrentFolder(target)) return false;
  previous_ = std::move(current);
  entered_ = true;
  return true;
}

void WorkingFolderChange::Leave() {
  if (!entered_) return;
  plat::SetCurrentFolder(previous_);
  entered_ = false;
}

}  // namespace rcvr

// A change of the process's working folder into a sub-folder, undone when the
// object goes (also when an exception passes), so that the report files keep
// landing in the same "Expense Reports" folder.
#pragma once

#include <string>
#include <string_view>

namespace rcvr {

class WorkingFolderChange {
 public:
  WorkingFolderChange() = default;
  ~WorkingFolderChange() { Leave(); }
  WorkingFolderChange(const WorkingFolderChange&) = delete;
  WorkingFolderChange& operator=(const WorkingFolderChange&) = delete;

  // Makes "<working folder>\<sub>" the working folder; false when it cannot.
  bool Enter(std::string_view sub);
  // Back to the folder that was the working folder before Enter.
  void Leave();

 private:
  std::string previous_;
  bool entered_ = false;
};

}  // namespace rcvr

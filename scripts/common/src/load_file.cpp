/*
 * Reads a whole file into a string and turns a failed read into a ScriptError with the system's
 * error text.
 */
#include "scripts/common/load_file.h"

#include "platform/files.h"
#include "platform/host_file.h"
#include "scripts/common/script_state.h"

namespace script {

std::string LoadFile(const std::string& path) {
  std::string text;
  int err = 0;
  if (!plat::ReadWholeFile(path, text, &err)) throw ScriptError(plat::SystemErrorText(err));
  return text;
}

}  // namespace script

/*
 * Reads a file in binary mode into one string, so line endings arrive unchanged, and turns a
 * failed open or read into a ScriptError.
 */
#include "scripts/common/load_file.h"

#include <cerrno>
#include <cstdio>

#include "platform/files.h"
#include "scripts/common/script_state.h"

namespace script {

std::string LoadFile(const std::string& path) {
  std::FILE* file = plat::OpenFile(path, "rb");
  if (!file) throw ScriptError(plat::SystemErrorText(errno));
  std::string text;
  char buffer[8192];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  // errno is saved here because fclose may overwrite it.
  const int readError = std::ferror(file) ? errno : 0;
  std::fclose(file);
  if (readError != 0) throw ScriptError(plat::SystemErrorText(readError));
  return text;
}

}  // namespace script

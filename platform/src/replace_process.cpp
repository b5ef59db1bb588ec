#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/paths.h"
#include "platform/process.h"

namespace plat {

std::string ReplaceProcess(std::string_view program, std::string_view workingFolder) {
  const std::string folder = HostPath(workingFolder), host = HostPath(program);
  if (::chdir(folder.c_str()) != 0) return folder + ": " + std::strerror(errno);
  char* argv[] = {const_cast<char*>(host.c_str()), nullptr};
  ::execv(host.c_str(), argv);
  return host + ": " + std::strerror(errno);
}

}  // namespace plat

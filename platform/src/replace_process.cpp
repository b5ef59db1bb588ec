/*
 * Turns the calling process into another program, started in the given folder. It returns only on
 * failure, with the path that failed and the system's reason.
 */
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/paths.h"
#include "platform/process.h"

namespace plat {

std::string ReplaceProcess(std::string_view program, std::string_view workingFolder,
                           const std::vector<std::string>& args) {
  const std::string folder = HostPath(workingFolder), host = HostPath(program);
  if (::chdir(folder.c_str()) != 0) return folder + ": " + std::strerror(errno);
  std::vector<char*> argv{const_cast<char*>(host.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(host.c_str(), argv.data());
  // Reached only when execv failed; the working folder has already changed by then.
  return host + ": " + std::strerror(errno);
}

}  // namespace plat

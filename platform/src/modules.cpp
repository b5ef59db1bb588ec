/*
 * Finds a shared library by its place relative to the code that asks for it, and opens it. The
 * caller passes an address inside itself; the file holding that address gives the folders to try,
 * and LoadModule opens the first candidate that passes its checks.
 */
#include "platform/modules.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <optional>

#include "platform/trust.h"

namespace plat {
namespace {

// Host path of the object (program or shared library) holding `address`.
std::string ObjectPath(const void* address) {
  Dl_info info{};
  link_map* map = nullptr;
  if (::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0) return {};
  std::string path;
  if (map != nullptr && map->l_name != nullptr && map->l_name[0] != '\0') {
    path = map->l_name;
  } else {
    // The main program's link map has no name.
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so the path is taken by its length.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    path.assign(buf, static_cast<std::size_t>(n));
  }
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  path = real;
  std::free(real);
  return path;
}

std::string Folder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// For /opt/app/bin/prog the first three places are /opt/app/bin, /opt/app/lib and /opt/app, in
// that order.
std::vector<std::string> ModuleCandidates(std::string_view fileName, const void* addressInCaller) {
  const std::string object = ObjectPath(addressInCaller);
  if (object.empty()) return {};
  const std::string here = Folder(object);
  const std::string name(fileName);
  return {here + "/" + name, here + "/../lib/" + name, Folder(here) + "/" + name,
          here + "/" TS_MODULES_FROM_BIN "/" + name};
}

void* LoadModule(std::string_view fileName, const void* addressInCaller, std::string& error) {
  const std::vector<std::string> candidates = ModuleCandidates(fileName, addressInCaller);
  // The text may remain set after a success, so callers must test the returned pointer. With
  // several failures the last one is reported.
  error = std::string(fileName) + " is not beside the program";
  for (const std::string& path : candidates) {
    if (::access(path.c_str(), F_OK) != 0) continue;
    // Checked before dlopen, which already runs the library's initialisers.
    if (const std::optional<std::string> why = UntrustedReason(path, true)) {
      error = path + " is not loaded: " + *why;
      continue;
    }
    if (void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NODELETE | RTLD_LOCAL)) return module;
    const char* why = ::dlerror();
    error = why != nullptr ? why : path + " cannot be loaded";
  }
  return nullptr;
}

// A null handle must not reach dlsym: glibc takes it as RTLD_DEFAULT and would search the whole
// program.
void* ModuleSymbol(void* module, const char* name) { return module != nullptr ? ::dlsym(module, name) : nullptr; }

}  // namespace plat

// Modules loaded on demand: shared libraries that a program or plug-in loads
// only when it needs what they hold (the window toolkit, a dialog), so that
// a run that shows no window never loads them.
//
// A module is looked for beside the code that asks for it: in the folder of
// the program or plug-in holding `addressInCaller`, then in that folder's
// "../lib" (a build tree's programs in bin/, the modules in lib/), then in
// its parent folder (the report scripts in "Scripts" below the installation
// folder), then in the module folder of an installed Tallystrand as seen
// from its bin/ (TS_MODULES_FROM_BIN, "../lib/<multiarch>/tallystrand"). It
// is loaded once (RTLD_NOW | RTLD_NODELETE) and never unloaded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Host paths tried for the module file `fileName`, in order.
std::vector<std::string> ModuleCandidates(std::string_view fileName, const void* addressInCaller);

// The handle of the first candidate that loads; nullptr with `error` set
// to what went wrong otherwise.
void* LoadModule(std::string_view fileName, const void* addressInCaller, std::string& error);

// A C symbol of a loaded module, or nullptr.
void* ModuleSymbol(void* module, const char* name);

}  // namespace plat

// Reading a whole options or report file.
#pragma once

#include <string>

namespace script {

// The bytes of the file at platform path `path`. Throws ScriptError with the
// system's reason when it cannot be opened or read (a folder of that name
// opens on this host but cannot be read: "Is a directory").
std::string LoadFile(const std::string& path);

}  // namespace script

// The name of a database's transfer file in the drop folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallycond {

// The database name with every space removed, no extension. Nothing when
// the result cannot name a file inside the drop folder: empty, "." or "..",
// or holding a character a file name on the desktop cannot hold (a path
// separator, one of : * ? " < > | or a control character). Refusing such a
// name keeps a handheld's database name from writing or deleting anything
// outside the drop folder.
std::optional<std::string> TransferFileName(std::string_view databaseName);

}  // namespace tallycond

/*
 * Strips the spaces from a database name, so "Trip A" gives "TripA", then refuses an unfit result
 * outright instead of replacing characters.
 */
#include "transfer_file_name.h"

namespace tallycond {

std::optional<std::string> TransferFileName(std::string_view databaseName) {
  std::string name;
  for (char c : databaseName)
    if (c != ' ') name += c;
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  // Unsigned, so bytes from 0x80 up are not taken for control characters.
  for (unsigned char c : name) {
    if (c < 0x20) return std::nullopt;
    switch (c) {
      case '\\':
      case '/':
      case ':':
      case '*':
      case '?':
      case '"':
      case '<':
      case '>':
      case '|':
        return std::nullopt;
    }
  }
  return name;
}

}  // namespace tallycond

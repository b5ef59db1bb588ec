/*
 * Puts whole files in place through plat::ReplaceWholeHostFile, either as a copy of another file
 * with its permissions or from a given text with mode 0755 or 0644. Failures end in Failed, which
 * builds the message and returns false for the caller to pass on.
 */
#include "setup/host_copy.h"

#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/host_file.h"

namespace setup {
namespace {

bool Failed(std::string& error, const std::string& what, const std::string& path, int err) {
  error = what + path + ": " + plat::SystemErrorText(err);
  return false;
}

}  // namespace

bool ReplaceHostFile(const std::string& fromHost, const std::string& toHost, std::string& error) {
  std::string bytes;
  int err = 0;
  // The source is read whole before the target is touched, so an unreadable source changes
  // nothing.
  if (!plat::ReadWholeHostFile(fromHost, bytes, &err)) return Failed(error, "cannot read ", fromHost, err);
  std::error_code ec;
  const auto perms = std::filesystem::status(fromHost, ec).permissions();
  if (ec) return Failed(error, "cannot read ", fromHost, ec.value());
  // The values of std::filesystem::perms are the POSIX mode bits, so the cast needs no
  // translation.
  if (!plat::ReplaceWholeHostFile(toHost, bytes, &err, {static_cast<mode_t>(perms & std::filesystem::perms::mask)}))
    return Failed(error, "cannot write ", toHost, err);
  return true;
}

bool WriteHostFileAtomically(const std::string& toHost, const std::string& text, bool executable, std::string& error) {
  int err = 0;
  if (!plat::ReplaceWholeHostFile(toHost, text, &err, {executable ? 0755 : 0644}))
    return Failed(error, "cannot write ", toHost, err);
  return true;
}

}  // namespace setup

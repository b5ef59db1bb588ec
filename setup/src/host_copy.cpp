#include "setup/host_copy.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace setup {
namespace {

fs::path TemporaryBeside(const fs::path& target) {
  fs::path tmp = target;
  tmp += ".setup-new";
  return tmp;
}

bool MoveIntoPlace(const fs::path& tmp, const fs::path& target, std::string& error) {
  std::error_code ec;
  fs::rename(tmp, target, ec);
  if (ec) {
    error = "cannot replace " + target.string() + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace

bool ReplaceHostFile(const std::string& fromHost, const std::string& toHost, std::string& error) {
  const fs::path from(fromHost), to(toHost), tmp = TemporaryBeside(to);
  std::error_code ec;
  fs::remove(tmp, ec);
  if (!fs::copy_file(from, tmp, fs::copy_options::overwrite_existing, ec)) {
    error = "cannot copy " + fromHost + " to " + tmp.string() + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  const fs::perms perms = fs::status(from, ec).permissions();
  if (!ec)
    fs::permissions(tmp, perms, fs::perm_options::replace, ec);
  if (ec) {
    error = "cannot set the permissions of " + tmp.string() + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return MoveIntoPlace(tmp, to, error);
}

bool WriteHostFileAtomically(const std::string& toHost, const std::string& text, bool executable,
                             std::string& error) {
  const fs::path to(toHost), tmp = TemporaryBeside(to);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
      error = "cannot write " + tmp.string();
      std::error_code ec;
      fs::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::perms perms = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                    fs::perms::others_read;
  if (executable)
    perms |= fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  fs::permissions(tmp, perms, fs::perm_options::replace, ec);
  if (ec) {
    error = "cannot set the permissions of " + tmp.string() + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return MoveIntoPlace(tmp, to, error);
}

}  // namespace setup

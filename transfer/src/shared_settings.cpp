// Shared registry values and folders of the conduit and the receiver.
#include "transfer/shared_settings.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "transfer/error_report.h"

namespace ts {

std::optional<std::uint32_t> ReadSharedValue(std::string_view name) {
  return plat::RegGetDword(plat::RegRoot::CurrentUser, SharedKey, name);
}

void WriteSharedValue(std::string_view name, std::uint32_t value) {
  (void)plat::RegSetDword(plat::RegRoot::CurrentUser, SharedKey, name, value);
}

std::string GetDropFolder(const StringTable& table) {
  const std::string temp = plat::WindowsFolder() + std::string(TempFolderText);
  const std::string drop = temp + table.LoadOr(DropFolderStringId, DropFolderText);
  if (!plat::FolderExists(drop)) {
    if (!plat::FolderExists(temp)) (void)plat::CreateFolder(temp);
    (void)plat::CreateFolder(drop);
  }
  return drop;
}

std::string GetDropFolder() { return GetDropFolder(ReceiverStringTable()); }

std::string WindowsDrive() {
  const std::string windows = plat::WindowsFolder();
  return windows.substr(0, windows.find('\\'));
}

std::string ReceiverInstallFolder(const StringTable& table) {
  return WindowsDrive() + table.LoadOr(InstallFolderStringId, InstallFolderText);
}

std::string ReceiverProgramFileName(const StringTable& table) {
  return table.LoadOr(ReceiverProgramStringId, ReceiverProgramFile);
}

std::string ReceiverAppPathsKey(const StringTable& table) {
  return std::string(AppPathsKey) + "\\" + ReceiverProgramFileName(table);
}

}  // namespace ts

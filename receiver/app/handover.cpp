/*
 * Connects the receiver to the settings, drop folder and error texts it shares with the conduit.
 */
#include "receiver/app/handover.h"

#include "platform/files.h"
#include "transfer/error_report.h"
#include "transfer/shared_settings.h"

namespace rcvr {

std::string DropFolder() { return ts::GetDropFolder(); }

bool TakeExitRequest() {
  const std::uint32_t request = ts::ReadSharedValue(ts::ExitReceiverUponCompletionValue).value_or(0);
  if (request == 0) return false;
  ts::WriteSharedValue(ts::ExitReceiverUponCompletionValue, 0);
  return true;
}

void SetAsideTransferFile(std::string_view name, std::string_view fullPath) {
  std::string folder = DropFolder();
  // With or without a trailing backslash, the drop folder gives the same path.
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  folder += kSetAsideFolder;
  if (!plat::FolderExists(folder)) plat::CreateFolder(folder);
  plat::RenameFile(fullPath, folder + "\\" + std::string(name));
}

void ReportImportError(std::uint16_t code) {
  // The code is reinterpreted as signed: 0xFFFF is passed on as -1.
  ts::ReportError(static_cast<std::int16_t>(code), 0, ts::ReceiverStringTable());
}

}  // namespace rcvr

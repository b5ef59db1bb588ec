#include "receiver/app/handover.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/files.h"
#include "platform/paths.h"
#include "transfer/error_report.h"
#include "transfer/shared_settings.h"

namespace rcvr {
namespace {

std::string HandOverRequestPath() { return plat::PrefixHostPath() + "/receiver.handover"; }

}  // namespace

ReceiverTurn TakeReceiverTurn(plat::FileLock& lock, double seconds) {
  const std::string lockPath = plat::PrefixLockPath("receiver");
  lock = plat::TryLockFile(lockPath);
  if (lock.Held()) return ReceiverTurn::Mine;
  // The request exists before the first look at the running receiver's
  // answer: it takes a request (removes the file) only where it looks at the
  // drop folder afterwards.
  const std::string request = HandOverRequestPath();
  if (std::FILE* f = plat::OpenFile(request, "wb")) std::fclose(f);
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (!plat::FileExists(request)) return ReceiverTurn::HandedOver;
    // It ended without taking the request: the drop folder is this one's.
    lock = plat::TryLockFile(lockPath);
    if (lock.Held()) {
      plat::RemoveFile(request);
      return ReceiverTurn::Mine;
    }
    if (std::chrono::steady_clock::now() >= until) return ReceiverTurn::Unanswered;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool TakeHandOverRequest() { return plat::RemoveFile(HandOverRequestPath()); }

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

#include "receiver/app/handover.h"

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

void ReportImportError(std::uint16_t code) {
  ts::ReportError(static_cast<std::int16_t>(code), 0, ts::ReceiverStringTable());
}

}  // namespace rcvr

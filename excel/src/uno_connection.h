// The UNO side of the link to one office instance: the local component
// context (made once per process), and a bridge over the office's pipe.
#pragma once

#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace excel {

class OfficeProcess;

// Messages over one link: those sent are calls (a synchronous call and a
// one-way call alike), those received the replies of synchronous calls.
struct RemoteCallCounts {
  std::atomic<std::uint64_t> sent{0}, received{0};
};

struct UnoConnection {
  std::shared_ptr<RemoteCallCounts> counts;
  css::uno::Reference<css::bridge::XBridge> bridge;
  css::uno::Reference<css::uno::XComponentContext> remoteContext;
  // Disposes the bridge; remote references held elsewhere become dead.
  void Close() noexcept;
};

// Connects to the office listening on process.PipeName(), retrying until
// `seconds` have passed or the process has ended. Throws ExcelError.
UnoConnection ConnectToOffice(OfficeProcess& process, double seconds);
// The same for an office listening on `pipeName` that `running` says is
// still alive.
UnoConnection ConnectToOffice(const std::string& pipeName, const std::function<bool()>& running, double seconds);

}  // namespace excel

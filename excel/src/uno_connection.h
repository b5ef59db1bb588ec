// The UNO side of the link to one office instance: the local component
// context (made once per process), and a bridge over the office's pipe.
#pragma once

#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <string>

namespace excel {

class OfficeProcess;

struct UnoConnection {
  css::uno::Reference<css::bridge::XBridge> bridge;
  css::uno::Reference<css::uno::XComponentContext> remoteContext;
  // Disposes the bridge; remote references held elsewhere become dead.
  void Close() noexcept;
};

// Connects to the office listening on process.PipeName(), retrying until
// `seconds` have passed or the process has ended. Throws ExcelError.
UnoConnection ConnectToOffice(OfficeProcess& process, double seconds);

}  // namespace excel

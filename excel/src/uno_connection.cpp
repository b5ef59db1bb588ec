#include "uno_connection.h"

#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/ustring.hxx>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "excel/excel.h"
#include "office_process.h"

using namespace css;

namespace excel {

using rtl::OString;
using rtl::OUString;
using rtl::OUStringToOString;

namespace {

std::string Narrow(const OUString& s) { return OUStringToOString(s, RTL_TEXTENCODING_MS_1252).getStr(); }

uno::Reference<uno::XComponentContext> LocalContext() {
  static uno::Reference<uno::XComponentContext>* context = nullptr;
  static std::once_flag once;
  static std::string failure;
  std::call_once(once, [] {
    // Without the office's own type library the bridge cannot map a single
    // remote call.
    setenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:" TS_OFFICE_PROGRAM_DIR "/fundamentalrc", 0);
    try {
      // Kept for the life of the process: tearing the UNO runtime down while
      // other bridges may still be open is not safe.
      context = new uno::Reference<uno::XComponentContext>(cppu::defaultBootstrap_InitialComponentContext());
    } catch (const uno::Exception& e) {
      failure = Narrow(e.Message);
    }
  });
  if (!context || !context->is())
    throw ExcelError("Cannot start the spreadsheet application: the UNO runtime did not start (" + failure + ").");
  return *context;
}

}  // namespace

void UnoConnection::Close() noexcept {
  try {
    uno::Reference<lang::XComponent> component(bridge, uno::UNO_QUERY);
    remoteContext.clear();
    if (component.is()) component->dispose();
  } catch (...) {
  }
  bridge.clear();
}

UnoConnection ConnectToOffice(OfficeProcess& process, double seconds) {
  const auto context = LocalContext();
  const OUString pipe = OUString::createFromAscii(("pipe,name=" + process.PipeName()).c_str());
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::string lastFailure = "no answer";
  for (;;) {
    try {
      auto connector = connection::Connector::create(context);
      auto link = connector->connect(pipe);
      auto factory = bridge::BridgeFactory::create(context);
      UnoConnection out;
      out.bridge = factory->createBridge(OUString(), "urp", link, nullptr);
      out.remoteContext.set(out.bridge->getInstance("StarOffice.ComponentContext"), uno::UNO_QUERY_THROW);
      return out;
    } catch (const connection::NoConnectException&) {
      lastFailure = "no answer";
    } catch (const uno::Exception& e) {
      lastFailure = Narrow(e.Message);
    }
    if (!process.Running())
      throw ExcelError("Cannot start the spreadsheet application: the office ended before it answered.");
    if (std::chrono::steady_clock::now() >= until)
      throw ExcelError("Cannot start the spreadsheet application: the office did not answer within " +
                       std::to_string(static_cast<int>(seconds)) + " seconds (" + lastFailure + ").");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace excel

#include "uno_connection.h"

#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/connection/XConnection.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>
#include <rtl/ustring.hxx>

#include <chrono>
#include <csignal>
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
    // An office that ends while the bridge still writes to it must give a
    // failed call (an error this layer reports), not a signal that kills
    // the script before it can say anything or save what it made.
    signal(SIGPIPE, SIG_IGN);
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

// The pipe to the office, with its messages counted. The bridge writes and
// reads whole blocks, each an 8-byte header (body size, message count) and a
// body; a message from the office is the reply to a call (the office calls
// nothing here), a message to it a call, with or without a reply.
class CountingConnection : public cppu::WeakImplHelper1<connection::XConnection> {
 public:
  CountingConnection(uno::Reference<connection::XConnection> inner, std::shared_ptr<RemoteCallCounts> counts)
      : inner_(std::move(inner)), counts_(std::move(counts)) {}

  sal_Int32 SAL_CALL read(uno::Sequence<sal_Int8>& data, sal_Int32 bytes) override {
    const sal_Int32 got = inner_->read(data, bytes);
    if (expectHeader_ && got == 8) {
      counts_->received += Count(data.getConstArray() + 4);
      expectHeader_ = false;
    } else {
      expectHeader_ = true;
    }
    return got;
  }
  void SAL_CALL write(const uno::Sequence<sal_Int8>& data) override {
    if (data.getLength() >= 8) counts_->sent += Count(data.getConstArray() + 4);
    inner_->write(data);
  }
  void SAL_CALL flush() override { inner_->flush(); }
  void SAL_CALL close() override { inner_->close(); }
  OUString SAL_CALL getDescription() override { return inner_->getDescription(); }

 private:
  static std::uint64_t Count(const sal_Int8* bigEndian) {
    const auto* b = reinterpret_cast<const unsigned char*>(bigEndian);
    return (std::uint64_t{b[0]} << 24) | (std::uint64_t{b[1]} << 16) | (std::uint64_t{b[2]} << 8) | b[3];
  }
  uno::Reference<connection::XConnection> inner_;
  std::shared_ptr<RemoteCallCounts> counts_;
  bool expectHeader_ = true;  // the bridge's reader thread alone reads
};

}  // namespace

void UnoConnection::Close() noexcept {
  try {
    uno::Reference<lang::XComponent> component(bridge, uno::UNO_QUERY);
    remoteContext.clear();
    if (component.is()) component->dispose();
  } catch (...) {}
  bridge.clear();
}

UnoConnection ConnectToOffice(OfficeProcess& process, double seconds) {
  return ConnectToOffice(
      process.PipeName(), [&process] { return process.Running(); }, seconds);
}

UnoConnection ConnectToOffice(const std::string& pipeName, const std::function<bool()>& running, double seconds) {
  const auto context = LocalContext();
  const OUString pipe = OUString::createFromAscii(("pipe,name=" + pipeName).c_str());
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::string lastFailure = "no answer";
  for (;;) {
    try {
      auto connector = connection::Connector::create(context);
      UnoConnection out;
      out.counts = std::make_shared<RemoteCallCounts>();
      uno::Reference<connection::XConnection> link(new CountingConnection(connector->connect(pipe), out.counts));
      auto factory = bridge::BridgeFactory::create(context);
      out.bridge = factory->createBridge(OUString(), "urp", link, nullptr);
      out.remoteContext.set(out.bridge->getInstance("StarOffice.ComponentContext"), uno::UNO_QUERY_THROW);
      return out;
    } catch (const connection::NoConnectException&) {
      lastFailure = "no answer";
    } catch (const uno::Exception& e) {
      lastFailure = Narrow(e.Message);
    }
    if (!running()) throw ExcelError("Cannot start the spreadsheet application: the office ended before it answered.");
    if (std::chrono::steady_clock::now() >= until)
      throw ExcelError("Cannot start the spreadsheet application: the office did not answer within " +
                       std::to_string(static_cast<int>(seconds)) + " seconds (" + lastFailure + ").");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace excel

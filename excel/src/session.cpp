// The office instance of an Application: its start, its workbooks opened,
// its end.

#include "session.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/XCalculatable.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <osl/file.hxx>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "paper.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shared_office_address.h"

using namespace css;

namespace excel {

namespace {

// Sessions still open. An Application kept in a global ends after main()
// returns, when the UNO libraries loaded since have already torn down their
// own state; an exit handler registered after the first connection runs
// before that teardown and ends every session while the bridge still works.
std::mutex gLiveMutex;
std::vector<std::weak_ptr<Session>>* gLive = nullptr;

void EndLiveSessions() {
  std::vector<std::shared_ptr<Session>> sessions;
  {
    std::lock_guard<std::mutex> lock(gLiveMutex);
    if (!gLive) return;
    for (auto& weak : *gLive)
      if (auto s = weak.lock()) sessions.push_back(std::move(s));
    gLive->clear();
  }
  // The sessions are ended outside the lock, since this may take long; the strong pointers keep
  // them alive meanwhile.
  for (auto& s : sessions) s->EndAtExit();
}

void RegisterLive(const std::shared_ptr<Session>& session) {
  std::lock_guard<std::mutex> lock(gLiveMutex);
  if (!gLive) {
    gLive = new std::vector<std::weak_ptr<Session>>();  // outlives every exit handler
    std::atexit(EndLiveSessions);
  }
  // The list holds weak pointers, so it keeps no session alive; entries of sessions already gone
  // are dropped here, so that they do not pile up in a long run.
  std::erase_if(*gLive, [](const auto& w) { return w.expired(); });
  gLive->push_back(session);
}

}  // namespace

Session::Session(bool unattended) : unattended_(unattended) {}

void Session::EndAtExit() noexcept {
  if (unattended_ || books.empty())
    Quit();
  else
    Detach();
}

Session::~Session() { EndAtExit(); }

void Session::CheckRunning() const {
  if (ended_) throw ExcelError("The spreadsheet application has ended.");
}

void Session::Start() {
  PhaseTimer timer(stats, "start");
  regional = plat::LoadRegionalSettings();
  // Unattended, a batch's office is used when it names one; it is already
  // up and answers at once.
  const auto shared = unattended_ ? SharedOfficeFromEnvironment() : std::nullopt;
  if (!shared) process_ = std::make_unique<OfficeProcess>(unattended_);
  try {
    // 30 seconds, as long as a slow first start of the office takes; a seam
    // lets tests wait less.
    double seconds = 30;
    if (const char* wait = std::getenv("TALLYSTRAND_OFFICE_CONNECT_SECONDS")) seconds = std::atof(wait);
    if (shared) {
      connection_ = ConnectToOffice(
          shared->pipeName, [pid = shared->pid] { return OfficeProcessExists(pid); }, seconds);
      attached_ = stats.attached = true;
    } else {
      connection_ = ConnectToOffice(*process_, seconds);
      process_->RecordPipes();
    }
    stats.link = connection_.counts;
    desktop_ = frame::Desktop::create(connection_.remoteContext);
    RegisterLive(shared_from_this());
  } catch (const uno::Exception& e) {
    connection_.Close();
    process_.reset();
    throw ExcelError("Cannot start the spreadsheet application: " + OfficeReason(e.Message));
  } catch (...) {
    connection_.Close();
    process_.reset();
    throw;
  }
  ended_ = false;
}

namespace {

bool IsTemplateName(const std::string& path) {
  auto dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string ext = plat::AsciiLower(std::string_view(path).substr(dot + 1));
  return ext == "xlt" || ext == "xltx" || ext == "xltm" || ext == "ots" || ext == "ott";
}

}  // namespace

std::shared_ptr<BookHandle> Session::Open(const std::string& platformPath) {
  CheckRunning();
  Flush();
  const std::string host = plat::HostPath(platformPath);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(host, ec)) {
    throw ExcelError("'" + platformPath +
                     "' could not be found. Check the spelling of the file name, and verify that the file "
                     "location is correct.");
  }
  const std::string absolute = std::filesystem::absolute(host, ec).string();
  OUString url;
  if (osl::FileBase::getFileURLFromSystemPath(
          OUString(absolute.c_str(), static_cast<sal_Int32>(absolute.size()), RTL_TEXTENCODING_UTF8), url) !=
      osl::FileBase::E_None)
    throw ExcelError("'" + platformPath + "' could not be opened.");

  PhaseTimer timer(stats, "open");
  return Guarded("Method 'Open' of object 'Workbooks' failed", [&] {
    uno::Sequence<beans::PropertyValue> args(3);
    auto* a = args.getArray();
    a[0] = Property("AsTemplate", uno::Any(IsTemplateName(platformPath)));
    // Unattended the view stays: the office records the sheet of the
    // current view as the active one when it saves, and a hidden view is
    // never current (the saved workbook would open on its first sheet).
    a[1] = Property("Hidden", uno::Any(!unattended_ && !visible ? true : false));
    a[2] = Property("MacroExecutionMode", uno::Any(sal_Int16(0)));  // NEVER_EXECUTE
    uno::Reference<frame::XComponentLoader> loader(desktop_, uno::UNO_QUERY_THROW);
    auto component = loader->loadComponentFromURL(url, "_blank", 0, args);
    uno::Reference<sheet::XSpreadsheetDocument> doc(component, uno::UNO_QUERY);
    if (!doc.is()) {
      uno::Reference<util::XCloseable> closeable(component, uno::UNO_QUERY);
      if (closeable.is()) closeable->close(true);
      throw ExcelError("'" + platformPath + "' is not a workbook.");
    }
    auto book = std::make_shared<BookHandle>(weak_from_this(), doc, Context());
    if (IsTemplateName(platformPath)) PrintOnPaper(doc, regional.paper);
    // The sheet the file was saved with in front, as the application shows it.
    std::string first;
    uno::Reference<frame::XModel> model(doc, uno::UNO_QUERY);
    uno::Reference<sheet::XSpreadsheetView> view(model.is() ? model->getCurrentController() : nullptr, uno::UNO_QUERY);
    if (view.is()) {
      uno::Reference<container::XNamed> named(view->getActiveSheet(), uno::UNO_QUERY);
      if (named.is()) first = FromOffice(named->getName());
    }
    if (first.empty()) {
      const auto names = doc->getSheets()->getElementNames();
      if (names.getLength() > 0) first = FromOffice(names[0]);
    }
    if (!first.empty()) book->active = book->SheetNamed(first);
    ApplyCalculation(*book);
    book->HoldBack(true);
    books.push_back(book);
    active = book;
    return book;
  });
}

void Session::Flush() {
  // Copies waiting are made first: as their sheets were when copied.
  for (auto& book : books) book->PlacePendingCopies();
  writes_.Send(stats, !books.empty());
}

void Session::ApplyCalculation(BookHandle& book) {
  uno::Reference<sheet::XCalculatable> calc(book.Doc(), uno::UNO_QUERY_THROW);
  calc->enableAutomaticCalculation(calculation != XlCalculation::Manual);
}

void Session::Closed(BookHandle* book) {
  std::erase_if(books, [&](const auto& b) { return b.get() == book; });
  // When the active workbook closes, the last of those left in the list takes its place.
  if (active.get() == book) active = books.empty() ? nullptr : books.back();
}

// How long an office asked to terminate may take to end on its own.
constexpr double kCleanEndSeconds = 3;

void Session::Quit() noexcept {
  if (!ended_) {
    ReportStats();
    writes_.Clear();
    for (auto& book : books) {
      try {
        uno::Reference<util::XCloseable> closeable(book->Doc(), uno::UNO_QUERY);
        if (closeable.is()) closeable->close(true);
      } catch (...) {}
      book->Release();
    }
    books.clear();
    active.reset();
    // A batch's office stays for the next run.
    try {
      if (desktop_.is() && !attached_) desktop_->terminate();
    } catch (...) {
      // The office may drop the link while it goes; that is the expected end.
    }
    desktop_.clear();
    connection_.Close();
    ended_ = true;
  }
  // The office has closed every workbook and is going. Ending on its own it
  // removes its pipes and temporary files; killed at once it would leave
  // them in the system's temporary folder, so it is given a short while.
  if (process_) {
    process_->EndWithin(kCleanEndSeconds);
    process_.reset();
  }
}

void Session::Detach() noexcept {
  if (ended_) return;
  try {
    Flush();
  } catch (...) {}
  ReportStats();
  for (auto& book : books) {
    try {
      book->HoldBack(false);
    } catch (...) {}
    book->Release();
  }
  books.clear();
  active.reset();
  desktop_.clear();
  connection_.Close();
  ended_ = true;
  if (process_) process_->Detach();
  process_.reset();
}

}  // namespace excel

// Workbooks: opening, the sheets of a workbook, title, saving and closing.
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/frame/XTitle.hpp>
#include <com/sun/star/sheet/XPrintAreas.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <osl/file.hxx>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/host_file.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "session.h"

using namespace css;

namespace excel {

Workbook Workbooks::Open(std::string_view platformPath) const {
  return Workbook(session_->Open(std::string(platformPath)));
}

Workbook Workbooks::Item(long index) const {
  session_->CheckRunning();
  if (index < 1 || index > static_cast<long>(session_->books.size())) throw ExcelError("Subscript out of range");
  return Workbook(session_->books[static_cast<std::size_t>(index - 1)]);
}

long Workbooks::Count() const {
  session_->CheckRunning();
  return static_cast<long>(session_->books.size());
}

std::string Workbook::Title() const {
  book_->Owner();
  return Guarded("Unable to get the Title property of the Workbook class", [&] {
    uno::Reference<document::XDocumentPropertiesSupplier> supplier(book_->Doc(), uno::UNO_QUERY_THROW);
    return FromOffice(supplier->getDocumentProperties()->getTitle());
  });
}

void Workbook::SetTitle(std::string_view title) {
  book_->Owner();
  Guarded("Unable to set the Title property of the Workbook class", [&] {
    uno::Reference<document::XDocumentPropertiesSupplier> supplier(book_->Doc(), uno::UNO_QUERY_THROW);
    supplier->getDocumentProperties()->setTitle(ToOffice(title));
    // The window caption follows the title, as the application shows it.
    uno::Reference<frame::XTitle> caption(book_->Doc(), uno::UNO_QUERY);
    if (caption.is()) caption->setTitle(ToOffice(title));
  });
}

namespace {

bool SameNoCase(std::string_view a, std::string_view b) { return plat::EqualAsciiNoCase(a, b); }

}  // namespace

Worksheet Workbook::Worksheets(std::string_view name) const {
  book_->Owner();
  // A sheet the layer already has a handle for, by its exact name: every
  // name a sheet gets goes through the layer, and the office allows no two
  // names that differ only in case, so the listing would find this one.
  if (auto known = book_->KnownSheet(std::string(name))) return Worksheet(known);
  return Guarded("Subscript out of range", [&] {
    // A name that neither the office's sheets nor the copies waiting have
    // is no sheet: asking needs no waiting copy made (unless one waits
    // unnamed, to get the application's name when it is made).
    const auto& waiting = book_->pendingCopies;
    if (std::all_of(waiting.begin(), waiting.end(), [](const auto& c) { return c->pendingCopy->name.has_value(); })) {
      bool found = std::any_of(waiting.begin(), waiting.end(),
                               [&](const auto& c) { return SameNoCase(*c->pendingCopy->name, name); });
      for (const auto& n : book_->SheetsAsIs()->getElementNames()) found = found || SameNoCase(FromOffice(n), name);
      if (!found) throw ExcelError("Subscript out of range");
    }
    const auto names = book_->Sheets()->getElementNames();
    for (const auto& n : names) {
      std::string candidate = FromOffice(n);
      if (SameNoCase(candidate, name)) return Worksheet(book_->SheetNamed(candidate));
    }
    throw ExcelError("Subscript out of range");
  });
}

Worksheet Workbook::Worksheets(long index) const {
  book_->Owner();
  return Guarded("Subscript out of range", [&] {
    const auto names = book_->Sheets()->getElementNames();
    if (index < 1 || index > names.getLength()) throw ExcelError("Subscript out of range");
    return Worksheet(book_->SheetNamed(FromOffice(names[static_cast<sal_Int32>(index - 1)])));
  });
}

long Workbook::WorksheetCount() const {
  book_->Owner();
  return Guarded("Unable to get the Count property of the Sheets class",
                 [&] { return static_cast<long>(book_->Sheets()->getElementNames().getLength()); });
}

namespace {

const char* FilterFor(std::string_view path) {
  auto dot = path.rfind('.');
  const std::string ext = plat::AsciiLower(dot == std::string_view::npos ? "" : path.substr(dot + 1));
  if (ext == "xlsx") return "Calc MS Excel 2007 XML";
  if (ext == "xls") return "MS Excel 97";
  if (ext == "xlt") return "MS Excel 97 Vorlage/Template";
  if (ext == "ods") return "calc8";
  if (ext == "pdf") return "calc_pdf_Export";
  if (ext == "csv") return "Text - txt - csv (StarCalc)";
  return nullptr;
}

}  // namespace

namespace {

// A name beside `final` for a file on its way there: short, so that
// whatever name the finished file may have, this one fits too, and marked
// with this process's id, so that one a killed run left is known for dead.
std::filesystem::path TemporaryBeside(const std::filesystem::path& final, std::string_view extension) {
  std::random_device random;
  char name[48];
  std::snprintf(name, sizeof name, ".~%ld-%08x", static_cast<long>(getpid()), static_cast<unsigned>(random()));
  return final.parent_path() / (std::string(name) + "." + std::string(extension));
}

// Removes from `folder` the temporaries of saves whose run has died.
void RemoveDeadTemporaries(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(".~", 0) != 0 || name.rfind(".~lock.", 0) == 0) continue;
    const long pid = std::atol(name.c_str() + 2);
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

// The application never prints a hidden sheet; the office prints one that
// has print ranges of its own (a template's form, say). For an export, the
// print ranges of hidden sheets are set aside and put back afterwards.
// Sheets the layer knows to be visible are not asked.
class HiddenSheetsUnprinted {
 public:
  explicit HiddenSheetsUnprinted(BookHandle& book) {
    const auto& sheets = book.Sheets();
    for (const auto& name : sheets->getElementNames()) {
      const auto known = book.KnownSheet(FromOffice(name));
      if (known && known->visible == true) continue;
      uno::Reference<beans::XPropertySet> props(sheets->getByName(name), uno::UNO_QUERY_THROW);
      bool visible = true;
      props->getPropertyValue("IsVisible") >>= visible;
      if (visible) continue;
      uno::Reference<sheet::XPrintAreas> areas(props, uno::UNO_QUERY_THROW);
      auto ranges = areas->getPrintAreas();
      if (!ranges.hasElements()) continue;
      areas->setPrintAreas({});
      setAside_.emplace_back(areas, std::move(ranges));
    }
  }
  ~HiddenSheetsUnprinted() {
    for (auto& [areas, ranges] : setAside_) {
      try {
        areas->setPrintAreas(ranges);
      } catch (const uno::Exception&) {
        // The export's own outcome is what the caller hears of.
      }
    }
  }
  HiddenSheetsUnprinted(const HiddenSheetsUnprinted&) = delete;
  HiddenSheetsUnprinted& operator=(const HiddenSheetsUnprinted&) = delete;

 private:
  std::vector<std::pair<uno::Reference<sheet::XPrintAreas>, uno::Sequence<table::CellRangeAddress>>> setAside_;
};

}  // namespace

namespace {

namespace fs = std::filesystem;

constexpr const char* kSaveFailed = "Method 'SaveCopyAs' of object '_Workbook' failed";

// A file the office has stored whole, waiting to take its place.
struct StoredFile {
  std::string platformPath;
  fs::path stored;  // complete, in the run's own folder or beside `final`
  fs::path final;
  fs::path beside;  // on its way: in the final folder, under a temporary name
};

void Discard(StoredFile& file) noexcept {
  std::error_code ec;
  if (!file.stored.empty()) fs::remove(file.stored, ec);
  if (!file.beside.empty()) fs::remove(file.beside, ec);
}

[[noreturn]] void SaveFailed(const StoredFile& file, const std::string& why) {
  throw ExcelError(std::string(kSaveFailed) + " (" + file.platformPath + (why.empty() ? "" : ": " + why) + ")");
}

// The office stores the file in the run's own folder, where whatever it
// makes on the way (its temporary files, its lock of the file) goes with
// the run, killed or not; only the finished file reaches its folder.
StoredFile Store(BookHandle& book, std::string_view platformPath) {
  Session& session = book.Owner();
  session.Flush();
  // The file records which sheet is active.
  if (book.ViewBehind()) Guarded(kSaveFailed, [&] { book.ShowActive(true); });
  if (!session.stats.callsAtFirstSave) session.stats.callsAtFirstSave = session.CallsSent();
  const char* filter = FilterFor(platformPath);
  if (!filter) throw ExcelError(std::string(kSaveFailed) + " (unknown file type: " + std::string(platformPath) + ")");
  const auto dot = platformPath.rfind('.');
  const std::string extension(dot == std::string_view::npos ? "" : platformPath.substr(dot + 1));
  StoredFile file;
  file.platformPath = std::string(platformPath);
  std::error_code ec;
  file.final = fs::absolute(plat::HostPath(platformPath), ec);
  if (ec) SaveFailed(file, "");
  const std::string work = session.WorkFolder();
  file.stored = TemporaryBeside(work.empty() ? file.final : fs::path(work) / "x", extension);
  const OUString url = FileUrlOf(file.stored.string());
  if (url.isEmpty()) SaveFailed(file, "");
  PhaseTimer timer(session.stats, "save_" + extension);
  try {
    Guarded(kSaveFailed, [&] {
      uno::Sequence<beans::PropertyValue> args(2);
      auto* a = args.getArray();
      a[0].Name = "FilterName";
      a[0].Value <<= OUString::createFromAscii(filter);
      a[1].Name = "Overwrite";
      a[1].Value <<= true;
      // A workbook made from a template has no location of its own; storing
      // to a URL leaves it untitled and unchanged, which is what a copy is.
      uno::Reference<frame::XStorable> storable(book.Doc(), uno::UNO_QUERY_THROW);
      std::optional<HiddenSheetsUnprinted> unprinted;
      if (std::string_view(filter) == "calc_pdf_Export") unprinted.emplace(book);
      BookView::Saving tabs(book.View());
      storable->storeToURL(url, args);
    });
    if (fs::file_size(file.stored, ec) == 0 || ec) SaveFailed(file, "nothing was written");
  } catch (...) {
    Discard(file);
    // The office's own lock of the file it could not finish.
    fs::remove(file.stored.parent_path() / (".~lock." + file.stored.filename().string() + "#"), ec);
    throw;
  }
  return file;
}

// Brings a stored file into the final folder under a temporary name: a
// rename on the same file system, else a copy (a full disk fails it there,
// before any file of the report's name is touched).
void BringBeside(StoredFile& file) {
  std::error_code ec;
  if (file.stored.parent_path() == file.final.parent_path()) {
    file.beside = std::exchange(file.stored, fs::path());
    return;
  }
  file.beside = TemporaryBeside(file.final, file.final.extension().string().substr(1));
  // As the office's own save does, a missing folder is made.
  fs::create_directories(file.final.parent_path(), ec);
  fs::rename(file.stored, file.beside, ec);
  if (ec) {
    fs::copy_file(file.stored, file.beside, fs::copy_options::overwrite_existing, ec);
    if (ec) SaveFailed(file, plat::Utf8ToCp1252(ec.message()));
    fs::remove(file.stored, ec);
  }
  file.stored.clear();
}

// Gives the stored files their names together: each replaces the older
// file of its name only when all are ready, and when one cannot be put in
// place the ones before it get their older files back. A workbook and its
// PDF never stand side by side from different runs.
void PlaceTogether(std::vector<StoredFile>& files) {
  std::vector<std::pair<fs::path, fs::path>> placed;  // final, its older file kept aside
  try {
    for (StoredFile& file : files) BringBeside(file);
    for (StoredFile& file : files) {
      std::error_code ec;
      fs::path older;
      if (fs::exists(file.final, ec)) {
        older = TemporaryBeside(file.final, "old");
        fs::create_hard_link(file.final, older, ec);
        if (ec) older.clear();
      }
      // Synced, renamed over the older file, the folder synced.
      if (int err = 0; !plat::CommitTemporaryFile(file.beside.string(), file.final.string(), &err)) {
        if (!older.empty()) fs::remove(older, ec);
        SaveFailed(file, plat::SystemErrorText(err));
      }
      file.beside.clear();
      placed.emplace_back(file.final, older);
    }
  } catch (...) {
    std::error_code ec;
    for (auto& [final, older] : placed) {
      if (!older.empty())
        fs::rename(older, final, ec);
      else
        fs::remove(final, ec);
    }
    for (StoredFile& file : files) Discard(file);
    throw;
  }
  std::error_code ec;
  for (auto& [final, older] : placed)
    if (!older.empty()) fs::remove(older, ec);
}

}  // namespace

void Workbook::SaveCopyAs(std::string_view platformPath) const {
  std::vector<StoredFile> files{Store(*book_, platformPath)};
  PlaceTogether(files);
}

void Workbook::SaveReport(std::string_view platformFolder, std::string_view name) const {
  std::string base(platformFolder);
  if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
  base += name;
  RemoveDeadTemporaries(fs::absolute(plat::HostPath(base)).parent_path());
  std::vector<StoredFile> files{Store(*book_, base + ".xlsx")};
  try {
    files.push_back(Store(*book_, base + ".pdf"));
  } catch (...) {
    Discard(files.front());
    throw;
  }
  PlaceTogether(files);
}

void Workbook::Close() const {
  Session& session = book_->Owner();
  session.Flush();
  Guarded("Method 'Close' of object '_Workbook' failed", [&] {
    uno::Reference<util::XCloseable> closeable(book_->Doc(), uno::UNO_QUERY_THROW);
    closeable->close(true);
  });
  session.Closed(book_.get());
  book_->Release();
}

}  // namespace excel

// What the office's Save dialog offers for a workbook the user saves: the
// folder it starts in, the proposed name and the file type chosen first.
// The office takes the folder and the name from the document's media
// descriptor ("SuggestedSaveAsDir", "SuggestedSaveAsName"; a folder inside
// the system's temporary folder it replaces by the user's documents folder).
// A workbook made from a template has no location, so its dialog starts with
// the office's default type for spreadsheets rather than the document's
// filter: an office on screen has .xlsx for that default (office_process).

#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/util/URLTransformer.hpp>

#include <filesystem>

#include "platform/encoding.h"
#include "platform/paths.h"
#include "office_text.h"
#include "session.h"

using namespace css;

namespace excel {
namespace {

constexpr const char* kSaveFolder = "SuggestedSaveAsDir";
constexpr const char* kSaveName = "SuggestedSaveAsName";
// The type a name ending in ".xlsx" stands for: what the unattended save
// writes, and what the user's copy should be.
constexpr const char* kXlsxFilter = "Calc MS Excel 2007 XML";

}  // namespace

void Workbook::ProposeSave(const SaveProposal& proposal) const {
  book_->Owner();
  Guarded("Method 'ProposeSave' of object '_Workbook' failed", [&] {
    uno::Reference<frame::XModel> model(book_->Doc(), uno::UNO_QUERY_THROW);
    std::error_code ec;
    std::filesystem::path host = std::filesystem::weakly_canonical(plat::HostPath(proposal.folder), ec);
    if (ec) host = plat::HostPath(proposal.folder);
    const OUString folder = FileUrlOf(host.string());
    uno::Sequence<beans::PropertyValue> args(3);
    auto* a = args.getArray();
    a[0] = Property(kSaveFolder, uno::Any(folder));
    a[1] = Property(kSaveName, uno::Any(ToOffice(proposal.name)));
    a[2] = Property("FilterName", uno::Any(OUString::createFromAscii(kXlsxFilter)));
    // A workbook made from a template has no location; it keeps none.
    model->attachResource(model->getURL(), args);
  });
}

Workbook::SaveProposal Workbook::ProposedSave() const {
  book_->Owner();
  return Guarded("Method 'ProposedSave' of object '_Workbook' failed", [&] {
    uno::Reference<frame::XModel> model(book_->Doc(), uno::UNO_QUERY_THROW);
    SaveProposal proposal;
    for (const beans::PropertyValue& p : model->getArgs()) {
      OUString text;
      if (!(p.Value >>= text)) continue;
      if (p.Name.equalsAscii(kSaveFolder)) proposal.folder = plat::PlatformPath(HostPathOfUrl(text));
      if (p.Name.equalsAscii(kSaveName)) proposal.name = FromOffice(text);
    }
    return proposal;
  });
}

void Workbook::ShowSaveAsDialog() const {
  Session& session = book_->Owner();
  session.Flush();
  Guarded("Method 'Show' of object 'Dialog' failed", [&] {
    uno::Reference<frame::XModel> model(book_->Doc(), uno::UNO_QUERY_THROW);
    uno::Reference<frame::XController> controller = model->getCurrentController();
    uno::Reference<frame::XDispatchProvider> frame(controller.is() ? controller->getFrame() : nullptr,
                                                   uno::UNO_QUERY_THROW);
    util::URL url;
    url.Complete = ".uno:SaveAs";
    util::URLTransformer::create(session.Context())->parseStrict(url);
    uno::Reference<frame::XDispatch> dispatch = frame->queryDispatch(url, "", 0);
    if (!dispatch.is()) throw ExcelError("Method 'Show' of object 'Dialog' failed");
    // A one-way call: it returns before the dialog closes.
    dispatch->dispatch(url, {});
  });
}

}  // namespace excel

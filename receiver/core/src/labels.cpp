/*
 * Maps a label id to its text, asking the receiver's string table with a built-in English text as
 * the fallback. An unknown id falls back to an empty text, not to null.
 */
#include "receiver/core/labels.h"

#include "transfer/error_report.h"

namespace {

const char* BuiltInLabel(unsigned id) {
  switch (id) {
    case kLabelDistance:
      return "Miles";
    case kLabelCity:
      return "City";
    case kLabelRegion:
      return "State";
    case kLabelPostalCode:
      return "Zip Code";
    case kLabelClassifyBy:
      return "Client";
    case kLabelCategoryNum:
    case kLabelCurrencySuffix:
    case kLabelMiscCategoryNum:
      // One space rather than an empty text.
      return " ";
    case kLabelUserName:
      return "UserName";
    case kLabelReportTitle:
      return "ReportTitle";
    default:
      return "";
  }
}

}  // namespace

std::string LoadLabel(unsigned id) { return ts::ReceiverStringTable().LoadOr(static_cast<int>(id), BuiltInLabel(id)); }

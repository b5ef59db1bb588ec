// The paper a workbook prints on.
#pragma once

#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>

#include "platform/regional.h"

namespace excel {

// Gives every page style of the document the paper, each keeping its
// orientation. A workbook made from a template prints on the user's paper,
// as the application prints on the user's printer: a form laid out for
// Letter and A4 alike comes out on the one the regional settings name.
void PrintOnPaper(const css::uno::Reference<css::sheet::XSpreadsheetDocument>& doc, plat::PaperSize paper);

}  // namespace excel

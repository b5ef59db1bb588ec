/*
 * Goes through a document's page styles by name and rewrites the Size of each, turned to match the
 * orientation the style already has.
 */
#include "paper.h"

#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>

#include <utility>

using namespace css;

namespace excel {

void PrintOnPaper(const uno::Reference<sheet::XSpreadsheetDocument>& doc, plat::PaperSize paper) {
  // Portrait width and height in 1/100 mm.
  const auto [width, height] = paper == plat::PaperSize::A4 ? std::pair<sal_Int32, sal_Int32>{21000, 29700}
                                                            : std::pair<sal_Int32, sal_Int32>{21590, 27940};
  uno::Reference<style::XStyleFamiliesSupplier> families(doc, uno::UNO_QUERY_THROW);
  uno::Reference<container::XNameAccess> styles(families->getStyleFamilies()->getByName("PageStyles"),
                                                uno::UNO_QUERY_THROW);
  for (const auto& name : styles->getElementNames()) {
    uno::Reference<beans::XPropertySet> style(styles->getByName(name), uno::UNO_QUERY_THROW);
    // Keeps its value if the property holds no boolean, since >>= then leaves its target alone.
    bool landscape = false;
    style->getPropertyValue("IsLandscape") >>= landscape;
    // Size is given as the page lies, so a landscape style takes the measures swapped: A4 becomes
    // 29700 wide and 21000 high.
    style->setPropertyValue("Size", uno::Any(landscape ? awt::Size(height, width) : awt::Size(width, height)));
  }
}

}  // namespace excel

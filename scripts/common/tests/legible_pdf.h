// What every report script's PDF must be: on the user's paper, and legible.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/regional.h"
#include "platform/registry.h"
#include "report_builder.h"
#include "saved_workbook.h"

namespace script::test {

// The paper the regional settings name, for the runs that follow.
inline void UsePaper(plat::PaperSize paper) {
  ASSERT_TRUE(plat::RegSetString(plat::RegRoot::CurrentUser, "Control Panel\\International", "iPaperSize",
                                 paper == plat::PaperSize::A4 ? "9" : "1"));
}

// A lunch whose texts run on past their cells and whose amount has four
// figures: what a form must cut, never shrink.
inline ExpenseLine LongLunchOn(const std::string& date) {
  ExpenseLine lunch;
  lunch.date = "#" + date + " 10:00:00 AM#";
  lunch.category = "Lunch";
  lunch.amount = "1234.560000";
  lunch.location = "A restaurant with a name far too long for its cell";
  lunch.name = "Guests of the day";
  lunch.detail = "A business purpose that runs on";
  return lunch;
}

// `run` once with the regional settings naming Letter, once naming A4.
template <class Run>
void OnLetterAndA4(Run run) {
  for (const plat::PaperSize paper : {plat::PaperSize::Letter, plat::PaperSize::A4}) {
    SCOPED_TRACE(paper == plat::PaperSize::A4 ? "A4" : "Letter");
    UsePaper(paper);
    run(paper);
  }
}

// Every page of the saved PDF is on `paper` (either way up), and its type,
// as the PDF itself sets it, is legible: the body (the median character) at
// 7 pt or more, nothing under 6 pt.
inline void ExpectLegiblePdf(const std::string& platformPdf, plat::PaperSize paper) {
  const auto pages = PdfPaper(platformPdf);
  ASSERT_FALSE(pages.empty()) << platformPdf;
  const double narrow = paper == plat::PaperSize::A4 ? 595.3 : 612, tall = paper == plat::PaperSize::A4 ? 841.9 : 792;
  for (const auto& [width, height] : pages) {
    EXPECT_NEAR(std::min(width, height), narrow, 0.5) << platformPdf;
    EXPECT_NEAR(std::max(width, height), tall, 0.5) << platformPdf;
  }
  const auto sizes = PdfTypeSizes(platformPdf);
  ASSERT_FALSE(sizes.empty()) << platformPdf;
  long total = 0;
  for (const auto& [size, count] : sizes) total += count;
  EXPECT_GE(sizes.begin()->first, 6.0) << "smallest type in " << platformPdf;
  long seen = 0;
  for (const auto& [size, count] : sizes) {
    seen += count;
    if (2 * seen >= total) {
      EXPECT_GE(size, 7.0) << "median type in " << platformPdf;
      break;
    }
  }
}

}  // namespace script::test

// Where the rows of a list go and what its pages are called: the counting of
// the list pages, which needs no spreadsheet.
#include <gtest/gtest.h>

#include <vector>

#include "platform/registry.h"
#include "script_fixture.h"
#include "scripts/common/list_pages.h"

namespace script {
namespace {

// The three lists' pages: Personal, Odometer, Tradeledger.
const ListLayout kPersonal{"Expenses", 14, 40, 59, 48};
// The numbers are the top row and row count of the upper part, then of the lower: here rows 14 to
// 50 and 57 to 105, 86 a page. The other two layouts use 14 to 53 and 59 to 106, 88 a page.
const ListLayout kOdometer{"Odometer", 14, 37, 57, 49};
const ListLayout kTradeledger{"Expense Report", 14, 40, 59, 48};

struct Placed {
  int page;
  std::string pageName;
  long row;
};

// Places `count` rows as a script does: a page first, then a new page
// whenever the current one is full.
std::vector<Placed> PlaceRows(const ListLayout& layout, int count) {
  ListRowPlacer placer(layout);
  std::vector<Placed> placed;
  std::string name;
  for (int i = 0; i < count; ++i) {
    if (placer.PageFull()) name = placer.StartPage();
    const long row = placer.PlaceRow();
    // The name stays that of the last page started, so rows that need no new page still carry it.
    placed.push_back({placer.PageCount(), name, row});
  }
  return placed;
}

TEST(ListPagesTest, RowsAtThePartBoundariesAndTheNextPage) {
  struct Case {
    const ListLayout* layout;
    int n;  // 1-based position in the run
    int page;
    const char* pageName;
    long row;
  };
  // Position 89 is the first past a page of 88, so it opens page 2 at row 14, and 177 = 2 * 88 + 1
  // opens page 3. Odometer position 124 is 86 + 38, the first row of the lower part on page 2.
  const Case cases[] = {
      {&kPersonal, 1, 1, "Expenses", 14},
      {&kPersonal, 40, 1, "Expenses", 53},
      {&kPersonal, 41, 1, "Expenses", 59},
      {&kPersonal, 88, 1, "Expenses", 106},
      {&kPersonal, 89, 2, "Expenses- 2", 14},
      {&kPersonal, 177, 3, "Expenses- 3", 14},
      {&kOdometer, 37, 1, "Odometer", 50},
      {&kOdometer, 38, 1, "Odometer", 57},
      {&kOdometer, 86, 1, "Odometer", 105},
      {&kOdometer, 87, 2, "Odometer- 2", 14},
      {&kOdometer, 124, 2, "Odometer- 2", 57},
      {&kTradeledger, 40, 1, "Expense Report", 53},
      {&kTradeledger, 41, 1, "Expense Report", 59},
      {&kTradeledger, 88, 1, "Expense Report", 106},
      {&kTradeledger, 89, 2, "Expense Report- 2", 14},
  };
  // Each case places its rows from the start and looks at the last one, so n must be at least 1.
  for (const Case& c : cases) {
    const auto placed = PlaceRows(*c.layout, c.n);
    const Placed& last = placed.back();
    EXPECT_EQ(last.page, c.page) << c.layout->baseName << " row " << c.n;
    EXPECT_EQ(last.pageName, c.pageName) << c.layout->baseName << " row " << c.n;
    EXPECT_EQ(last.row, c.row) << c.layout->baseName << " row " << c.n;
  }
}

TEST(ListPagesTest, EveryRowOfAPageIsUsedOnceInOrder) {
  for (const ListLayout* layout : {&kPersonal, &kOdometer, &kTradeledger}) {
    const auto placed = PlaceRows(*layout, layout->RowsPerPage());
    // Strictly rising rows rule out a repeat, and a full page's count of rows must not spill onto
    // page 2.
    for (std::size_t i = 1; i < placed.size(); ++i) {
      EXPECT_LT(placed[i - 1].row, placed[i].row) << layout->baseName;
      EXPECT_EQ(placed[i].page, 1) << layout->baseName;
    }
    // Nothing lands in the gap between the parts.
    for (const Placed& p : placed)
      EXPECT_FALSE(p.row >= layout->firstTop + layout->firstRows && p.row < layout->secondTop) << p.row;
  }
}

TEST(ListPagesTest, PageNames) {
  // Numbers 0 and 1 both give the bare name; the suffix begins with page 2.
  EXPECT_EQ(ListPageName("Expenses", 0), "Expenses");
  EXPECT_EQ(ListPageName("Expenses", 1), "Expenses");
  EXPECT_EQ(ListPageName("Expenses", 2), "Expenses- 2");
  EXPECT_EQ(ListPageName("Expense Report", 12), "Expense Report- 12");
}

// A placer without a page reports itself full, which is what makes the loop in PlaceRows open the
// first page. Starting a page adds no row.
TEST(ListPagesTest, NoPageMeansFull) {
  ListRowPlacer placer(kPersonal);
  EXPECT_TRUE(placer.PageFull());
  EXPECT_EQ(placer.PageCount(), 0);
  EXPECT_EQ(placer.StartPage(), "Expenses");
  EXPECT_FALSE(placer.PageFull());
  EXPECT_EQ(placer.Rows(), 0);
}

using DistanceTextTest = test::ScriptFixture;

// Only the exact category Mileage gets the distance; another case or a trailing blank falls back
// to the payment method. The decimal sign follows the regional settings, and a whole number shows
// none.
TEST_F(DistanceTextTest, MileageShowsDistanceAndShortLabelOthersThePaymentMethod) {
  ASSERT_TRUE(plat::RegSetString(plat::RegRoot::CurrentUser, "Control Panel\\International", "sDecimal", ","));
  gState.HeaderValues[32] = std::string("mi");
  Expense e;
  e.PaymentType = "Visa";
  e.Miles = 125.5;
  struct Case {
    const char* category;
    double miles;
    const char* text;
  };
  const Case cases[] = {
      {"Mileage", 125.5, "125,5 mi"}, {"Mileage", 120, "120 mi"},  {"Mileage", 0, "0 mi"},
      {"mileage", 125.5, "Visa"},     {"Mileage ", 125.5, "Visa"}, {"Taxi", 125.5, "Visa"},
  };
  for (const Case& c : cases) {
    e.Category = c.category;
    e.Miles = c.miles;
    EXPECT_EQ(DistanceOrPaymentText(e), c.text) << "'" << c.category << "' " << c.miles;
  }
  // Miles is still 125.5 from the last case. Without a label the blank after the number remains.
  gState.HeaderValues[32] = EmptyValue{};  // a report without a label
  e.Category = "Mileage";
  EXPECT_EQ(DistanceOrPaymentText(e), "125,5 ");
}

}  // namespace
}  // namespace script

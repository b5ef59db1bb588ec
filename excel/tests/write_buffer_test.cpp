#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sheet_model.h"
#include "write_buffer.h"

namespace {

using excel::PendingCell;

PendingCell Num(double n) { return {PendingCell::Kind::Number, n, ""}; }
PendingCell Formula(const char* f) { return {PendingCell::Kind::Formula, 0, f}; }

// "sheet:top,left rows x cols [f]" for each block, for readable comparisons.
std::string Describe(const std::vector<excel::PendingBlock>& blocks) {
  std::string out;
  for (const auto& b : blocks) {
    out += std::to_string(b.sheet) + ":" + std::to_string(b.top) + "," + std::to_string(b.left) + " " +
           std::to_string(b.rows.size()) + "x" + std::to_string(b.rows[0].size()) +
           (b.kind == excel::BlockKind::Formulas ? "f"
            : b.kind == excel::BlockKind::Clear  ? "c"
                                                 : "") +
           ";";
  }
  return out;
}

TEST(WriteBuffer, ARectangleWrittenCellByCellIsOneBlock) {
  excel::WriteBuffer buffer;
  // Column by column, the order a script might use.
  for (long c = 3; c <= 12; ++c)
    for (long r = 5; r <= 104; ++r) buffer.Put(1, r, c, Num(static_cast<double>(r * 100 + c)));
  EXPECT_EQ(buffer.Size(), 1000u);
  auto blocks = buffer.TakeBlocks();
  EXPECT_TRUE(buffer.Empty());
  ASSERT_EQ(Describe(blocks), "1:5,3 100x10;");
  EXPECT_EQ(blocks[0].rows[7][2].number, 12 * 100 + 5);  // row 12, column 5
}

TEST(WriteBuffer, SplitsByKindGapsSpansAndSheets) {
  excel::WriteBuffer buffer;
  buffer.Put(1, 1, 1, Num(1));
  buffer.Put(1, 1, 2, Formula("=A1"));  // a formula between values splits the row
  buffer.Put(1, 1, 3, Num(3));
  buffer.Put(1, 2, 1, Num(4));
  buffer.Put(1, 2, 2, Formula("=A2"));
  buffer.Put(1, 2, 3, Num(6));
  buffer.Put(1, 4, 1, Num(7));  // row 3 missing: a new block
  buffer.Put(1, 5, 1, Num(8));
  buffer.Put(1, 5, 2, Num(9));  // wider than the row above: its own block
  buffer.Put(1, 6, 1, Num(10));
  buffer.Put(1, 6, 2, PendingCell{});  // an empty value is cleared, not written
  buffer.Put(2, 1, 1, Num(11));        // another sheet
  EXPECT_EQ(Describe(buffer.TakeBlocks()),
            "1:1,1 2x1;1:1,2 2x1f;1:1,3 2x1;1:4,1 1x1;1:5,1 1x2;1:6,1 1x1;1:6,2 1x1c;2:1,1 1x1;");
}

TEST(WriteBuffer, TheLastWriteToACellWins) {
  excel::WriteBuffer buffer;
  buffer.Put(1, 2, 2, Num(1));
  buffer.Put(1, 2, 2, {PendingCell::Kind::Text, 0, "later"});
  auto blocks = buffer.TakeBlocks();
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].rows[0][0].kind, PendingCell::Kind::Text);
  EXPECT_EQ(blocks[0].rows[0][0].text, "later");
}

// Fillers: a run of values joins the block of the row above when the other
// cells of its row in that block's columns may be filled (known empty, or a
// template constant sent back as it is), never over a cell another run of
// the row writes.
TEST(WriteBuffer, RunsArePaddedToTheBlockAboveWhereTheyMayBeFilled) {
  excel::WriteBuffer buffer;
  for (long c = 1; c <= 4; ++c) buffer.Put(1, 1, c, Num(static_cast<double>(c)));
  buffer.Put(1, 2, 2, Num(22));  // joins row 1's block
  buffer.Put(1, 2, 3, Num(23));
  buffer.Put(1, 3, 2, Num(32));  // D3 may not be filled
  for (long c = 1; c <= 4; ++c) buffer.Put(1, 5, c, Num(static_cast<double>(50 + c)));
  buffer.Put(1, 6, 3, Num(63));
  buffer.Put(1, 6, 4, Formula("=C6"));  // written by its own run: no filler over it
  auto fill = [](std::uint64_t, long row, long column, bool) -> std::optional<PendingCell> {
    if (row == 3 && column == 4) return std::nullopt;
    if (column == 1) return PendingCell{PendingCell::Kind::Text, 0, "caption"};
    return PendingCell{};
  };
  auto blocks = buffer.TakeBlocks(fill);
  ASSERT_EQ(Describe(blocks), "1:1,1 2x4;1:3,2 1x1;1:5,1 1x4;1:6,3 1x1;1:6,4 1x1f;");
  EXPECT_EQ(blocks[0].rows[1][0].text, "caption");  // A2 as the template has it
  EXPECT_EQ(blocks[0].rows[1][1].number, 22);
  EXPECT_EQ(blocks[0].rows[1][2].number, 23);
  EXPECT_EQ(blocks[0].rows[1][3].kind, PendingCell::Kind::Empty);  // D2 known empty
  EXPECT_EQ(blocks[1].rows[0][0].number, 32);                      // B3 keeps its own value
  EXPECT_EQ(blocks[3].rows[0][0].number, 63);
}

// What a block may put in a cell it was not asked to write: the template's
// own constant, unless sending it back would change it.
TEST(SheetModelFiller, TemplateConstantsGoBackAsTheyAreOrNotAtAll) {
  excel::SheetModel model;
  auto& layout = *model.layout;
  layout.learned = true;
  using Cell = excel::SheetLayout::Cell;
  layout.cells[{1, 1}] = Cell{Cell::Kind::Text, 0, "Caption", true};
  layout.cells[{1, 2}] = Cell{Cell::Kind::Number, 0.31, "0.31", true};
  layout.cells[{1, 3}] = Cell{Cell::Kind::Text, 0, "Total ? due", false};  // not Windows-1252, or rich text
  layout.cells[{1, 4}] = Cell{Cell::Kind::Formula, 0, "=SUM(B5:D5)", true};
  layout.notes.insert({1, 5});
  model.written[{1, 6}] = PendingCell{PendingCell::Kind::Text, 0, "written"};
  const auto text = model.Filler(1, 1);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->kind, PendingCell::Kind::Text);
  EXPECT_EQ(text->text, "Caption");
  const auto number = model.Filler(1, 2);
  ASSERT_TRUE(number);
  EXPECT_EQ(number->kind, PendingCell::Kind::Number);
  EXPECT_EQ(number->number, 0.31);
  EXPECT_FALSE(model.Filler(1, 3));
  EXPECT_FALSE(model.Filler(1, 4));
  EXPECT_FALSE(model.Filler(1, 5));
  EXPECT_EQ(model.Filler(1, 6)->text, "written");
  EXPECT_EQ(model.Filler(1, 7)->kind, PendingCell::Kind::Empty);  // known empty
  layout.learned = false;
  EXPECT_FALSE(model.Filler(1, 7));  // nothing known
}

}  // namespace

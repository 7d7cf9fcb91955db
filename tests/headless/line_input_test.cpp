// The line input's list of choices: its filter, highlight, scrolling and hit test, and the picture a
// confirmed input leaves, as both backends share them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "ui/dialog.h"
#include "ui/line_input.h"
#include "platform/shared/shared.h"

namespace {

// The list tests here call the list functions directly on a shared state: MakeList builds a panel
// over five fixed entries, StartInputList ties it to the state, and filter, move and scroll calls
// then change what is shown, highlighted and first in view. The ConfirmedInputTest cases go
// through InputText instead: they queue an answer, let the call return, and sample canvas pixels
// to see what was left behind. PlatformInit must have succeeded before those run, while the direct
// list tests need no platform start.
constexpr std::uint32_t kPanelColor = 0x1C2333;
constexpr std::uint32_t kHighlightColor = 0x3D64BE;
constexpr int kRowsTop = 22;    // the heading's height
constexpr int kRowHeight = 42;

const char* const kNames[] = {"Stage1", "stage2", "boss", "東京Stage", "last"};

// Static storage, because the InputList that MakeList returns points here rather than holding the
// entries itself. A second MakeList call rewrites the same five entries.
InputListEntry g_entries[5];

// Five entries in a panel with room for `rows` rows.
InputList MakeList(int rows) {
  for (int i = 0; i < 5; ++i) g_entries[i] = InputListEntry{kNames[i], "2026/01/01 00:00", nullptr};
  // The height is the heading, 4 spare pixels and whole rows: for two rows 22 + 4 + 2 * 42 = 110,
  // which InputListRows must turn back into 2.
  return InputList{g_entries, 5, 100, 50, 300, kRowsTop + 4 + rows * kRowHeight, "list", "none"};
}

// Turns the state's filtered indices back into names by way of state.list, so the InputList given
// to StartInputList must still be alive here.
std::vector<std::string> Shown(const InputListState& state) {
  std::vector<std::string> names;
  for (int i = 0; i < state.shownCount; ++i) names.push_back(state.list->entries[state.shown[i]].name);
  return names;
}

// Shared by the list tests; each of them begins with StartInputList, so no filter, highlight or
// scroll position carries over from the one before.
InputListState g_state;

// Matching ignores case and accepts any position in the name: "s" keeps all five because "boss"
// and "last" contain it too. An unmatched text gives an empty list, and starting a list never
// highlights a row by itself.
TEST(InputListTest, TypingFiltersByPartOfTheNameInEitherCase) {
  const InputList list = MakeList(5);
  struct Case {
    const char* typed;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"", {"Stage1", "stage2", "boss", "東京Stage", "last"}},
      {"stage", {"Stage1", "stage2", "東京Stage"}},
      {"STAGE2", {"stage2"}},
      {"東京", {"東京Stage"}},
      {"s", {"Stage1", "stage2", "boss", "東京Stage", "last"}},
      {"zzz", {}},
  };
  for (const Case& c : cases) {
    StartInputList(g_state, &list, c.typed);
    EXPECT_EQ(Shown(g_state), c.shown) << c.typed;
    EXPECT_EQ(g_state.highlight, -1) << c.typed;
  }
}

// With two rows in view, first moves just far enough to keep the highlight visible: highlight 2
// gives first 1, highlight 4 gives first 3. The extra Down and Up steps check that both ends stop
// the highlight instead of wrapping round. With nothing shown, a move must leave it at none.
TEST(InputListTest, UpAndDownMoveTheHighlightAndTheViewFollows) {
  const InputList list = MakeList(2);
  StartInputList(g_state, &list, "");
  ASSERT_EQ(InputListRows(g_state), 2);
  EXPECT_EQ(HighlightedInputListName(g_state), nullptr);
  MoveInputListHighlight(g_state, 1);
  EXPECT_STREQ(HighlightedInputListName(g_state), "Stage1");
  MoveInputListHighlight(g_state, 1);
  MoveInputListHighlight(g_state, 1);
  EXPECT_STREQ(HighlightedInputListName(g_state), "boss");
  EXPECT_EQ(g_state.first, 1) << "the third row scrolled into view";
  for (int i = 0; i < 5; ++i) MoveInputListHighlight(g_state, 1);
  EXPECT_STREQ(HighlightedInputListName(g_state), "last") << "Down stops at the end";
  EXPECT_EQ(g_state.first, 3);
  for (int i = 0; i < 9; ++i) MoveInputListHighlight(g_state, -1);
  EXPECT_STREQ(HighlightedInputListName(g_state), "Stage1");
  EXPECT_EQ(g_state.first, 0);

  FilterInputList(g_state, "a");
  EXPECT_EQ(HighlightedInputListName(g_state), nullptr) << "typing clears the highlight";
  MoveInputListHighlight(g_state, -1);
  EXPECT_STREQ(HighlightedInputListName(g_state), "last") << "Up from none takes the last";

  FilterInputList(g_state, "zzz");
  MoveInputListHighlight(g_state, 1);
  EXPECT_EQ(HighlightedInputListName(g_state), nullptr);
}

// The panel starts at x 100, y 50, so row 0 covers y 72 to 113, row 1 covers 114 to 155, and x
// runs from 100 to 399. The result counts from the start of the filtered list, not from the top of
// the view: after scrolling by 2 the top row answers 2. Scrolling stops at 5 - 2 = 3.
TEST(InputListTest, RowsAreHitWhereTheyAreDrawnAndTheWheelScrollsWithinTheList) {
  const InputList list = MakeList(2);
  StartInputList(g_state, &list, "");
  const int firstRow = list.y + kRowsTop;
  EXPECT_EQ(InputListRowAt(g_state, list.x + 10, firstRow), 0);
  EXPECT_EQ(InputListRowAt(g_state, list.x + 10, firstRow + kRowHeight - 1), 0);
  EXPECT_EQ(InputListRowAt(g_state, list.x + list.width - 1, firstRow + kRowHeight), 1);
  EXPECT_EQ(InputListRowAt(g_state, list.x + 10, firstRow - 1), -1) << "the heading";
  EXPECT_EQ(InputListRowAt(g_state, list.x - 1, firstRow), -1);
  EXPECT_EQ(InputListRowAt(g_state, list.x + list.width, firstRow), -1);
  EXPECT_EQ(InputListRowAt(g_state, list.x + 10, firstRow + 2 * kRowHeight), -1) << "below the last row in view";
  ScrollInputList(g_state, 2);
  EXPECT_EQ(InputListRowAt(g_state, list.x + 10, firstRow), 2);
  ScrollInputList(g_state, 100);
  EXPECT_EQ(g_state.first, 3) << "the last rows fill the view";
  ScrollInputList(g_state, -100);
  EXPECT_EQ(g_state.first, 0);
  FilterInputList(g_state, "boss");
  EXPECT_EQ(InputListRowAt(g_state, list.x + 10, firstRow + kRowHeight), -1) << "no entry in the second row";
}

// One row in view forces a scroll: entry 3 is visible only when first is 3 as well. A name that
// fails to match takes the earlier highlight away rather than leaving it.
TEST(InputListTest, AnExactNameIsHighlightedAndScrolledIntoView) {
  const InputList list = MakeList(1);
  StartInputList(g_state, &list, "");
  HighlightInputListName(g_state, "東京Stage");
  EXPECT_EQ(g_state.highlight, 3);
  EXPECT_EQ(g_state.first, 3);
  HighlightInputListName(g_state, "stage");
  EXPECT_EQ(g_state.highlight, -1) << "part of a name is no match";
}

// Headless: a confirmed answer leaves the list and the field on the picture; a cancelled one leaves nothing.
class ConfirmedInputTest : public ::testing::Test {
 protected:
  // The platform is started once for the whole suite. The result is kept and asserted in SetUp,
  // where a failed assertion keeps the test body from running.
  static void SetUpTestSuite() { ready_ = PlatformInit() == 0; }
  static void TearDownTestSuite() { PlatformEnd(); }
  void SetUp() override {
    ASSERT_TRUE(ready_);
    // The reset drops answers queued earlier, and the cleared canvas makes untouched pixels read
    // 0, which the check outside the panel depends on.
    HeadlessReset();
    ClearScreen();
    FlipScreen();
  }
  // Pixels lie row by row, kScreenWidth to a row. The mask drops the top byte, so the comparison
  // is on the RGB value alone.
  static std::uint32_t Pixel(int x, int y) { return CanvasPixels()[y * kScreenWidth + x] & 0xFFFFFF; }
  static inline bool ready_ = false;
};

TEST_F(ConfirmedInputTest, TheListFilteredByTheAnswerShowsWithItsEntryHighlighted) {
  const InputList list = MakeList(3);
  HeadlessQueueText("stage2");
  char buffer[kInputTextBufferSize] = "";
  // The field goes at (35, 456) with a limit of 40 bytes; the 1 allows cancelling. The queued text
  // answers at once, so the call returns without any frame loop.
  ASSERT_EQ(InputText(35, 456, 40, buffer, kInputTextBufferSize, 1, &list), 1);
  const int firstRow = list.y + kRowsTop;
  // stage2 is the only entry left: its row is highlighted, the row below is the bare panel.
  EXPECT_EQ(Pixel(list.x + list.width - 10, firstRow + 2), kHighlightColor);
  // This samples (390, 116), two pixels into the second row. If the filter had not been applied to
  // the answer, an entry would still occupy that row, though its bare background could look the
  // same; the highlight check above covers the first row.
  EXPECT_EQ(Pixel(list.x + list.width - 10, firstRow + kRowHeight + 2), kPanelColor);
  EXPECT_EQ(Pixel(list.x - 1, firstRow), 0u) << "nothing outside the panel";
  EXPECT_EQ(Pixel(35 - 4, 456 - 3), 0xFFFFFFu) << "the field's frame";
}

TEST_F(ConfirmedInputTest, ACancelledInputLeavesThePictureAsItWas) {
  const InputList list = MakeList(3);
  // A colour that neither the panel nor the highlight uses, so a list left on the canvas would
  // show at the sampled point, which lies in the first row.
  FillCanvasRect(0, 0, kScreenWidth, kScreenHeight, 0x123456);
  HeadlessQueueCancel();
  char buffer[kInputTextBufferSize] = "kept";
  ASSERT_EQ(InputText(35, 456, 40, buffer, kInputTextBufferSize, 1, &list), 0);
  EXPECT_EQ(Pixel(list.x + 10, list.y + kRowsTop + 2), 0x123456u);
  EXPECT_STREQ(buffer, "kept");
}

TEST_F(ConfirmedInputTest, AnEmptyListShowsItsEmptyText) {
  InputList list = MakeList(3);
  // The entries array stays filled; count alone decides that the list is empty.
  list.count = 0;
  HeadlessQueueText("x");
  char buffer[kInputTextBufferSize] = "";
  ASSERT_EQ(InputText(35, 456, 40, buffer, kInputTextBufferSize, 1, &list), 1);
  // The text "none" is drawn inside the first row's band; with an entry there, it would not be.
  int lettering = 0;
  // The scan covers y 72 to 113 and x 101 to 179, starting one pixel inside the left edge. Any
  // pixel that differs from the panel colour counts, and more than 20 of them are taken as text.
  for (int y = list.y + kRowsTop; y < list.y + kRowsTop + kRowHeight; ++y) {
    for (int x = list.x + 1; x < list.x + 80; ++x) lettering += Pixel(x, y) != kPanelColor ? 1 : 0;
  }
  EXPECT_GT(lettering, 20);
}

}  // namespace

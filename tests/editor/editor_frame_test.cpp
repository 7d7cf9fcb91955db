// The editor's frame driven directly on the headless platform: grid editing, choices, file commands, undo.
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/stage_file.h"
#include "editor/editor.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/events.h"
#include "ui/ui_text.h"

namespace {

namespace fs = std::filesystem;
using editor::g_editor;
using editor::g_file;

// The editor builds its paths from this folder name relative to the current directory, which is
// why the fixture moves into a temporary folder holding a folder of this name.
const std::string kStageDir = "エディタデータ";
constexpr const char* kSaveErrorText =
    "データのファイル名が見つからないため、データが書き込めません。一度新規作成をしてください。";
constexpr const char* kOpenErrorText =
    "データが開けません。ファイル名の入力を誤った可能性があるか、ファイルが存在しません。";
constexpr const char* kSavedText = "データが、エディタデータフォルダ内に正常に保存されました。";
constexpr const char* kOpenedText = "データが正常に開かれました。";

// Points that hit exactly one control and no editable cell.
constexpr int kNewX = 20, kSaveX = 100, kOpenX = 170, kClearX = 280, kToolbarY = 10;
constexpr int kIdleX = 630, kIdleY = 470;  // hits nothing

// A file that cannot be opened gives an empty vector, so a missing file shows up in the tests as a
// wrong size or unequal bytes.
std::vector<std::uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> Encode(const EditorStageFile& record) {
  std::vector<std::uint8_t> bytes(kStageFileBytes);
  EncodeStageFile(record, bytes.data());
  return bytes;
}

// Reads the little-endian 32-bit word at a word index: word 20 is bytes 80 to 83, and four 0xFF
// bytes give -1. The checked at() throws on a file that is too short, so the test fails instead of
// reading past the end.
std::int32_t WordAt(const std::vector<std::uint8_t>& bytes, int index) {
  const std::size_t at = 4 * static_cast<std::size_t>(index);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes.at(at)) |
                                   static_cast<std::uint32_t>(bytes.at(at + 1)) << 8 |
                                   static_cast<std::uint32_t>(bytes.at(at + 2)) << 16 |
                                   static_cast<std::uint32_t>(bytes.at(at + 3)) << 24);
}

// Compares whole records byte for byte, so one differing cell, speed or paddle is enough to make
// them unequal.
bool SameRecord(const EditorStageFile& a, const EditorStageFile& b) {
  return std::memcmp(&a, &b, sizeof(EditorStageFile)) == 0;
}

// Gives -1 for a code the palette does not offer; SelectCode asserts on that before it turns the
// slot into a position.
int PaletteSlot(TileCode code) {
  for (int i = 0; i < editor::kPaletteCount; ++i) {
    if (editor::kPaletteCodes[i] == code) return i;
  }
  return -1;
}

// Sum of a region's pixels in the last shown picture: equal sums for equal pictures, and black is 0.
std::uint64_t RegionChecksum(int x, int y, int w, int h) {
  // Multiplying by 31 before each addition makes the result depend on where a pixel stands, not
  // just on which colours occur. The value wraps at 64 bits. All 32 bits of a pixel go in, unlike
  // LitPixels, which masks the top byte off.
  const std::uint32_t* picture = HeadlessShownPicture();
  std::uint64_t sum = 0;
  for (int row = y; row < y + h; ++row) {
    for (int col = x; col < x + w; ++col) sum = sum * 31 + picture[row * kScreenWidth + col];
  }
  return sum;
}

int LitPixels(int x, int y, int w, int h) {
  const std::uint32_t* picture = HeadlessShownPicture();
  int lit = 0;
  for (int row = y; row < y + h; ++row) {
    for (int col = x; col < x + w; ++col) lit += (picture[row * kScreenWidth + col] & 0xFFFFFF) != 0 ? 1 : 0;
  }
  return lit;
}

// The editor keeps its state in globals (g_editor, g_file, g_history), so SetUp resets them and
// the headless platform before each test. Tests drive whole frames through Frame, Click and
// PressKeys, then look at the globals, the shown picture, the event log and the files in a
// temporary folder of their own.
class EditorFrameTest : public ::testing::Test {
 protected:
  // The platform is started once for a suite and not per test. EditorPictureTest inherits this
  // pair, so its suite starts and ends the platform again.
  static void SetUpTestSuite() { platformReady_ = PlatformInit() == 0; }
  static void TearDownTestSuite() { PlatformEnd(); }

  void SetUp() override {
    ASSERT_TRUE(platformReady_) << "the headless platform could not start (font?)";
    HeadlessReset();
    editor::ResetEditorState();
    // The colours are set after the reset. Tests that look for lit, white or red pixels depend on
    // them, and a test that resets the editor again and then shows a prompt sets red once more.
    g_editor.white = MakeColor(255, 255, 255);
    g_editor.red = MakeColor(255, 0, 0);
    previous_ = fs::current_path();
    // mkdtemp replaces the six X characters inside the string itself, so dir_ can be taken from
    // the pattern only after the call.
    std::string pattern = (fs::temp_directory_path() / "editor-frame-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directory(dir_ / kStageDir);
    // From here on relative paths, the editor's as well as the platform's, lead into the temporary
    // folder. Every test file is therefore reached through dir_ or through the editor.
    fs::current_path(dir_);
  }

  void TearDown() override {
    // The process leaves the folder before it is deleted. The error_code overload of remove_all
    // keeps a failed deletion from throwing out of the teardown.
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // One frame with the pointer at (x, y) and the left button as given.
  void Frame(int x, int y, bool down) {
    // Bit 1 of the button state is the left button; the right-click test passes 2 for the right
    // one. The assertion below leaves this helper alone, not the calling test, so a caller runs on
    // after a failure here.
    HeadlessSetMouse(x, y, down ? 1 : 0);
    ASSERT_TRUE(editor::RunEditorFrame());
  }
  // Commands and painting act on the press frame. The second frame lifts the button where it hits
  // nothing, which ends the stroke as one undo step and lets the next Click begin with the button
  // going down again.
  void Click(int x, int y) {
    Frame(x, y, true);
    Frame(kIdleX, kIdleY, false);
  }
  // Cells are 25 pixels wide and high and 12 is the middle of one: column 4, row 3 is clicked at
  // (112, 87).
  void ClickCell(int column, int row) { Click(25 * column + 12, 25 * row + 12); }
  void SelectCode(TileCode code) {
    const int slot = PaletteSlot(code);
    ASSERT_GE(slot, 0);
    // The palette has six slots to a row, so slot 8 is the third slot of the second row: 8 % 6 = 2
    // and 8 / 6 = 1.
    Click(editor::kPaletteLeft + 25 * (slot % 6) + 12, editor::kPaletteTop + 25 * (slot / 6) + 12);
  }
  void NewStage(const char* name) {
    // The name must be queued before the click, because the prompt opens and is answered inside
    // the click's frame. When the stage has unsaved changes New first asks about them, and with no
    // answer queued that counts as いいえ, so a plain NewStage drops the changes.
    HeadlessQueueText(name);
    Click(kNewX, kToolbarY);
  }
  void OpenStage(const char* name) {
    // As with NewStage, the name is queued first, and unsaved changes are given up unless the test
    // has queued another answer.
    HeadlessQueueText(name);
    Click(kOpenX, kToolbarY);
  }
  void Save() { Click(kSaveX, kToolbarY); }
  // The keys are down for exactly one frame and up for the next, with the pointer over nothing.
  // The frame with the keys up is needed because a held key acts once: without it a second Undo in
  // a row would be taken for the same press.
  void PressKeys(std::initializer_list<int> keys) {
    for (int k : keys) HeadlessSetKey(k, true);
    Frame(kIdleX, kIdleY, false);
    for (int k : keys) HeadlessSetKey(k, false);
    Frame(kIdleX, kIdleY, false);
  }
  void Undo() { PressKeys({Key::kLeftCtrl, Key::kZ}); }
  void Redo() { PressKeys({Key::kLeftCtrl, Key::kY}); }

  // The log collects from the last HeadlessReset on, so this holds all boxes since then. Tests
  // that want to show that no box came compare the count before and after. Questions are not among
  // them; Questions() reads those.
  std::vector<std::string> Boxes() const { return MessageBoxes(HeadlessEvents()); }
  void ExpectLastBox(const char* caption, const char* text, const char* icon) const {
    const std::vector<std::string> boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), Box(caption, text, icon));
  }
  fs::path StageFile(const std::string& name) const { return dir_ / kStageDir / (name + ".dat"); }
  // Folders are listed as entries too, so a work folder holding just the empty stage folder gives
  // one entry. The folder asked for must exist, since the iterator throws otherwise.
  std::vector<std::string> FilesIn(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) names.push_back(entry.path().string());
    return names;
  }

  static inline bool platformReady_ = false;
  fs::path previous_;
  fs::path dir_;
};

// ---- Grid editing and choices -----------------------------------------------------------------------

TEST_F(EditorFrameTest, NewThenSaveWithNothingPaintedWritesTheFreshRecord) {
  // New by itself writes no file; Save does. The picture of a fresh stage is 361 cells of -1 (19
  // by 19, 1444 bytes of 0xFF), then speed 1 and paddle 0, 1452 bytes in all.
  NewStage("fresh");
  Save();
  const std::vector<std::uint8_t> bytes = ReadFile(StageFile("fresh"));
  ASSERT_EQ(bytes.size(), 1452u);
  for (int i = 0; i < 1444; ++i) ASSERT_EQ(bytes[i], 0xFF) << "byte " << i;
  const std::vector<std::uint8_t> tail(bytes.begin() + 1444, bytes.end());
  EXPECT_EQ(tail, (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));
  ExpectLastBox("保存", kSavedText, "information");
  EXPECT_EQ(Boxes().size(), 1u);
  // Event 0 is the name prompt of New, logged before the box of Save.
  const nlohmann::json input = nlohmann::json::parse(HeadlessEvent(0));
  EXPECT_EQ(input.at("type"), "input");
  EXPECT_EQ(input.at("maxBytes"), 40);
}

TEST_F(EditorFrameTest, PaintedCellsLandInColumnMajorWords) {
  NewStage("words");
  SelectCode(30);
  struct Case {
    int column, row, word;
  };
  // The word is 19 * column + row: (1, 1) gives 20, (16, 17) gives 304 + 17 = 321 and (2, 1) gives
  // 39. The last case tells the orders apart, as counting row by row would put it at 21.
  const Case cases[] = {{1, 1, 20}, {16, 17, 321}, {2, 1, 39}};
  for (const Case& c : cases) ClickCell(c.column, c.row);
  Save();
  const std::vector<std::uint8_t> bytes = ReadFile(StageFile("words"));
  ASSERT_EQ(bytes.size(), 1452u);
  for (int w = 0; w < kGridCells; ++w) {
    const bool painted = w == 20 || w == 321 || w == 39;
    EXPECT_EQ(WordAt(bytes, w), painted ? 30 : -1) << "word " << w;
  }
}

TEST_F(EditorFrameTest, DragPaintsOnlyTheCellsUnderEachFramesPointer) {
  SelectCode(3);
  // Between (3, 5) and (6, 5) the pointer jumps over columns 4 and 5, which must stay empty: a
  // frame paints the one cell under its pointer and draws no line from the frame before.
  const int path[][2] = {{1, 5}, {3, 5}, {6, 5}, {6, 6}};
  for (const auto& p : path) Frame(25 * p[0] + 3, 25 * p[1] + 20, true);
  Frame(kIdleX, kIdleY, false);
  for (int column = 0; column < kGridColumns; ++column) {
    for (int row = 0; row < kGridRows; ++row) {
      bool onPath = false;
      for (const auto& p : path) onPath = onPath || (p[0] == column && p[1] == row);
      EXPECT_EQ(g_editor.stage.cells[StageFileIndex(column, row)], onPath ? 3 : -1)
          << "column " << column << " row " << row;
    }
  }
}

TEST_F(EditorFrameTest, EraseModeKeepsErasingAfterAPaletteChoice) {
  SelectCode(5);
  for (int column = 1; column <= 4; ++column) ClickCell(column, 3);
  Click(580, 25);  // erase button
  EXPECT_EQ(g_editor.mode, editor::EditMode::kErase);
  SelectCode(8);
  EXPECT_EQ(g_editor.selectedCode, 8);
  EXPECT_EQ(g_editor.mode, editor::EditMode::kErase);
  // Two frames with the button held make one erasing stroke over columns 2 and 3 of row 3 (y 87 =
  // 25 * 3 + 12). Columns 1 and 4 keep their 5 to show that the erasing went no further.
  Frame(25 * 2 + 12, 87, true);
  Frame(25 * 3 + 12, 87, true);
  Frame(kIdleX, kIdleY, false);
  EXPECT_EQ(g_editor.stage.cells[StageFileIndex(1, 3)], 5);
  EXPECT_EQ(g_editor.stage.cells[StageFileIndex(2, 3)], -1);
  EXPECT_EQ(g_editor.stage.cells[StageFileIndex(3, 3)], -1);
  EXPECT_EQ(g_editor.stage.cells[StageFileIndex(4, 3)], 5);
  Click(490, 25);  // add button
  EXPECT_EQ(g_editor.mode, editor::EditMode::kAdd);
  ClickCell(2, 3);
  EXPECT_EQ(g_editor.stage.cells[StageFileIndex(2, 3)], 8);
}

TEST_F(EditorFrameTest, OnlyColumnsOneToSixteenAndRowsOneToSeventeenChange) {
  struct Case {
    int x, y;
    bool changes;
  };
  // The pairs stand on either side of each border. Column 1 starts at x 25 and column 16 ends at
  // 17 * 25 - 1 = 424; row 1 starts at y 25 and row 17 ends at 18 * 25 - 1 = 449. The cells beyond
  // belong to the 19 by 19 grid but cannot be edited.
  const Case cases[] = {
      {12, 200, false},  {24, 200, false},  {25, 200, true},   {424, 200, true},  {425, 200, false},
      {437, 200, false}, {462, 200, false}, {474, 474, false}, {225, 12, false},  {225, 24, false},
      {225, 25, true},   {225, 449, true},  {225, 450, false}, {225, 462, false},
  };
  for (const editor::EditMode mode : {editor::EditMode::kAdd, editor::EditMode::kErase}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y << " erase " << (mode == editor::EditMode::kErase));
      // Filled with 9, a cell changes visibly under both modes: adding writes 0 and erasing writes
      // -1. An empty grid would hide a wrong erase.
      for (TileCode& cell : g_editor.stage.cells) cell = 9;
      g_editor.mode = mode;
      g_editor.selectedCode = 0;
      editor::ResetUndoHistory();
      const EditorStageFile before = g_editor.stage;
      Click(c.x, c.y);
      int changed = 0;
      for (int i = 0; i < kGridCells; ++i) changed += g_editor.stage.cells[i] != before.cells[i] ? 1 : 0;
      EXPECT_EQ(changed, c.changes ? 1 : 0);
    }
  }
}

TEST_F(EditorFrameTest, ChoicesOverTheGridChangeOnlyTheChoice) {
  struct Case {
    int x, y;
    bool paddle;  // else speed
    int value;
  };
  // These points lie at x 425 to 474, where the speed and paddle buttons reach over grid columns
  // 17 and 18. A click there must take the choice and leave the border cells under it alone.
  const Case cases[] = {
      {428, 371, true, 0}, {450, 393, true, 0},   {456, 380, true, 1},   {470, 385, true, 1},
      {428, 309, false, 1}, {449, 330, false, 1}, {457, 320, false, 2}, {474, 330, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y);
    for (TileCode& cell : g_editor.stage.cells) cell = 9;
    g_editor.stage.paddleIndex = 5;
    g_editor.stage.ballSpeed = 3;
    g_editor.selectedCode = 0;
    // The whole expected record is built with one field changed, so the comparison also catches a
    // painted cell or a change in the other choice.
    EditorStageFile expected = g_editor.stage;
    (c.paddle ? expected.paddleIndex : expected.ballSpeed) = c.value;
    Click(c.x, c.y);
    EXPECT_TRUE(SameRecord(g_editor.stage, expected));
  }
}

// The chosen speed and paddle buttons wear a white ring just outside them; the others none.
TEST_F(EditorFrameTest, TheChosenSpeedAndPaddleButtonsAreRinged) {
  // Samples three spots outside the button: next to the top-left corner, past the bottom-right
  // corner and beside the middle of the left edge. All three must be pure white, so a ring drawn
  // on one side alone does not count.
  const auto ringed = [](const editor::Rect& r) {
    const std::uint32_t* picture = HeadlessShownPicture();
    const auto white = [&](int x, int y) { return (picture[y * kScreenWidth + x] & 0xFFFFFF) == 0xFFFFFF; };
    return white(r.left - 1, r.top - 1) && white(r.right + 2, r.bottom + 2) && white(r.left - 2, (r.top + r.bottom) / 2);
  };
  // One character per button, so a failure shows at a glance which buttons are ringed: "..#." is
  // the third of four.
  const auto ringsOf = [&](const editor::Rect* rects, int count) {
    std::string rings;
    for (int i = 0; i < count; ++i) rings += ringed(rects[i]) ? '#' : '.';
    return rings;
  };
  Frame(kIdleX, kIdleY, false);
  EXPECT_EQ(ringsOf(editor::kSpeedChoiceRects, editor::kSpeedChoices), "#...");
  EXPECT_EQ(ringsOf(editor::kPaddleChoiceRects, editor::kPaddleChoices), "#......");
  // Speeds count from 1 and paddles from 0, so rectangle 2 is speed 3 while rectangle 5 is paddle
  // 5.
  const editor::Rect& speed3 = editor::kSpeedChoiceRects[2];
  const editor::Rect& paddle5 = editor::kPaddleChoiceRects[5];
  Click((speed3.left + speed3.right) / 2, (speed3.top + speed3.bottom) / 2);
  Click((paddle5.left + paddle5.right) / 2, (paddle5.top + paddle5.bottom) / 2);
  EXPECT_EQ(ringsOf(editor::kSpeedChoiceRects, editor::kSpeedChoices), "..#.");
  EXPECT_EQ(ringsOf(editor::kPaddleChoiceRects, editor::kPaddleChoices), ".....#.");
  // Values only a file can hold ring no button.
  g_editor.stage.ballSpeed = 9;
  g_editor.stage.paddleIndex = -1;
  Frame(kIdleX, kIdleY, false);
  EXPECT_EQ(ringsOf(editor::kSpeedChoiceRects, editor::kSpeedChoices), "....");
  EXPECT_EQ(ringsOf(editor::kPaddleChoiceRects, editor::kPaddleChoices), ".......");
}

TEST_F(EditorFrameTest, SpeedAndPaddleFollowTheCellsInTheFile) {
  NewStage("params");
  Click(520, 320);  // speed 4
  Click(600, 380);  // paddle 6
  Save();
  const std::vector<std::uint8_t> bytes = ReadFile(StageFile("params"));
  ASSERT_EQ(bytes.size(), 1452u);
  // The 361 cells take bytes 0 to 1443. The speed follows at 1444 and the paddle at 1448, each as
  // a little-endian word.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 1444, bytes.end()),
            (std::vector<std::uint8_t>{4, 0, 0, 0, 6, 0, 0, 0}));
}

TEST_F(EditorFrameTest, ToolbarPressOnRowOnePaintsBeforeTheCommandRuns) {
  NewStage("order");
  SelectCode(4);
  // The buttons reach down into row 1, which starts at y 25, so this press is both a stroke and a
  // command. x 100 is the left edge of column 4. If Save ran before the painting, the word in the
  // file would still be -1.
  Click(kSaveX, 26);  // column 4, row 1, inside Save
  EXPECT_EQ(WordAt(ReadFile(StageFile("order")), StageFileIndex(4, 1)), 4);
  Click(kClearX, 26);  // column 11, row 1: painted, then cleared in the same frame
  for (TileCode cell : g_editor.stage.cells) ASSERT_EQ(cell, -1);
}

// Speed label and selection show in the frame of the click, the mode text from the next frame on.
TEST_F(EditorFrameTest, FrameOrderDecidesWhenAChoiceShows) {
  Frame(kIdleX, kIdleY, false);
  // Both regions are recorded with speed 1 and adding in force, as the pictures to compare
  // against. The speed choice is handled before its label is drawn, whereas the mode text is
  // already drawn when the click on the erase button is handled.
  const std::uint64_t slowLabel = RegionChecksum(545, 315, 90, 17);
  const std::uint64_t addText = RegionChecksum(455, 45, 180, 17);
  Frame(470, 320, true);  // speed 2
  EXPECT_NE(RegionChecksum(545, 315, 90, 17), slowLabel);
  Frame(580, 25, true);  // erase
  EXPECT_EQ(RegionChecksum(455, 45, 180, 17), addText);
  Frame(kIdleX, kIdleY, false);
  EXPECT_NE(RegionChecksum(455, 45, 180, 17), addText);
}

// ---- Pictures (the generated image pack) -----------------------------------------------------------

class EditorPictureTest : public EditorFrameTest {
 protected:
  void SetUp() override {
    EditorFrameTest::SetUp();
    // The pictures are looked up from the current directory, so the image pack is linked into the
    // temporary folder. The teardown's remove_all deletes the link and leaves the pack it points
    // to.
    fs::create_directory_symlink(NUBERA_EDITOR_TEST_IMAGE_PACK, dir_ / "イメージパック");
    editor::LoadEditorPictures();
    // Without loaded pictures the comparisons below would set black against black and prove
    // nothing, so the setup stops here.
    ASSERT_NE(g_editor.pictures.background, kInvalidHandle);
    for (int h : g_editor.pictures.tiles) ASSERT_NE(h, kInvalidHandle);
    for (int h : g_editor.pictures.paddles) ASSERT_NE(h, kInvalidHandle);
  }
  // A picture alone on black, as the checksum of its 25 x 25 top-left corner.
  std::uint64_t PictureChecksum(int handle) {
    // This overwrites the shown picture, so a test must take its reference checksums before it
    // runs the frame it wants to examine.
    ClearScreen();
    DrawImage(0, 0, handle, 1);
    FlipScreen();
    return RegionChecksum(0, 0, 25, 25);
  }
};

// The toolbar's words are part of the background: the one of the language in use is drawn, from the next
// frame after a switch.
TEST_F(EditorPictureTest, TheToolbarIsDrawnInTheLanguageInUse) {
  ASSERT_NE(g_editor.pictures.backgroundEnglish, kInvalidHandle);
  const auto toolbarAlone = [this](int handle) {
    ClearScreen();
    DrawImage(0, 0, handle, 0);
    FlipScreen();
    return RegionChecksum(0, 0, 326, 27);
  };
  const std::uint64_t japanese = toolbarAlone(g_editor.pictures.background);
  const std::uint64_t english = toolbarAlone(g_editor.pictures.backgroundEnglish);
  // If the two toolbars looked alike, the loop below would pass whichever one was drawn.
  ASSERT_NE(japanese, english);
  // The last round checks the way back from English and also leaves Japanese in use. The language
  // is not part of what SetUp resets, and the other tests compare against Japanese texts.
  for (const char* language : {"ja", "en", "ja"}) {
    ASSERT_TRUE(ui::SetLanguage(language));
    Frame(kIdleX, kIdleY, false);
    EXPECT_EQ(RegionChecksum(0, 0, 326, 27), std::string(language) == "en" ? english : japanese) << language;
  }
}

TEST_F(EditorPictureTest, PaintShowsAtOnceAndANewPaddleFromTheNextFrame) {
  Frame(kIdleX, kIdleY, false);
  // The frame draws the stage's cells after the painting is handled, but the chosen paddle before
  // its button is. That is why the first comparison expects a change at once and the second an
  // unchanged picture for one frame.
  const std::uint64_t cell = RegionChecksum(25, 25, 25, 25);
  const std::uint64_t paddle = RegionChecksum(440, 400, 100, 25);
  Frame(37, 37, true);  // column 1, row 1 with code 0
  EXPECT_NE(RegionChecksum(25, 25, 25, 25), cell);
  Frame(600, 380, true);  // paddle 6
  EXPECT_EQ(RegionChecksum(440, 400, 100, 25), paddle);
  Frame(kIdleX, kIdleY, false);
  EXPECT_NE(RegionChecksum(440, 400, 100, 25), paddle);
}

TEST_F(EditorPictureTest, HiddenBlockShowsSheetCell38AndUnknownCodesShowNothing) {
  const std::uint64_t cell38 = PictureChecksum(g_editor.pictures.tiles[38]);
  // Guards against a pack in which the two cells look the same; matching cell 38 would then say
  // nothing about which cell was drawn.
  ASSERT_NE(cell38, PictureChecksum(g_editor.pictures.tiles[0]));
  g_editor.pictures.background = kInvalidHandle;  // black behind every picture
  SelectCode(-2);
  Frame(37, 37, true);
  EXPECT_EQ(RegionChecksum(25, 25, 25, 25), cell38);
  EXPECT_EQ(RegionChecksum(525, 245, 25, 25), cell38) << "the selection";
  EXPECT_EQ(RegionChecksum(550, 200, 25, 25), cell38) << "the palette";

  // Two codes just outside the known range and the two ends of int: used directly as an index into
  // the tile handles, all four would reach outside the sheet. They go into columns 2 to 5 of row
  // 4, which is the area from x 50 and y 100, 100 wide and 25 high, checked below.
  const TileCode unknown[] = {100, -3, INT_MIN, INT_MAX};
  for (int i = 0; i < 4; ++i) g_editor.stage.cells[StageFileIndex(2 + i, 4)] = unknown[i];
  g_editor.stage.paddleIndex = 7;  // the ball's cell of the paddle sheet, not a paddle
  Frame(kIdleX, kIdleY, false);
  EXPECT_EQ(LitPixels(50, 100, 100, 25), 0);
  EXPECT_EQ(LitPixels(440, 400, 100, 25), 0);
}

// The New prompt's red lines over red blocks: within two pixels of the text there is only its own edge and
// halo, never a bare tile, so the prompt reads on any grid.
TEST_F(EditorPictureTest, PromptLinesStandApartFromRedBlocks) {
  SelectCode(0);
  // Rows 11 and 12 cover y 275 to 324, so the area scanned below, y 278 to 319, and the two pixels
  // around it lie wholly over blocks.
  for (int row = 11; row <= 12; ++row) {
    for (int column = 1; column <= 16; ++column) Frame(25 * column + 12, 25 * row + 12, true);
  }
  Frame(kIdleX, kIdleY, false);
  const std::uint32_t* before = HeadlessShownPicture();
  // Copied out because the next frame shows a new picture, and the blocks without the prompt are
  // needed for the comparison.
  const std::vector<std::uint32_t> blocks(before, before + kScreenWidth * kScreenHeight);
  // The painted grid counts as unsaved, so New asks its question first. With no answer queued that
  // is いいえ, and the queued cancel then ends the name prompt.
  HeadlessQueueCancel();
  Frame(kNewX, kToolbarY, true);
  const std::uint32_t* shown = HeadlessShownPicture();
  const auto red = [&](int i) { return (shown[i] & 0xFFFFFF) == 0xFF0000; };
  int text = 0;
  int bare = 0;
  for (int y = 278; y < 320; ++y) {
    for (int x = 48; x < 360; ++x) {
      if (!red(y * kScreenWidth + x)) continue;
      ++text;
      for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
          const int i = (y + dy) * kScreenWidth + x + dx;
          // A neighbour that is not text and still has the colour of the bare blocks means that
          // nothing was drawn between the text and the tile. Pixels of the edge or halo differ
          // from the blocks and are not counted.
          if (!red(i) && shown[i] == blocks[i]) ++bare;
        }
      }
    }
  }
  // Without this floor a prompt that is not drawn would pass, since no text means no bare
  // neighbours.
  EXPECT_GT(text, 200) << "the prompt is drawn";
  EXPECT_EQ(bare, 0) << "pixels of the blocks right next to the prompt's text";
}

// ---- File commands ----------------------------------------------------------------------------------

TEST_F(EditorFrameTest, OpenGivesBackExactlyWhatSaveWrote) {
  NewStage("round");
  SelectCode(-2);
  ClickCell(1, 1);
  SelectCode(37);
  ClickCell(16, 17);
  ClickCell(8, 9);
  Click(490, 320);  // speed 3
  Click(490, 380);  // paddle 2
  Save();
  const EditorStageFile saved = g_editor.stage;
  EXPECT_EQ(ReadFile(StageFile("round")), Encode(saved));
  EXPECT_EQ(g_editor.stage.cells[StageFileIndex(1, 1)], -2);

  // The grid, speed, paddle and name are all changed before the Open, so each of them has to come
  // back from the file and cannot simply have been left over.
  Click(kClearX, kToolbarY);
  Click(430, 320);  // speed 1
  Click(430, 380);  // paddle 0
  NewStage("elsewhere");
  OpenStage("round");
  EXPECT_TRUE(SameRecord(g_editor.stage, saved));
  ExpectLastBox("開く", kOpenedText, "information");
  EXPECT_STREQ(g_file.fileName, "round.dat");
}

TEST_F(EditorFrameTest, NewAndClearKeepTheChoicesAndASecondSaveReplacesTheFile) {
  Click(490, 320);  // speed 3
  Click(490, 380);  // paddle 2
  // Gives New a cell to empty. No code is chosen in this test, so the strokes use code 0, the
  // selection after a reset, and that is the 0 expected in the file below.
  ClickCell(5, 5);
  NewStage("twice");
  for (TileCode cell : g_editor.stage.cells) ASSERT_EQ(cell, -1);
  EXPECT_EQ(g_editor.stage.ballSpeed, 3);
  EXPECT_EQ(g_editor.stage.paddleIndex, 2);
  ClickCell(6, 6);
  Save();
  EXPECT_EQ(WordAt(ReadFile(StageFile("twice")), StageFileIndex(6, 6)), 0);
  Click(kClearX, kToolbarY);
  EXPECT_EQ(g_editor.stage.ballSpeed, 3);
  EXPECT_EQ(g_editor.stage.paddleIndex, 2);
  EXPECT_STREQ(g_file.fileName, "twice.dat");
  Save();
  // The second Save must leave nothing of the first one: cell (6, 6) is in the file after the
  // first Save and has to be -1 after this one.
  EditorStageFile empty = g_editor.stage;
  for (TileCode& cell : empty.cells) cell = -1;
  EXPECT_EQ(ReadFile(StageFile("twice")), Encode(empty));
}

TEST_F(EditorFrameTest, PromptsAndTheFileNameLine) {
  auto redPixels = [](int x, int y, int w, int h) {
    const std::uint32_t* picture = HeadlessShownPicture();
    int red = 0;
    for (int row = y; row < y + h; ++row) {
      for (int col = x; col < x + w; ++col) {
        const std::uint32_t p = picture[row * kScreenWidth + col];
        // Nearly red is enough, so the blended edges of the letters count along with their pure
        // red inside.
        red += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60 ? 1 : 0;
      }
    }
    return red;
  };
  Frame(kIdleX, kIdleY, false);
  EXPECT_GT(LitPixels(455, 436, 180, 17), 0) << "the label";
  EXPECT_EQ(LitPixels(455, 456, 180, 17), 0) << "no name yet";
  EXPECT_EQ(redPixels(50, 280, 400, 37), 0);
  // The stage is still unchanged here, so no question comes first and the cancel goes straight to
  // the name prompt.
  HeadlessQueueCancel();
  Frame(kNewX, kToolbarY, true);
  EXPECT_GT(redPixels(50, 280, 400, 37), 0) << "the prompt stays in the frame of the command";
  EXPECT_EQ(LitPixels(455, 436, 180, 17), 0) << "no label while a command runs";
  NewStage("abc");
  EXPECT_GT(LitPixels(455, 456, 180, 17), 0) << "the name under the label";
}

TEST_F(EditorFrameTest, SaveBeforeAnyNewOrOpenWritesNothing) {
  // The toolbar's Save reports an error when no file has been named. Ctrl+S in the same situation
  // asks for a name instead, as CtrlKeysActAsTheToolbar shows.
  Save();
  ExpectLastBox("エラー", kSaveErrorText, "error");
  EXPECT_TRUE(FilesIn(dir_).size() == 1u) << "only the empty stage folder may exist";
}

TEST_F(EditorFrameTest, SaveWithTheStageFolderMissingWritesNothing) {
  NewStage("gone");
  // This removal succeeds only on an empty folder, so it relies on New not having written anything
  // yet.
  fs::remove(dir_ / kStageDir);
  ClickCell(3, 3);
  Save();
  ExpectLastBox("エラー", kSaveErrorText, "error");
  EXPECT_TRUE(FilesIn(dir_).empty());
}

TEST_F(EditorFrameTest, FailedSaveLeavesTheOldFileWhole) {
  NewStage("keep");
  ClickCell(2, 2);
  Save();
  const std::vector<std::uint8_t> old = ReadFile(StageFile("keep"));
  ClickCell(5, 5);
  // The new contents are written in full before they replace the file; a file-size limit below the
  // record's 1452 bytes makes that write fail.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Just the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again afterwards.
  small.rlim_cur = 100;
  // Going over the limit sends SIGXFSZ, which by default ends the process. Ignored, it lets the
  // write fail with an error that the editor can report.
  const sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Save();
  // The limit is lifted before the checks, because it holds for every file this process writes,
  // not just for the stage.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  ExpectLastBox("エラー", kSaveErrorText, "error");
  EXPECT_EQ(ReadFile(StageFile("keep")), old);
  EXPECT_EQ(FilesIn(dir_ / kStageDir).size(), 1u) << "nothing left beside it";
}

TEST_F(EditorFrameTest, OpenOfAMissingNameKeepsTheStageAndTakesTheName) {
  SelectCode(6);
  ClickCell(7, 7);
  Click(520, 320);
  const EditorStageFile before = g_editor.stage;
  OpenStage("missing");
  ExpectLastBox("エラー", kOpenErrorText, "error");
  EXPECT_TRUE(SameRecord(g_editor.stage, before));
  // A failed Open still takes the typed name, so the Save that follows creates missing.dat from
  // the stage that was kept.
  EXPECT_STREQ(g_file.fileName, "missing.dat");
  Save();
  EXPECT_EQ(ReadFile(StageFile("missing")), Encode(before));
}

TEST_F(EditorFrameTest, EscapeAtAPromptChangesNothing) {
  NewStage("first");
  ClickCell(4, 4);
  const EditorStageFile before = g_editor.stage;
  // The stage has an unsaved cell, so New and Open each ask first and get いいえ for want of an
  // answer. That alone drops nothing: the stage goes when the name is confirmed, so cancelling the
  // prompt keeps both the cell and the file name.
  HeadlessQueueCancel();
  Click(kNewX, kToolbarY);
  HeadlessQueueCancel();
  Click(kOpenX, kToolbarY);
  EXPECT_TRUE(SameRecord(g_editor.stage, before));
  EXPECT_STREQ(g_file.fileName, "first.dat");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(FilesIn(dir_ / kStageDir).empty());
  Save();
  EXPECT_EQ(FilesIn(dir_ / kStageDir), std::vector<std::string>{StageFile("first").string()});
}

TEST_F(EditorFrameTest, EscapeEndsTheLoopWithoutSaving) {
  NewStage("unsaved");
  ClickCell(4, 4);
  HeadlessSetKey(Key::kEscape, true);
  // The button is pressed over Save in the same frame as Escape. No file and no box may result, so
  // the end of the loop must come before the command. The question about the unsaved cell has no
  // queued answer, which counts as いいえ.
  HeadlessSetMouse(kSaveX, kToolbarY, 1);
  EXPECT_FALSE(editor::RunEditorFrame());
  EXPECT_TRUE(FilesIn(dir_ / kStageDir).empty());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(EditorFrameTest, NamesAreKeptAsTyped) {
  struct Case {
    const char* typed;
    const char* shown;
  };
  // The extension is added whatever was typed, so "stage.dat" gets a second one and an empty name
  // becomes ".dat". The full-width digit must come through unchanged.
  const Case cases[] = {{"stage.dat", "stage.dat.dat"}, {"", ".dat"}, {"ステージ１", "ステージ１.dat"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    NewStage(c.typed);
    EXPECT_STREQ(g_file.fileName, c.shown);
    EXPECT_EQ(std::string(g_file.filePath), kStageDir + "/" + c.shown);
    Save();
    ExpectLastBox("保存", kSavedText, "information");
    EXPECT_EQ(ReadFile(dir_ / kStageDir / c.shown).size(), 1452u);
  }
}

TEST_F(EditorFrameTest, NamesWithASeparatorNeverReachOutsideTheStageFolder) {
  EditorStageFile outside = g_editor.stage;
  for (TileCode& cell : outside.cells) cell = 5;
  // Real stage files are put at two of the places the names point to, one outside the folder and
  // one in a subfolder. An Open that followed such a name would therefore succeed and change the
  // stage, and could not pass as a missing file.
  WriteFile(dir_ / "outside.dat", Encode(outside));
  fs::create_directory(dir_ / kStageDir / "sub");
  WriteFile(dir_ / kStageDir / "sub" / "inner.dat", Encode(outside));
  const std::vector<std::string> filesBefore = FilesIn(dir_);

  for (const char* name : {"../outside", "..\\outside", "sub/inner", "/tmp/x"}) {
    SCOPED_TRACE(name);
    ClickCell(2, 2);
    const EditorStageFile before = g_editor.stage;
    OpenStage(name);
    ExpectLastBox("エラー", kOpenErrorText, "error");
    EXPECT_TRUE(SameRecord(g_editor.stage, before));
    // The name is shown as typed even though it is refused. The refusal comes at the file access,
    // so Open and both Saves each end in their error box.
    EXPECT_EQ(std::string(g_file.fileName), std::string(name) + ".dat");
    Save();
    ExpectLastBox("エラー", kSaveErrorText, "error");
    NewStage(name);
    EXPECT_EQ(std::string(g_file.fileName), std::string(name) + ".dat");
    ClickCell(3, 3);
    Save();
    ExpectLastBox("エラー", kSaveErrorText, "error");
  }
  // The listing was taken before the loop, so this covers any file created, left behind or deleted
  // by the four names, inside the stage folder or beside it.
  EXPECT_EQ(FilesIn(dir_), filesBefore);
  EXPECT_EQ(ReadFile(dir_ / "outside.dat"), Encode(outside));
}

TEST_F(EditorFrameTest, OutOfRangeValuesAreShownSafelyAndSavedUnchanged) {
  struct Case {
    std::int32_t speed, paddle;
  };
  const Case cases[] = {{0, 7}, {5, -1}, {INT_MIN, INT_MAX}, {-4, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " paddle " << c.paddle);
    EditorStageFile odd = g_editor.stage;
    // A mix of unknown codes, the two ends of int and codes the editor can show, repeated over the
    // 361 cells. Open must take them without clamping, drawing a frame must not change them, and
    // Save must write them back as they were.
    const TileCode codes[] = {100, -3, 1000, INT_MIN, INT_MAX, 99, -2, 38};
    for (int i = 0; i < kGridCells; ++i) odd.cells[i] = codes[i % 8];
    odd.ballSpeed = c.speed;
    odd.paddleIndex = c.paddle;
    WriteFile(StageFile("odd"), Encode(odd));
    OpenStage("odd");
    EXPECT_TRUE(SameRecord(g_editor.stage, odd));
    Frame(kIdleX, kIdleY, false);
    EXPECT_EQ(LitPixels(545, 315, 90, 17), 0) << "no speed label for an unknown speed";
    // With the old file gone, the comparison below can be met just by what Save writes.
    fs::remove(StageFile("odd"));
    Save();
    EXPECT_EQ(ReadFile(StageFile("odd")), Encode(odd));
  }
  Click(430, 320);  // choosing a speed brings the label back
  EXPECT_GT(LitPixels(545, 315, 90, 17), 0);
}

TEST_F(EditorFrameTest, AShortFileReplacesOnlyTheLeadingPart) {
  // The sizes stand for an empty file, two cells, all cells and half of the speed, an exact
  // record, and one with extra bytes that must be ignored. Each of them opens with the success
  // box, the empty file included.
  const int sizes[] = {0, 8, 1446, 1452, 2000};
  for (int size : sizes) {
    SCOPED_TRACE(size);
    for (int i = 0; i < kGridCells; ++i) g_editor.stage.cells[i] = i % 40;
    // Four different places in this value matter for size 1446, which ends two bytes into the
    // speed. The bytes 03 03 02 01 become 07 11 02 01, so the speed turns from 0x01020303 into
    // 0x01021107.
    g_editor.stage.ballSpeed = 0x01020303;
    g_editor.stage.paddleIndex = 2;
    const std::vector<std::uint8_t> before = Encode(g_editor.stage);
    std::vector<std::uint8_t> file(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) file[i] = static_cast<std::uint8_t>(i % 4 == 0 ? 7 : i % 4 == 1 ? 0x11 : 0);
    WriteFile(StageFile("short"), file);
    std::vector<std::uint8_t> expected = before;
    // The expected record is the old one with the file laid over its start, cut off at the
    // record's 1452 bytes.
    std::copy(file.begin(), file.begin() + std::min(size, 1452), expected.begin());
    OpenStage("short");
    ExpectLastBox("開く", kOpenedText, "information");
    EXPECT_EQ(Encode(g_editor.stage), expected);
  }
}

// ---- Undo -------------------------------------------------------------------------------------------

TEST_F(EditorFrameTest, UndoAndRedoWalkStrokesChoicesClearAndOpen) {
  EditorStageFile other = g_editor.stage;
  for (TileCode& cell : other.cells) cell = 24;
  other.ballSpeed = 2;
  other.paddleIndex = 6;
  WriteFile(StageFile("other"), Encode(other));

  NewStage("u");
  // Each entry is the stage after one undoable step: new, two strokes, speed, paddle, cleared,
  // opened, seven in all. Save adds none, as it changes nothing in the stage.
  std::vector<EditorStageFile> states{g_editor.stage};
  SelectCode(1);
  for (int column = 2; column <= 5; ++column) Frame(25 * column + 5, 60, true);  // one stroke, row 2
  Frame(kIdleX, kIdleY, false);
  states.push_back(g_editor.stage);
  SelectCode(2);
  Frame(60, 150, true);
  Frame(60, 175, true);
  Frame(kIdleX, kIdleY, false);
  states.push_back(g_editor.stage);
  Click(490, 320);  // speed 3
  states.push_back(g_editor.stage);
  Click(570, 380);  // paddle 5
  states.push_back(g_editor.stage);
  Save();
  Click(kClearX, kToolbarY);
  states.push_back(g_editor.stage);
  // The cleared stage is unsaved, so Open asks and gets いいえ. Opening does not empty the history:
  // it is a step like the others, and the first Undo below brings back the cleared stage.
  OpenStage("other");
  ASSERT_TRUE(SameRecord(g_editor.stage, other));
  states.push_back(g_editor.stage);

  // Starts at the last entry but one, since the stage is already at the last. With seven states
  // the loop runs from 5 down to 0.
  for (int i = static_cast<int>(states.size()) - 2; i >= 0; --i) {
    Undo();
    EXPECT_TRUE(SameRecord(g_editor.stage, states[i])) << "undo to state " << i;
  }
  Undo();
  EXPECT_TRUE(SameRecord(g_editor.stage, states[0])) << "nothing left to undo";
  for (std::size_t i = 1; i < states.size(); ++i) {
    Redo();
    EXPECT_TRUE(SameRecord(g_editor.stage, states[i])) << "redo to state " << i;
  }
  Redo();
  EXPECT_TRUE(SameRecord(g_editor.stage, states.back())) << "nothing left to redo";

  Undo();
  PressKeys({Key::kRightCtrl, Key::kLeftShift, Key::kZ});
  EXPECT_TRUE(SameRecord(g_editor.stage, states.back())) << "Ctrl+Shift+Z redoes";

  // Z held for several frames acts once.
  HeadlessSetKey(Key::kLeftCtrl, true);
  HeadlessSetKey(Key::kZ, true);
  // Four frames with both keys down must go back one state, not four.
  for (int i = 0; i < 4; ++i) Frame(kIdleX, kIdleY, false);
  HeadlessSetKey(Key::kLeftCtrl, false);
  HeadlessSetKey(Key::kZ, false);
  Frame(kIdleX, kIdleY, false);
  EXPECT_TRUE(SameRecord(g_editor.stage, states[states.size() - 2]));

  // A new change after an undo drops what could have been redone.
  Undo();
  ClickCell(9, 9);
  const EditorStageFile branched = g_editor.stage;
  Redo();
  EXPECT_TRUE(SameRecord(g_editor.stage, branched));
  Undo();
  // The seven states put this at entry 4, the stage with paddle 5 before the Clear. Held Z went
  // from 6 to 5, the next Undo to 4, and the new click branched off there.
  EXPECT_TRUE(SameRecord(g_editor.stage, states[states.size() - 3]));
}

TEST_F(EditorFrameTest, UndoDuringAStrokeTakesBackTheStrokeSoFar) {
  SelectCode(4);
  const EditorStageFile before = g_editor.stage;
  // Two cells of one unfinished stroke, columns 2 and 3 of row 2. The undo arrives while the
  // button is still down and must take back both, and the later release must not bring them back.
  Frame(60, 60, true);
  Frame(85, 60, true);
  HeadlessSetKey(Key::kLeftCtrl, true);
  HeadlessSetKey(Key::kZ, true);
  Frame(kIdleX, kIdleY, true);  // still held, off the grid
  HeadlessSetKey(Key::kLeftCtrl, false);
  HeadlessSetKey(Key::kZ, false);
  Frame(kIdleX, kIdleY, false);
  EXPECT_TRUE(SameRecord(g_editor.stage, before));
}

TEST_F(EditorFrameTest, UndoKeepsMoreThanAHundredSteps) {
  // More changes than the ring has room for, so the oldest states are overwritten and the undo
  // count is set by the ring, not by the number of changes.
  const int changes = editor::kUndoSlots + 30;
  for (int i = 1; i <= changes; ++i) {
    g_editor.stage.cells[StageFileIndex(1 + i % 16, 1 + i % 17)] = i % 30;
    // The step number is stored in the paddle, which makes each state different from the last and
    // lets the checks below read off which state they have reached.
    g_editor.stage.paddleIndex = i;
    // No frame runs here, so the change is committed directly, as one step per round.
    editor::CommitStageChange();
  }
  int undone = 0;
  while (editor::UndoStageChange()) ++undone;
  EXPECT_GE(undone, 100);
  // One slot holds the current state, which leaves kUndoSlots - 1 steps to go back. Out of
  // kUndoSlots + 30 changes that ends at paddle 31.
  EXPECT_EQ(undone, editor::kUndoSlots - 1);
  EXPECT_EQ(g_editor.stage.paddleIndex, changes - undone);
  int redone = 0;
  while (editor::RedoStageChange()) ++redone;
  EXPECT_EQ(redone, undone);
  EXPECT_EQ(g_editor.stage.paddleIndex, changes);
}

TEST_F(EditorFrameTest, ABrokenHistoryNeverIndexesOutsideTheRing) {
  g_editor.stage.paddleIndex = 3;
  // Both values lie outside the ring. Undo has to refuse them and leave the stage as it is,
  // instead of using them as positions.
  editor::g_history.oldest = 5000;
  editor::g_history.cursor = -7;
  EXPECT_FALSE(editor::UndoStageChange());
  EXPECT_EQ(g_editor.stage.paddleIndex, 3);
}

// ---- Unsaved changes, Save As and the keys --------------------------------------------------------

struct Question {
  std::string caption, result;
};

// Collects the questions logged since the last HeadlessReset, oldest first. The text is checked
// here, so each test that reads the questions also checks their wording.
std::vector<Question> Questions() {
  std::vector<Question> questions;
  for (int i = 0; i < HeadlessEventCount(); ++i) {
    const nlohmann::json e = nlohmann::json::parse(HeadlessEvent(i));
    if (e.at("type") != "question") continue;
    EXPECT_EQ(e.at("text"), "変更を保存しますか？");
    questions.push_back({e.at("caption"), e.at("result")});
  }
  return questions;
}

int InputsLogged() {
  int inputs = 0;
  // Counts name prompts by the quoted type in the raw event line. A cancelled prompt is logged too
  // and counts like a confirmed one.
  for (int i = 0; i < HeadlessEventCount(); ++i) inputs += std::strstr(HeadlessEvent(i), "\"input\"") != nullptr;
  return inputs;
}

// Dirty means: the record differs from what was last saved, opened or made new.
TEST_F(EditorFrameTest, DirtyFollowsTheRecordAgainstWhatWasLastSavedOpenedOrMadeNew) {
  EXPECT_FALSE(editor::IsDirty()) << "the fresh stage";
  ClickCell(3, 3);
  EXPECT_TRUE(editor::IsDirty());
  // The state is a comparison with the last saved record, not a flag set by editing, so undoing
  // back to that record makes the stage clean again.
  Undo();
  EXPECT_FALSE(editor::IsDirty()) << "undone back to the fresh stage";
  Click(520, 320);  // speed 4
  EXPECT_TRUE(editor::IsDirty()) << "the speed counts too";
  NewStage("d");  // answered いいえ: the changes are dropped
  EXPECT_FALSE(editor::IsDirty());
  Click(600, 380);  // paddle 6
  EXPECT_TRUE(editor::IsDirty());
  Save();
  EXPECT_FALSE(editor::IsDirty());
  ClickCell(4, 4);
  OpenStage("missing");
  EXPECT_TRUE(editor::IsDirty()) << "a failed Open opens nothing";
  OpenStage("d");
  EXPECT_FALSE(editor::IsDirty());
  // The file "d" was saved with an empty grid, so Clear produces the same record and nothing is
  // unsaved.
  Click(kClearX, kToolbarY);
  EXPECT_FALSE(editor::IsDirty()) << "clearing the saved empty grid changes nothing";
}

// New and Open ask first while there are unsaved changes; the answer decides what happens.
TEST_F(EditorFrameTest, NewAndOpenAskBeforeDroppingChanges) {
  struct Case {
    const char* name;
    bool haveFile;                 // a New before the change: はい saves there, else it asks a name first
    QuestionAnswer answer;
    std::vector<const char*> texts;  // answers for the prompts that follow
    bool emptied;                  // the New went ahead
    const char* written;           // the file saved on the way, or nullptr
  };
  // Where two texts are queued, the first names the file that はい saves to and the second names the
  // new stage. The last row queues no text, and the loop queues a cancel for it, which must stop
  // the New as well as the save.
  const Case cases[] = {
      {"キャンセル stays", true, QuestionAnswer::kCancel, {}, false, nullptr},
      {"いいえ drops the changes", true, QuestionAnswer::kNo, {"next"}, true, nullptr},
      {"はい saves to the file first", true, QuestionAnswer::kYes, {"next"}, true, "have"},
      {"はい with no file asks a name", false, QuestionAnswer::kYes, {"named", "next"}, true, "named"},
      {"はい and the name cancelled stays", false, QuestionAnswer::kYes, {}, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessReset();
    // Each row starts from a fresh editor, log and folder, because a file or an unsaved change
    // left from the row before would alter the questions and the result.
    editor::ResetEditorState();
    g_editor.red = MakeColor(255, 0, 0);
    fs::remove_all(dir_ / kStageDir);
    fs::create_directory(dir_ / kStageDir);
    if (c.haveFile) NewStage("have");
    ClickCell(6, 6);
    const EditorStageFile changed = g_editor.stage;
    HeadlessQueueAnswer(c.answer);
    for (const char* text : c.texts) HeadlessQueueText(text);
    if (c.texts.empty() && !c.haveFile && c.answer == QuestionAnswer::kYes) HeadlessQueueCancel();
    Click(kNewX, kToolbarY);
    ASSERT_EQ(Questions().size(), 1u);
    EXPECT_EQ(Questions()[0].caption, "新規");
    if (c.emptied) {
      EXPECT_EQ(g_editor.stage.cells[StageFileIndex(6, 6)], -1);
      EXPECT_STREQ(g_file.fileName, "next.dat");
      EXPECT_FALSE(editor::IsDirty());
    } else {
      EXPECT_TRUE(SameRecord(g_editor.stage, changed));
      EXPECT_TRUE(editor::IsDirty());
    }
    if (c.written != nullptr) {
      EXPECT_EQ(ReadFile(StageFile(c.written)), Encode(changed));
    } else {
      // New alone creates no file, so "have" is normally absent. If it exists, it must at least
      // not hold the changes that were not to be saved.
      EXPECT_FALSE(fs::exists(StageFile("have")) && ReadFile(StageFile("have")) == Encode(changed));
    }
  }
  // Open asks the same way, under its own caption.
  HeadlessReset();
  ClickCell(7, 7);
  HeadlessQueueAnswer(QuestionAnswer::kCancel);
  // Queued so that a name prompt opened by mistake would have an answer to take; the count of
  // prompts below shows that none opened.
  HeadlessQueueText("have");
  Click(kOpenX, kToolbarY);
  ASSERT_EQ(Questions().size(), 1u);
  EXPECT_EQ(Questions()[0].caption, "開く");
  EXPECT_EQ(InputsLogged(), 0) << "キャンセル asks no name";
}

TEST_F(EditorFrameTest, ASaveThatFailsAfterはいStaysWithTheChanges) {
  NewStage("gone");
  ClickCell(2, 2);
  // The stage keeps its file name, so はい tries to save without asking for one, and the missing
  // folder makes that fail. New must then stop before its own name prompt, leaving "next" unused.
  fs::remove_all(dir_ / kStageDir);
  HeadlessQueueAnswer(QuestionAnswer::kYes);
  HeadlessQueueText("next");
  Click(kNewX, kToolbarY);
  ExpectLastBox("エラー", kSaveErrorText, "error");
  EXPECT_EQ(g_editor.stage.cells[StageFileIndex(2, 2)], 0) << "the work is still there";
  EXPECT_STREQ(g_file.fileName, "gone.dat");
  EXPECT_EQ(InputsLogged(), 1) << "only the first New's name was asked";
}

struct EscapeCase {
  const char* name;
  bool dirty;
  std::vector<QuestionAnswer> answers;
  bool ends;
  int questions;
};

TEST_F(EditorFrameTest, EscapeAsksOncePerPressWhileThereAreUnsavedChanges) {
  const EscapeCase cases[] = {
      {"nothing unsaved: Escape ends at once", false, {}, true, 0},
      {"いいえ ends", true, {QuestionAnswer::kNo}, true, 1},
      {"no answer is いいえ", true, {}, true, 1},
      {"キャンセル stays, and the held key asks no more", true, {QuestionAnswer::kCancel}, false, 1},
      {"はい saves and ends", true, {QuestionAnswer::kYes}, true, 1},
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessReset();
    editor::ResetEditorState();
    fs::remove_all(dir_ / kStageDir);
    fs::create_directory(dir_ / kStageDir);
    NewStage("esc");
    if (c.dirty) ClickCell(5, 5);
    for (QuestionAnswer a : c.answers) HeadlessQueueAnswer(a);
    HeadlessSetKey(Key::kEscape, true);
    HeadlessSetMouse(kIdleX, kIdleY, 0);
    // Escape stays down for up to four frames. After キャンセル the editor runs on with the key still
    // held, and the question count shows that this one press was asked about once.
    bool ended = !editor::RunEditorFrame();
    for (int i = 0; i < 3 && !ended; ++i) ended = !editor::RunEditorFrame();  // still held
    HeadlessSetKey(Key::kEscape, false);
    EXPECT_EQ(ended, c.ends);
    EXPECT_EQ(Questions().size(), static_cast<std::size_t>(c.questions));
    if (c.questions > 0) {
      EXPECT_EQ(Questions()[0].caption, "終了");
    }
    const bool saved = !c.answers.empty() && c.answers[0] == QuestionAnswer::kYes;
    // NewStage writes no file, so esc.dat exists exactly when the answer はい saved it.
    EXPECT_EQ(fs::exists(StageFile("esc")), saved);
  }
}

TEST_F(EditorFrameTest, SaveAsWritesTheGridUnderANewNameAndKeepsIt) {
  NewStage("first");
  ClickCell(8, 8);
  Click(520, 320);  // speed 4
  Save();
  // A change after the first save makes the grid differ from first.dat, so the checks can tell
  // which of the two files was written.
  ClickCell(9, 9);
  const EditorStageFile grid = g_editor.stage;
  HeadlessQueueText("copy");
  PressKeys({Key::kLeftCtrl, Key::kLeftShift, Key::kS});
  EXPECT_TRUE(SameRecord(g_editor.stage, grid)) << "Save As keeps the grid";
  EXPECT_EQ(ReadFile(StageFile("copy")), Encode(grid));
  EXPECT_NE(ReadFile(StageFile("first")), Encode(grid)) << "the first file is not touched";
  EXPECT_STREQ(g_file.fileName, "copy.dat");
  EXPECT_FALSE(editor::IsDirty());
  ExpectLastBox("保存", kSavedText, "information");

  // A name that cannot be written keeps the current file; cancelling the name does nothing.
  ClickCell(10, 10);
  // Unlike New and Open, which take a refused name, Save As keeps the old one when the write
  // fails, so a later Save still goes to copy.dat. The change at (10, 10) stays unsaved.
  HeadlessQueueText("../outside");
  PressKeys({Key::kRightCtrl, Key::kRightShift, Key::kS});
  ExpectLastBox("エラー", "データが書き込めません。ファイル名と、エディタデータフォルダに書き込めるかを確かめてください。",
                "error");
  EXPECT_STREQ(g_file.fileName, "copy.dat");
  EXPECT_TRUE(editor::IsDirty());
  HeadlessQueueCancel();
  const std::size_t boxes = Boxes().size();
  PressKeys({Key::kLeftCtrl, Key::kLeftShift, Key::kS});
  EXPECT_EQ(Boxes().size(), boxes);
  EXPECT_FALSE(fs::exists(dir_ / "outside.dat"));
}

// Ctrl+S, Ctrl+N and Ctrl+O act as 保存, 新規 and 開く; without Ctrl the letters do nothing.
TEST_F(EditorFrameTest, CtrlKeysActAsTheToolbar) {
  // Nothing named yet: Ctrl+S asks a name as Save As does (none queued: cancelled, nothing said).
  PressKeys({Key::kLeftCtrl, Key::kS});
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(InputsLogged(), 1);
  HeadlessQueueText("keys");
  PressKeys({Key::kLeftCtrl, Key::kN});
  EXPECT_STREQ(g_file.fileName, "keys.dat");
  ClickCell(3, 4);
  PressKeys({Key::kRightCtrl, Key::kS});
  ExpectLastBox("保存", kSavedText, "information");
  EXPECT_EQ(WordAt(ReadFile(StageFile("keys")), StageFileIndex(3, 4)), 0);
  Click(kClearX, kToolbarY);
  // The Clear above left the stage different from the saved file, so Ctrl+O asks first; the
  // reopened file then brings back the cell at (3, 4).
  HeadlessQueueAnswer(QuestionAnswer::kNo);
  HeadlessQueueText("keys");
  PressKeys({Key::kLeftCtrl, Key::kO});
  EXPECT_EQ(g_editor.stage.cells[StageFileIndex(3, 4)], 0);
  const std::size_t boxes = Boxes().size();
  // Should one of the following key presses open a prompt, it would take this text and raise the
  // count of prompts above the three from Ctrl+S, Ctrl+N and Ctrl+O.
  HeadlessQueueText("unused");
  PressKeys({Key::kS});
  PressKeys({Key::kN});
  // Shift changes the meaning for S but has none for N, so Ctrl+Shift+N must not act as Ctrl+N.
  PressKeys({Key::kLeftCtrl, Key::kLeftShift, Key::kN});
  EXPECT_EQ(Boxes().size(), boxes);
  EXPECT_EQ(InputsLogged(), 3);
}

// ---- Right-click pick and Shift rectangles ---------------------------------------------------------

TEST_F(EditorFrameTest, ARightClickPicksThePaletteCodeUnderThePointer) {
  g_editor.stage.cells[StageFileIndex(4, 4)] = 24;
  g_editor.stage.cells[StageFileIndex(0, 0)] = -2;  // a border cell an opened file filled
  g_editor.stage.cells[StageFileIndex(5, 4)] = 9;   // a code the palette does not offer
  g_editor.stage.cells[StageFileIndex(6, 4)] = 1000;
  struct Case {
    int x, y;
    TileCode picked;  // selectedCode afterwards, from 7
  };
  // Every row starts with 7 selected. Code 24 and the border's -2 are offered by the palette and
  // get picked; 9 and 1000 are not offered, (187, 112) and the corner (474, 474) are empty cells,
  // and (520, 112) is off the grid, so those leave 7 in place.
  const Case cases[] = {
      {4 * 25 + 1, 4 * 25 + 24, 24}, {3, 3, -2}, {5 * 25 + 12, 112, 7}, {6 * 25 + 12, 112, 7},
      {7 * 25 + 12, 112, 7},          {520, 112, 7}, {474, 474, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    g_editor.selectedCode = 7;
    const EditorStageFile before = g_editor.stage;
    HeadlessSetMouse(c.x, c.y, 2);
    ASSERT_TRUE(editor::RunEditorFrame());
    Frame(kIdleX, kIdleY, false);
    EXPECT_EQ(g_editor.selectedCode, c.picked);
    EXPECT_TRUE(SameRecord(g_editor.stage, before)) << "picking paints nothing";
  }
}

TEST_F(EditorFrameTest, AShiftDragFillsTheRectangleOnReleaseAsOneUndoStep) {
  struct Case {
    const char* name;
    int fromColumn, fromRow, toColumn, toRow;
    int firstColumn, firstRow, lastColumn, lastRow;  // the cells that change
  };
  // The last four numbers are the rectangle put in order and cut to the editable cells. From (0,
  // 0) to (18, 2) that leaves columns 1 to 16 and rows 1 to 2.
  const Case cases[] = {
      {"down and right", 2, 3, 5, 6, 2, 3, 5, 6},
      {"up and left", 9, 9, 7, 8, 7, 8, 9, 9},
      {"one cell", 4, 4, 4, 4, 4, 4, 4, 4},
      {"over the border", 0, 0, 18, 2, 1, 1, 16, 2},
  };
  for (const editor::EditMode mode : {editor::EditMode::kAdd, editor::EditMode::kErase}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (mode == editor::EditMode::kErase ? " erasing" : ""));
      for (TileCode& cell : g_editor.stage.cells) cell = mode == editor::EditMode::kErase ? 3 : -1;
      // The grid was filled directly, past the history. Starting the history anew makes the filled
      // grid its first state, so the Undo below returns to it and not to something older.
      editor::ResetUndoHistory();
      g_editor.mode = mode;
      g_editor.selectedCode = 30;
      const EditorStageFile before = g_editor.stage;
      HeadlessSetKey(Key::kLeftShift, true);
      Frame(25 * c.fromColumn + 12, 25 * c.fromRow + 12, true);
      HeadlessSetKey(Key::kLeftShift, false);  // only the press needs it
      Frame(25 * 8 + 12, 25 * 12 + 12, true);  // wandering: nothing is painted until the release
      EXPECT_TRUE(SameRecord(g_editor.stage, before));
      Frame(25 * c.toColumn + 12, 25 * c.toRow + 12, true);
      // The release frame stands on the end corner, so the rectangle runs from the pressed cell to
      // this one whatever the pointer crossed in between.
      Frame(25 * c.toColumn + 12, 25 * c.toRow + 12, false);
      for (int column = 0; column < kGridColumns; ++column) {
        for (int row = 0; row < kGridRows; ++row) {
          const bool inside = column >= c.firstColumn && column <= c.lastColumn && row >= c.firstRow &&
                              row <= c.lastRow;
          const TileCode want = inside ? (mode == editor::EditMode::kAdd ? 30 : -1)
                                       : before.cells[StageFileIndex(column, row)];
          ASSERT_EQ(g_editor.stage.cells[StageFileIndex(column, row)], want) << column << "," << row;
        }
      }
      Undo();
      EXPECT_TRUE(SameRecord(g_editor.stage, before)) << "one step undoes the whole rectangle";
    }
  }
  // Without Shift a drag paints as it always has.
  for (TileCode& cell : g_editor.stage.cells) cell = -1;
  g_editor.mode = editor::EditMode::kAdd;
  Frame(25 * 2 + 12, 25 * 2 + 12, true);
  Frame(25 * 4 + 12, 25 * 4 + 12, true);
  Frame(kIdleX, kIdleY, false);
  EXPECT_EQ(g_editor.stage.cells[StageFileIndex(2, 2)], 30);
  // The pointer jumps from (2, 2) to (4, 4), and the cell between them stays empty: without Shift
  // there is neither a rectangle nor a line.
  EXPECT_EQ(g_editor.stage.cells[StageFileIndex(3, 3)], -1);
  EXPECT_EQ(g_editor.stage.cells[StageFileIndex(4, 4)], 30);
}

// ---- Test play --------------------------------------------------------------------------------------

TEST_F(EditorFrameTest, ATestPlayPlaysACopyAndLeavesTheEditorAsItWas) {
  NewStage("test");
  SelectCode(0);
  for (int column = 1; column <= 16; ++column) Frame(25 * column + 12, 25 * 5 + 12, true);
  Frame(kIdleX, kIdleY, false);
  Click(520, 320);  // speed 4
  Click(600, 380);  // paddle 6
  ClickCell(8, 10);
  // Leaves one step waiting for redo. Any change to the stage or the history during the test play
  // would drop it, which the Redo at the end would show.
  Undo();  // something to redo
  const EditorStageFile stage = g_editor.stage;
  const editor::UndoHistory history = editor::g_history;
  const editor::EditorFile file = g_file;
  const bool dirty = editor::IsDirty();
  ASSERT_TRUE(dirty);

  // PressKeys also runs the frame in which F5 is released, and that frame already belongs to the
  // test play. The test must go on through it, as ending takes a new press.
  PressKeys({Key::kF5});
  ASSERT_TRUE(editor::g_test.active);
  EXPECT_EQ(editor::g_test.ballSpeed, 4);
  EXPECT_EQ(editor::g_test.paddleIndex, 6);
  // The play field has its own cell order, so it is read through GridIndex, while the editor's
  // cells are read through StageFileIndex.
  EXPECT_EQ(editor::g_test.field.grid.cell[GridIndex(3, 5)], 0) << "row 5 of blocks, row by row";
  // Fire and play until the ball breaks a block of row 5; painting keys and clicks do nothing meanwhile.
  PressKeys({Key::kZ});
  // In the editor, Ctrl+Z would undo and the held button would paint cell (9, 9), so this input
  // would damage the stage if it got through. Z goes up and down by turns to make new presses. The
  // loop stops at the first points or after 120 frames.
  for (int i = 0; i < 120 && editor::g_test.field.score == 0; ++i) {
    HeadlessSetKey(Key::kLeftCtrl, true);
    HeadlessSetKey(Key::kZ, i % 2 == 0);
    Frame(25 * 9 + 12, 25 * 9 + 12, true);
  }
  HeadlessSetKey(Key::kLeftCtrl, false);
  HeadlessSetKey(Key::kZ, false);
  int broken = 0;
  for (int column = 1; column <= 16; ++column) broken += editor::g_test.field.grid.cell[GridIndex(column, 5)] == -1;
  EXPECT_GE(broken, 1);
  // Each broken block of this row is worth 53 points, so two broken in one frame give 106.
  EXPECT_EQ(editor::g_test.field.score, 53 * broken);
  EXPECT_EQ(editor::g_test.shots, editor::kTestPlayShots) << "firing spends nothing";
  EXPECT_TRUE(editor::g_test.active);
  PressKeys({Key::kSpace});
  EXPECT_FALSE(editor::g_test.active);

  EXPECT_TRUE(SameRecord(g_editor.stage, stage));
  // The comparison covers the whole history byte for byte, including the step that can still be
  // redone.
  EXPECT_EQ(std::memcmp(&editor::g_history, &history, sizeof history), 0) << "the undo history";
  EXPECT_EQ(std::memcmp(&g_file, &file, sizeof file), 0) << "the file and what was saved";
  EXPECT_EQ(editor::IsDirty(), dirty);
  Redo();
  EXPECT_EQ(g_editor.stage.cells[StageFileIndex(8, 10)], 0) << "the redo kept across the test";

  // F5 ends a test as well as it starts one.
  PressKeys({Key::kF5});
  ASSERT_TRUE(editor::g_test.active);
  PressKeys({Key::kF5});
  EXPECT_FALSE(editor::g_test.active);
}

}  // namespace

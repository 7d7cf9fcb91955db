// The editor-stage name entry: reading the typed stage file, its failures, cancels and unsafe names.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "tests/game_shell/shell_fixture.h"

namespace {

using game::g_play;
using game::g_shell;

constexpr const char* kOpenFailure =
    "データが開けません。ファイル名の入力を誤ったか、ファイルが存在しません。ステージ選択画面にもどります。";

class ShellEditorStageTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    g_shell.scene = game::kSceneNameEntry;
    g_shell.musicFlag = 1;
    std::fill(std::begin(g_play.grid.cell), std::end(g_play.grid.cell), 77);
  }

  static std::string StagePath(const std::string& fileName) { return std::string("エディタデータ/") + fileName; }

  // One frame of the entry with this answer queued; the messages it showed.
  static std::vector<nlohmann::json> Enter(const char* typed) {
    ResetPlatform();
    g_shell.scene = game::kSceneNameEntry;
    if (typed == nullptr) {
      HeadlessQueueCancel();
    } else {
      HeadlessQueueText(typed);
    }
    game::LoadEditorStage();
    return LoggedEvents("messagebox");
  }

  static void ExpectReturnedToSelect(const std::vector<nlohmann::json>& boxes) {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["caption"], "エラー");
    EXPECT_EQ(boxes[0]["text"], kOpenFailure);
    EXPECT_EQ(boxes[0]["icon"], "error");
    EXPECT_EQ(g_shell.scene, game::kSceneSelect);
    EXPECT_EQ(g_shell.fade, 0);
    EXPECT_EQ(g_shell.musicFlag, 0);
  }
};

// The file holds the grid column by column and the game row by row: word 1 is column 0, row 1.
TEST_F(ShellEditorStageTest, ReadsTheStageWithItsSpeedAndPaddleTransposed) {
  WriteBytes(StagePath("mine.dat"), StageFileBytes(NumberedStageWords(1000, 4, 6)));
  g_shell.fade = 200;
  const auto boxes = Enter("mine");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["caption"], "開く");
  EXPECT_EQ(boxes[0]["text"], "正常にデータが開きました。");
  EXPECT_EQ(boxes[0]["icon"], "information");
  EXPECT_EQ(g_shell.scene, game::kSceneEditorStage);
  EXPECT_EQ(g_shell.fade, 0);
  EXPECT_EQ(g_shell.musicFlag, 1);
  EXPECT_EQ(g_shell.stageFile.ballSpeed, 4);
  EXPECT_EQ(g_shell.stageFile.paddleIndex, 6);
  EXPECT_EQ(g_play.grid.cell[GridIndex(0, 1)], 1001);
  EXPECT_EQ(g_play.grid.cell[GridIndex(1, 0)], 1019);
  for (int row = 0; row < kGridRows; ++row)
    for (int column = 0; column < kGridColumns; ++column)
      ASSERT_EQ(g_play.grid.cell[GridIndex(column, row)], 1000 + 19 * column + row) << column << "," << row;
  const auto inputs = LoggedEvents("input");
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0]["maxBytes"], 40);
  EXPECT_TRUE(LoggedEvents("sound").empty());
  EXPECT_TRUE(LoggedEvents("music").empty());
  EXPECT_STREQ(g_shell.stagePath, "エディタデータ/mine.dat");
}

// A short file replaces only the words it holds; the rest is the stage read before.
TEST_F(ShellEditorStageTest, ShortFileKeepsTheEarlierWords) {
  WriteBytes(StagePath("full.dat"), StageFileBytes(NumberedStageWords(0, 3, 5)));
  ASSERT_EQ(Enter("full").size(), 1u);
  std::vector<std::int32_t> words(10, 500);
  std::vector<unsigned char> bytes = StageFileBytes(words);
  bytes.push_back(0xEE);  // half a word: only its low byte changes
  WriteBytes(StagePath("short.dat"), bytes);
  const auto boxes = Enter("short");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["caption"], "開く");
  EXPECT_EQ(g_shell.stageFile.cells[9], 500);
  EXPECT_EQ(g_shell.stageFile.cells[10], 0xEE);
  EXPECT_EQ(g_shell.stageFile.cells[11], 11);
  EXPECT_EQ(g_shell.stageFile.cells[360], 360);
  EXPECT_EQ(g_shell.stageFile.ballSpeed, 3);
  EXPECT_EQ(g_shell.stageFile.paddleIndex, 5);
  EXPECT_EQ(g_play.grid.cell[GridIndex(0, 9)], 500);
  EXPECT_EQ(g_play.grid.cell[GridIndex(18, 18)], 360);
}

// Speeds and paddles beyond the play field's tables are played as the nearest one the game has.
TEST_F(ShellEditorStageTest, OutOfRangeSpeedAndPaddleAreClamped) {
  const struct {
    std::int32_t speed, paddle, playedSpeed, playedPaddle;
  } cases[] = {
      {1, 0, 1, 0}, {4, 6, 4, 6}, {2, 3, 2, 3}, {0, -1, 1, 0},
      {5, 7, 4, 6}, {INT_MIN, INT_MAX, 1, 6}, {INT_MAX, INT_MIN, 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speed << " " << c.paddle);
    WriteBytes(StagePath("odd.dat"), StageFileBytes(NumberedStageWords(-1, c.speed, c.paddle)));
    const auto boxes = Enter("odd");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(g_shell.scene, game::kSceneEditorStage);
    EXPECT_EQ(g_shell.stageFile.ballSpeed, c.playedSpeed);
    EXPECT_EQ(g_shell.stageFile.paddleIndex, c.playedPaddle);
  }
  // A first stage file too short to reach its speed is played at the slowest speed, not at speed 0.
  game::ResetGameState();
  game::g_assets = ShellTestAssets();
  WriteBytes(StagePath("tiny.dat"), StageFileBytes({13, 13}));
  ASSERT_EQ(Enter("tiny").size(), 1u);
  EXPECT_EQ(g_shell.stageFile.ballSpeed, 1);
  EXPECT_EQ(g_shell.stageFile.paddleIndex, 0);
}

TEST_F(ShellEditorStageTest, MissingFileReturnsToTheSelect) {
  ExpectReturnedToSelect(Enter("nothing-here"));
  EXPECT_TRUE(std::all_of(std::begin(g_play.grid.cell), std::end(g_play.grid.cell), [](TileCode c) { return c == 77; }));
}

// Names that would reach outside the stage folder are refused like missing files, even when a file exists
// where they point. A folder is not a stage file either.
TEST_F(ShellEditorStageTest, NamesOutsideTheStageFolderAreRefused) {
  const std::vector<unsigned char> stage = StageFileBytes(NumberedStageWords(0, 2, 2));
  WriteBytes("outside.dat", stage);
  ASSERT_EQ(mkdir("エディタデータ/sub", 0755), 0);
  WriteBytes(StagePath("sub/inner.dat"), stage);
  ASSERT_EQ(mkdir("エディタデータ/folder.dat", 0755), 0);
  for (const char* name : {"../outside", "..\\outside", "sub/inner", "sub\\inner", "/etc/passwd", "folder"}) {
    SCOPED_TRACE(name);
    ExpectReturnedToSelect(Enter(name));
    EXPECT_EQ(g_shell.stageFile.ballSpeed, 0);
  }
}

// A cancel goes back to the stage select with no box, opens no file (not even one named ".dat" or the
// previous name's) and leaves the name buffer and the stage as they were.
TEST_F(ShellEditorStageTest, CancelledEntriesReturnToTheSelectQuietly) {
  WriteBytes(StagePath(".dat"), StageFileBytes(NumberedStageWords(0, 2, 1)));
  WriteBytes(StagePath("abc.dat.dat"), StageFileBytes(NumberedStageWords(0, 3, 1)));
  ExpectReturnedToSelect(Enter("abc"));  // abc.dat does not exist
  const std::string before = g_shell.nameBuffer;
  for (int i = 0; i < 3; ++i) {
    g_shell.musicFlag = 1;
    EXPECT_TRUE(Enter(nullptr).empty());
    EXPECT_EQ(g_shell.scene, game::kSceneSelect);
    EXPECT_EQ(g_shell.fade, 0);
    EXPECT_EQ(g_shell.musicFlag, 0);
    EXPECT_EQ(g_shell.nameBuffer, before);
    EXPECT_EQ(g_shell.stageFile.ballSpeed, 0);
    EXPECT_EQ(g_play.grid.cell[GridIndex(0, 0)], 77);
    const auto inputs = LoggedEvents("input");
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0]["result"], "cancelled");
  }
}

// The entry lists the stage folder in a panel above its box, newest first, each with a thumbnail of its grid;
// the confirmed name's entry is highlighted in the picture the frame shows.
TEST_F(ShellEditorStageTest, TheEntryListsTheStageFolderAboveItsBox) {
  constexpr std::uint32_t kHeading = 0x2F4F9A, kHighlight = 0x3D64BE, kThumbnailGround = 0x20283C;
  constexpr int kPanelX = 110, kRowsTop = 8 + 22, kRowHeight = 42;
  ASSERT_EQ(LoadImageSheet(NUBERA_RUN_DIR "/イメージパック/burokku01.png", kTileSheetCells, 10, 10, kCellPixels,
                           kCellPixels, game::g_assets.tileSheet, 0),
            0);
  // Each file marks one cell with a solid block: first (1, 1), second (5, 5), third (9, 9).
  const char* const names[] = {"first", "second", "third"};
  for (int i = 0; i < 3; ++i) {
    std::vector<std::int32_t> words(361, -1);
    words[StageFileIndex(1 + 4 * i, 1 + 4 * i)] = 13;
    words.push_back(1);
    words.push_back(0);
    const std::string path = StagePath(std::string(names[i]) + ".dat");
    WriteBytes(path, StageFileBytes(words));
    const timespec when[2] = {{1700000000 + 60 * i, 0}, {1700000000 + 60 * i, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), when, 0), 0);
  }
  // A thumbnail cell of a listed row, as the picture shows it.
  auto cell = [](int row, int column, int gridRow) {
    const int x = kPanelX + 6 + 2 * column;
    const int y = kRowsTop + row * kRowHeight + 2 + 2 * gridRow;
    return HeadlessDrawingPicture()[y * kScreenWidth + x] & 0xFFFFFFu;
  };

  ASSERT_EQ(Enter("second").size(), 1u);
  const std::uint32_t* picture = HeadlessDrawingPicture();
  EXPECT_EQ(picture[12 * kScreenWidth + kPanelX + 5] & 0xFFFFFFu, kHeading);
  EXPECT_EQ(picture[(kRowsTop + 2) * kScreenWidth + kPanelX + 410] & 0xFFFFFFu, kHighlight);
  EXPECT_NE(cell(0, 5, 5), kThumbnailGround) << "second's block";
  EXPECT_EQ(cell(0, 6, 6), kThumbnailGround);

  Enter("");
  EXPECT_NE(cell(0, 9, 9), kThumbnailGround) << "third, the newest, first";
  EXPECT_NE(cell(1, 5, 5), kThumbnailGround) << "then second";
  EXPECT_NE(cell(2, 1, 1), kThumbnailGround) << "then first";
  EXPECT_EQ(cell(2, 5, 5), kThumbnailGround);
}

// The longest names the entry accepts (40 Shift-JIS bytes) still form their path.
TEST_F(ShellEditorStageTest, LongestNamesOpen) {
  std::string halfWidth;
  for (int i = 0; i < 40; ++i) halfWidth += "ｱ";  // one Shift-JIS byte, three UTF-8 bytes
  std::string fullWidth;
  for (int i = 0; i < 20; ++i) fullWidth += "漢";
  for (const std::string& name : {halfWidth, fullWidth, std::string(40, 'n')}) {
    SCOPED_TRACE(name);
    WriteBytes(StagePath(name + ".dat"), StageFileBytes(NumberedStageWords(0, 4, 4)));
    const auto boxes = Enter(name.c_str());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["caption"], "開く");
    EXPECT_EQ(g_shell.stagePath, StagePath(name + ".dat"));
  }
}

}  // namespace

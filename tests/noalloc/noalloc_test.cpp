// Heap allocations while the frame loop runs: 10,000 frames of the game and of the editor, counted from frame 2.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "editor/editor.h"
#include "game/game.h"
#include "platform/headless/headless.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/events.h"
#include "tests/support/replay_harness.h"

namespace {

constexpr int kFirstCountedFrame = 2;
constexpr int kLastCountedFrame = 10001;

// The runner calls the dump writer after frames 1 and 10001, right after opening that dump's file: the
// count runs from the end of frame 1 to the end of frame 10001. The file of the second dump is the one
// allocation that is the runner's, not the program's; it is known by its address.
long long g_allocationsInLoop = -1;
long long g_countedWithFile = -1;  // includes the dump file: 1 or more shows the count was running
bool g_sawEndDump = false;

void CountingDumpWriter(std::FILE* out, int frame) {
  if (frame == kFirstCountedFrame - 1) {
    StartCountingAllocations();
  } else if (frame == kLastCountedFrame) {
    g_countedWithFile = StopCountingAllocations();
    g_sawEndDump = true;
    g_allocationsInLoop = g_countedWithFile - (LastCountedAllocation() == static_cast<const void*>(out) ? 1 : 0);
  }
}

// Runs one program in the folder from the script; returns its exit code.
int RunInFolder(const std::string& folder, const std::string& script, bool game) {
  const std::filesystem::path back = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  WriteBytes("script.txt", std::vector<unsigned char>(script.begin(), script.end()));
  char error[512];
  EXPECT_TRUE(HeadlessLoadScript("script.txt", error, static_cast<int>(sizeof error))) << error;
  HeadlessSetDumpWriter(CountingDumpWriter);
  g_allocationsInLoop = -1;
  g_countedWithFile = -1;
  g_sawEndDump = false;
  const int code = game ? game::GameMain() : editor::EditorMain();
  HeadlessFinish(code);
  std::filesystem::current_path(back);
  return code;
}

void ExpectCountedLoop() {
  ASSERT_TRUE(g_sawEndDump) << "the run ended before frame " << kLastCountedFrame;
  EXPECT_GE(g_countedWithFile, 1) << "the counter did not run through the loop";
  EXPECT_EQ(g_allocationsInLoop, 0) << "heap allocations between frame " << kFirstCountedFrame << " and frame "
                                     << kLastCountedFrame << " (backtraces of the first ones on stderr)";
  if (g_allocationsInLoop > 0) PrintCountedAllocationStacks(stderr);
}

std::string Frames() {
  return "dump " + std::to_string(kFirstCountedFrame - 1) + " start.json\ndump " + std::to_string(kLastCountedFrame) +
         " end.json\nclose " + std::to_string(kLastCountedFrame) + "\n";
}

// A stage of breakable blocks in the upper rows, ball speed 2, paddle 3.
void WriteStage(const std::string& path) {
  EditorStageFile stage;
  for (int i = 0; i < kGridCells; ++i) stage.cells[i] = -1;
  for (int column = 1; column <= 16; ++column) {
    for (int row = 1; row <= 6; ++row) stage.cells[StageFileIndex(column, row)] = (column + row) % 9;
  }
  stage.ballSpeed = 2;
  stage.paddleIndex = 3;
  std::uint8_t bytes[kStageFileBytes];
  EncodeStageFile(stage, bytes);
  WriteBytes(path, std::vector<unsigned char>(bytes, bytes + kStageFileBytes));
}

TEST(NoAllocation, GameTitleSelectStagesAndEditorStage) {
  const std::string folder = MakeWorkDir();
  // Ten shots, every stage unlocked, keyboard mode.
  WriteBytes(folder + "/" + game::kSaveFileName, {10, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
  WriteStage(folder + "/エディタデータ/ns.dat");

  std::string s = Frames();
  s += ScriptKeyPress(30, "RETURN");  // title -> select
  s += ScriptKeyPress(120, "F1");
  s += ScriptKeyPress(140, "F2");
  s += ScriptKeyPress(160, "F3");  // save: a file write and a message box inside the loop
  // Each built-in stage in turn: fire, steer, move, then Space back to the select.
  const char* stages[] = {"A", "B", "C", "D", "E", "F"};
  int f = 200;
  for (const char* stage : stages) {
    s += ScriptKeyPress(f, stage);
    for (int k = 0; k < 8; ++k) {
      s += ScriptKeyPress(f + 20 + 90 * k, k % 2 == 0 ? "Z" : "X");
      s += ScriptKeyPress(f + 30 + 90 * k, k % 3 == 0 ? "LEFT" : "RIGHT", 40);
      s += ScriptKeyPress(f + 40 + 90 * k, "UP", 10);
    }
    s += ScriptKeyPress(f + 900, "SPACE");
    f += 960;
  }
  // The editor stage by name, a name that does not exist, and a cancelled entry.
  s += "text \"ns\"\ntext \"none\"\ncancel\n";
  s += ScriptKeyPress(f, "G");
  s += ScriptKeyPress(f + 40, "Z");
  s += ScriptKeyPress(f + 60, "LSHIFT", 30);
  s += ScriptKeyPress(f + 60, "RIGHT", 30);
  s += ScriptKeyPress(f + 600, "SPACE");
  s += ScriptKeyPress(f + 700, "G");
  s += ScriptKeyPress(f + 800, "G");
  // Mouse mode to the end.
  s += ScriptKeyPress(f + 900, "F1");
  s += ScriptKeyPress(f + 950, "A");
  for (int x = 0; x < 20; ++x) s += "at " + std::to_string(f + 1000 + 10 * x) + "\nmouse " + std::to_string(30 * x) + " 400\n";
  s += ScriptKeyPress(f + 1010, "Z");
  ASSERT_LT(f + 1300, kLastCountedFrame);

  EXPECT_EQ(RunInFolder(folder, s, true), 0);
  ExpectCountedLoop();
  // The script did reach what it was meant to: stage starts, the save, the editor stage and its failures.
  const EventLog events = HeadlessEvents();
  EXPECT_GE(CountEvents(events, "sound", "name", "koukaonn02.wav"), 7);
  EXPECT_EQ(CountEvents(events, "messagebox", "text", "正常にセーブされました。"), 1);
  EXPECT_EQ(CountEvents(events, "messagebox", "text", "正常にデータが開きました。"), 1);
  // The name that does not exist shows the failure; the cancelled entry goes back to the select without a box.
  EXPECT_EQ(CountEvents(events, "messagebox", "text",
                        "データが開けません。ファイル名の入力を誤ったか、ファイルが存在しません。ステージ選択画面にもどります。"),
            1);
  EXPECT_EQ(CountEvents(events, "input", "result", "cancelled"), 1);
}

TEST(NoAllocation, EditorPaintChooseUndoAndFileCommands) {
  const std::string folder = MakeWorkDir();
  WriteStage(folder + "/エディタデータ/ns.dat");
  std::string s = Frames();
  // Answers in the order the prompts come: New, Open of the stage above, Open of a missing file, New cancelled,
  // then New with the longest name the prompt takes.
  s += "text \"soak\"\ntext \"ns\"\ntext \"none\"\ncancel\ntext \"東西南北春夏秋冬上下左右前後天地山川海空\"\n";
  int f = 10;
  const int commands[][2] = {{26, 10}, {100, 10}, {175, 10}, {100, 10}, {175, 10}, {290, 10}, {26, 10}, {26, 10}, {100, 10}};
  for (int round = 0; round < 9; ++round) {
    // A stroke over the grid with a palette code, a paddle and a speed, Erase and Add, then undo and redo.
    s += ScriptClick(f, 480 + 25 * (round % 6), 80 + 25 * (round % 5));
    s += ScriptClick(f + 10, 440 + 28 * (round % 7), 380);
    s += ScriptClick(f + 20, 440 + 29 * (round % 4), 320);
    s += "at " + std::to_string(f + 30) + "\nmouse 40 40\nbutton down\n";
    for (int k = 1; k <= 60; ++k) s += "at " + std::to_string(f + 30 + k) + "\nmouse " + std::to_string(30 + 7 * k) + " " + std::to_string(30 + 5 * k) + "\n";
    s += "at " + std::to_string(f + 91) + "\nbutton up\n";
    s += ScriptClick(f + 100, 580, 25);
    s += ScriptClick(f + 110, 100, 200, 20);
    s += ScriptClick(f + 140, 500, 25);
    s += "at " + std::to_string(f + 150) + "\nkey LCTRL down\nkey Z down\nat " + std::to_string(f + 151) +
         "\nkey Z up\nkey Y down\nat " + std::to_string(f + 152) + "\nkey Y up\nkey LCTRL up\n";
    s += ScriptClick(f + 200, commands[round][0], commands[round][1]);
    f += 1000;
  }
  ASSERT_LT(f, kLastCountedFrame);

  EXPECT_EQ(RunInFolder(folder, s, false), 0);
  ExpectCountedLoop();
  const EventLog events = HeadlessEvents();
  EXPECT_GE(CountEvents(events, "messagebox", "text", "データが、エディタデータフォルダ内に正常に保存されました。"), 1);
  EXPECT_EQ(CountEvents(events, "messagebox", "text", "データが正常に開かれました。"), 1);
  EXPECT_EQ(CountEvents(events, "messagebox", "text",
                        "データが開けません。ファイル名の入力を誤った可能性があるか、ファイルが存在しません。"),
            1);
}

// Help screens, the pause, the window away and the sound level keys in both programs.
TEST(NoAllocation, HelpPauseAwayAndSoundLevelInBothPrograms) {
  for (const bool game : {true, false}) {
    const std::string folder = MakeWorkDir();
    WriteBytes(folder + "/" + game::kSaveFileName, {10, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
    std::string s = Frames();
    int f = 10;
    if (game) {
      s += ScriptKeyPress(f, "H");  // over the title, closed by the next key
      s += ScriptKeyPress(f + 20, "RETURN");
      s += ScriptKeyPress(f + 40, "RETURN");  // title -> select
      s += ScriptKeyPress(f + 100, "H");
      s += ScriptKeyPress(f + 120, "SPACE");
      s += ScriptKeyPress(f + 140, "A");  // stage 1
      f += 200;
    }
    for (int round = 0; round < 8; ++round) {
      s += ScriptKeyPress(f, game ? "Z" : "F5");
      s += ScriptKeyPress(f + 30, "P");
      s += ScriptKeyPress(f + 60, "M");
      s += ScriptKeyPress(f + 70, round % 2 == 0 ? "12" : "13");  // - and =
      s += ScriptKeyPress(f + 90, "P");
      s += ScriptKeyPress(f + 120, "H");
      s += ScriptClick(f + 200, 300, 200, 5);
      s += "at " + std::to_string(f + 300) + "\nfocus lost\nat " + std::to_string(f + 400) + "\nfocus gained\n";
      s += ScriptKeyPress(f + 450, round % 2 == 0 ? "74" : "78");  // the keypad's - and +
      f += 600;
    }
    ASSERT_LT(f, kLastCountedFrame);
    EXPECT_EQ(RunInFolder(folder, s, game), 0) << (game ? "game" : "editor");
    ExpectCountedLoop();
  }
}

// The designer's loop: test plays of the stage being edited, Save As, the questions about unsaved changes,
// right-click picks and Shift rectangles, all inside the loop.
TEST(NoAllocation, EditorTestPlaySaveAsQuestionsPickAndRectangles) {
  const std::string folder = MakeWorkDir();
  WriteStage(folder + "/エディタデータ/ns.dat");
  std::string s = Frames();
  int f = 10;
  for (int round = 0; round < 9; ++round) {
    s += "text \"as" + std::to_string(round) + "\"\n";
    // A row of blocks by a Shift rectangle, a pick, then a test: fire both ways, steer, move the mouse, back.
    s += ScriptClick(f, 480 + 25 * (round % 6), 80);
    s += "at " + std::to_string(f + 10) + "\nkey LSHIFT down\nmouse 30 130\nbutton down\nat " + std::to_string(f + 11) +
         "\nkey LSHIFT up\nmouse 420 " + std::to_string(130 + 25 * (round % 3)) + "\nat " + std::to_string(f + 12) +
         "\nbutton up\n";
    s += "at " + std::to_string(f + 20) + "\nmouse 140 140\nbutton right down\nat " + std::to_string(f + 21) +
         "\nbutton right up\n";
    s += ScriptKeyPress(f + 30, "F5");
    for (int k = 0; k < 6; ++k) {
      s += ScriptKeyPress(f + 100 + 80 * k, k % 2 == 0 ? "Z" : "X");
      s += ScriptKeyPress(f + 120 + 80 * k, k % 3 == 0 ? "LEFT" : "RIGHT", 30);
      s += "at " + std::to_string(f + 160 + 80 * k) + "\nmouse " + std::to_string(40 + 60 * k) + " 300\n";
    }
    s += ScriptKeyPress(f + 600, round % 2 == 0 ? "SPACE" : "F5");
    // Save As under a new name, then New and Open with unsaved changes: はい, いいえ, キャンセル in turn.
    s += "at " + std::to_string(f + 650) + "\nkey LCTRL down\nkey LSHIFT down\nkey S down\nat " +
         std::to_string(f + 651) + "\nkey S up\nkey LSHIFT up\nkey LCTRL up\n";
    s += ScriptClick(f + 700, 300, 300);
    // The answers' and the names' queues in the order the question and the prompts come.
    s += std::string(round % 3 == 0 ? "answer yes\ntext \"ns\"\n" : round % 3 == 1 ? "answer no\ntext \"ns\"\n"
                                                                                : "answer cancel\n");
    s += ScriptClick(f + 710, round % 2 == 0 ? 175 : 26, 10);
    f += 1000;
  }
  ASSERT_LT(f, kLastCountedFrame);

  EXPECT_EQ(RunInFolder(folder, s, false), 0);
  ExpectCountedLoop();
  const EventLog events = HeadlessEvents();
  // One a round, and the close at the end: the last round's キャンセル left the changes unsaved.
  EXPECT_EQ(CountEvents(events, "question", "text", "変更を保存しますか？"), 10);
  EXPECT_EQ(CountEvents(events, "input", "text", "ns"), 6);
  EXPECT_GE(CountEvents(events, "messagebox", "text", "データが、エディタデータフォルダ内に正常に保存されました。"), 9);
  EXPECT_GE(CountEvents(events, "sound", "name", "koukaonn01.wav"), 9) << "the test plays fired and caught balls";
}

// Stage sets: the game's list, a set's stages with the progress file written, its roll; the editor's set panel
// with its prompts, question, export, import and whole-set test play.
TEST(NoAllocation, StageSetsInBothPrograms) {
  const std::string folder = MakeWorkDir();
  WriteBytes(folder + "/" + game::kSaveFileName, {10, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
  // Empty stages: each clears at once, so the set runs through to its roll.
  EditorStageFile empty;
  SetAllCellsEmpty(empty);
  empty.ballSpeed = 1;
  empty.paddleIndex = 0;
  std::uint8_t bytes[kStageFileBytes];
  EncodeStageFile(empty, bytes);
  WriteBytes(folder + "/エディタデータ/e1.dat", std::vector<unsigned char>(bytes, bytes + kStageFileBytes));
  WriteStage(folder + "/エディタデータ/ns.dat");

  std::string e = Frames();
  e += "text \"e1\"\ntext \"ns\"\ntext \"題\"\ntext \"作者\"\ntext \"名前\"\ntext \"sets\"\ntext \"sets\"\n";
  e += "answer yes\n";  // D; the close then asks about the changed set, answered いいえ
  const char* keys[] = {"F6", "A", "A", "T", "W", "R", "E", "I", "F7"};
  int f = 10;
  for (const char* key : keys) {
    e += ScriptKeyPress(f, key);
    f += 20;
  }
  e += "at " + std::to_string(f + 800) + "\nkey LSHIFT down\nkey UP down\nat " + std::to_string(f + 801) +
       "\nkey UP up\nkey LSHIFT up\n";
  e += ScriptKeyPress(f + 820, "RETURN");
  e += ScriptKeyPress(f + 900, "SPACE");
  e += ScriptKeyPress(f + 950, "D");
  e += ScriptKeyPress(f + 970, "F6");
  ASSERT_LT(f + 1000, kLastCountedFrame);
  EXPECT_EQ(RunInFolder(folder, e, false), 0);
  ExpectCountedLoop();
  EXPECT_EQ(CountEvents(HeadlessEvents(), "messagebox", "text",
                        "ステージセットが、エディタデータフォルダ内に正常に書き出されました。"),
            1);
  ASSERT_TRUE(std::filesystem::exists(folder + "/エディタデータ/sets.set"));

  std::string g = Frames();
  g += ScriptKeyPress(30, "RETURN");
  for (int round = 0; round < 3; ++round) {
    const int at = 100 + 3000 * round;
    g += ScriptKeyPress(at, "S");
    g += ScriptKeyPress(at + 20, "DOWN");
    g += ScriptKeyPress(at + 40, "RETURN");
    for (int k = 0; k < 10; ++k) g += ScriptKeyPress(at + 80 + 60 * k, k % 2 == 0 ? "Z" : "X");
    g += ScriptKeyPress(at + 2900, "SPACE");
  }
  EXPECT_EQ(RunInFolder(folder, g, true), 0);
  ExpectCountedLoop();
  EXPECT_TRUE(std::filesystem::exists(folder + "/" + game::kSetProgressFileName)) << "a stage of the set was cleared";
}

// The hook must see what it is meant to count, or the zeros above would prove nothing.
TEST(NoAllocation, HookCountsAnAllocation) {
  StartCountingAllocations();
  char* volatile probe = new char[32];
  const long long counted = StopCountingAllocations();
  delete[] probe;
  EXPECT_EQ(counted, 1);
}

}  // namespace

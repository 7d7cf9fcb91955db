// Heap allocations while the frame loop runs: 10,000 frames of the game and of the editor, counted from frame 2.
#include <execinfo.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "editor/editor.h"
#include "game/game.h"
#include "platform/headless/headless.h"
#include "tests/support/replay_harness.h"

// ---- Counting hook: glibc's own allocator behind the standard names ----------------------------------
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

constexpr int kKeptTraces = 4;
constexpr int kTraceDepth = 24;

bool g_counting = false;
bool g_inHook = false;  // backtrace() may allocate itself the first time
long long g_count = 0;
void* g_lastPointer = nullptr;
void* g_traces[kKeptTraces][kTraceDepth];
int g_traceDepth[kKeptTraces];

void* Counted(void* pointer) {
  if (g_counting && !g_inHook) {
    g_inHook = true;
    if (g_count < kKeptTraces) g_traceDepth[g_count] = backtrace(g_traces[g_count], kTraceDepth);
    ++g_count;
    g_lastPointer = pointer;
    g_inHook = false;
  }
  return pointer;
}

}  // namespace

extern "C" void* malloc(std::size_t size) { return Counted(__libc_malloc(size)); }
extern "C" void* calloc(std::size_t count, std::size_t size) { return Counted(__libc_calloc(count, size)); }
extern "C" void* realloc(void* pointer, std::size_t size) { return Counted(__libc_realloc(pointer, size)); }
extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size) {
  return Counted(__libc_memalign(alignment, size));
}
extern "C" void* memalign(std::size_t alignment, std::size_t size) { return Counted(__libc_memalign(alignment, size)); }
extern "C" int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr) return 12;  // ENOMEM
  *out = Counted(p);
  return 0;
}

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
    g_count = 0;
    g_lastPointer = nullptr;
    g_counting = true;
  } else if (frame == kLastCountedFrame) {
    g_counting = false;
    g_sawEndDump = true;
    g_countedWithFile = g_count;
    g_allocationsInLoop = g_count - (g_lastPointer == static_cast<void*>(out) ? 1 : 0);
  }
}

void PrintTraces() {
  const int kept = g_allocationsInLoop < kKeptTraces ? static_cast<int>(g_allocationsInLoop) : kKeptTraces;
  for (int i = 0; i < kept; ++i) {
    std::fprintf(stderr, "allocation %d in the loop:\n", i + 1);
    backtrace_symbols_fd(g_traces[i], g_traceDepth[i], STDERR_FILENO);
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
  // Warm the tracer before it is needed inside the hook.
  void* warm[4];
  backtrace(warm, 4);
  const int code = game ? game::GameMain() : editor::EditorMain();
  HeadlessFinish(code);
  std::filesystem::current_path(back);
  return code;
}

// How many logged events hold all of the given pieces of text: proof that the script reached a scene.
int EventsWith(const char* a, const char* b) {
  int n = 0;
  for (int i = 0; i < HeadlessEventCount(); ++i) {
    const std::string e = HeadlessEvent(i);
    if (e.find(a) != std::string::npos && e.find(b) != std::string::npos) ++n;
  }
  return n;
}

void ExpectCountedLoop() {
  ASSERT_TRUE(g_sawEndDump) << "the run ended before frame " << kLastCountedFrame;
  EXPECT_GE(g_countedWithFile, 1) << "the counter did not run through the loop";
  EXPECT_EQ(g_allocationsInLoop, 0) << "heap allocations between frame " << kFirstCountedFrame << " and frame "
                                     << kLastCountedFrame << " (backtraces of the first ones on stderr)";
  if (g_allocationsInLoop > 0) PrintTraces();
}

void Press(std::string& s, int frame, const char* key, int hold = 1) {
  s += "at " + std::to_string(frame) + "\nkey " + key + " down\nat " + std::to_string(frame + hold) + "\nkey " + key +
       " up\n";
}

void Click(std::string& s, int frame, int x, int y, int hold = 1) {
  s += "at " + std::to_string(frame) + "\nmouse " + std::to_string(x) + " " + std::to_string(y) +
       "\nbutton down\nat " + std::to_string(frame + hold) + "\nbutton up\n";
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
  Press(s, 30, "RETURN");  // title -> select
  Press(s, 120, "F1");
  Press(s, 140, "F2");
  Press(s, 160, "F3");  // save: a file write and a message box inside the loop
  // Each built-in stage in turn: fire, steer, move, then Space back to the select.
  const char* stages[] = {"A", "B", "C", "D", "E", "F"};
  int f = 200;
  for (const char* stage : stages) {
    Press(s, f, stage);
    for (int k = 0; k < 8; ++k) {
      Press(s, f + 20 + 90 * k, k % 2 == 0 ? "Z" : "X");
      Press(s, f + 30 + 90 * k, k % 3 == 0 ? "LEFT" : "RIGHT", 40);
      Press(s, f + 40 + 90 * k, "UP", 10);
    }
    Press(s, f + 900, "SPACE");
    f += 960;
  }
  // The editor stage by name, a name that does not exist, and a cancelled entry.
  s += "text \"ns\"\ntext \"none\"\ncancel\n";
  Press(s, f, "G");
  Press(s, f + 40, "Z");
  Press(s, f + 60, "LSHIFT", 30);
  Press(s, f + 60, "RIGHT", 30);
  Press(s, f + 600, "SPACE");
  Press(s, f + 700, "G");
  Press(s, f + 800, "G");
  // Mouse mode to the end.
  Press(s, f + 900, "F1");
  Press(s, f + 950, "A");
  for (int x = 0; x < 20; ++x) s += "at " + std::to_string(f + 1000 + 10 * x) + "\nmouse " + std::to_string(30 * x) + " 400\n";
  Press(s, f + 1010, "Z");
  ASSERT_LT(f + 1300, kLastCountedFrame);

  EXPECT_EQ(RunInFolder(folder, s, true), 0);
  ExpectCountedLoop();
  // The script did reach what it was meant to: stage starts, the save, the editor stage and its failures.
  EXPECT_GE(EventsWith("\"sound\"", "koukaonn02.wav"), 7);
  EXPECT_EQ(EventsWith("messagebox", "正常にセーブされました。"), 1);
  EXPECT_EQ(EventsWith("messagebox", "正常にデータが開きました。"), 1);
  EXPECT_EQ(EventsWith("messagebox", "ステージ選択画面にもどります。"), 2);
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
    Click(s, f, 480 + 25 * (round % 6), 80 + 25 * (round % 5));
    Click(s, f + 10, 440 + 28 * (round % 7), 380);
    Click(s, f + 20, 440 + 29 * (round % 4), 320);
    s += "at " + std::to_string(f + 30) + "\nmouse 40 40\nbutton down\n";
    for (int k = 1; k <= 60; ++k) s += "at " + std::to_string(f + 30 + k) + "\nmouse " + std::to_string(30 + 7 * k) + " " + std::to_string(30 + 5 * k) + "\n";
    s += "at " + std::to_string(f + 91) + "\nbutton up\n";
    Click(s, f + 100, 580, 25);
    Click(s, f + 110, 100, 200, 20);
    Click(s, f + 140, 500, 25);
    s += "at " + std::to_string(f + 150) + "\nkey LCTRL down\nkey Z down\nat " + std::to_string(f + 151) +
         "\nkey Z up\nkey Y down\nat " + std::to_string(f + 152) + "\nkey Y up\nkey LCTRL up\n";
    Click(s, f + 200, commands[round][0], commands[round][1]);
    f += 1000;
  }
  ASSERT_LT(f, kLastCountedFrame);

  EXPECT_EQ(RunInFolder(folder, s, false), 0);
  ExpectCountedLoop();
  EXPECT_GE(EventsWith("messagebox", "正常に保存されました。"), 1);
  EXPECT_EQ(EventsWith("messagebox", "データが正常に開かれました。"), 1);
  EXPECT_EQ(EventsWith("messagebox", "ファイルが存在しません。"), 1);
}

// Help screens, the pause, the window away and the sound level keys in both programs.
TEST(NoAllocation, HelpPauseAwayAndSoundLevelInBothPrograms) {
  for (const bool game : {true, false}) {
    const std::string folder = MakeWorkDir();
    WriteBytes(folder + "/" + game::kSaveFileName, {10, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
    std::string s = Frames();
    int f = 10;
    if (game) {
      Press(s, f, "H");  // over the title, closed by the next key
      Press(s, f + 20, "RETURN");
      Press(s, f + 40, "RETURN");  // title -> select
      Press(s, f + 100, "H");
      Press(s, f + 120, "SPACE");
      Press(s, f + 140, "A");  // stage 1
      f += 200;
    }
    for (int round = 0; round < 8; ++round) {
      Press(s, f, game ? "Z" : "F5");
      Press(s, f + 30, "P");
      Press(s, f + 60, "M");
      Press(s, f + 70, round % 2 == 0 ? "12" : "13");  // - and =
      Press(s, f + 90, "P");
      Press(s, f + 120, "H");
      Click(s, f + 200, 300, 200, 5);
      s += "at " + std::to_string(f + 300) + "\nfocus lost\nat " + std::to_string(f + 400) + "\nfocus gained\n";
      Press(s, f + 450, round % 2 == 0 ? "74" : "78");  // the keypad's - and +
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
    Click(s, f, 480 + 25 * (round % 6), 80);
    s += "at " + std::to_string(f + 10) + "\nkey LSHIFT down\nmouse 30 130\nbutton down\nat " + std::to_string(f + 11) +
         "\nkey LSHIFT up\nmouse 420 " + std::to_string(130 + 25 * (round % 3)) + "\nat " + std::to_string(f + 12) +
         "\nbutton up\n";
    s += "at " + std::to_string(f + 20) + "\nmouse 140 140\nbutton right down\nat " + std::to_string(f + 21) +
         "\nbutton right up\n";
    Press(s, f + 30, "F5");
    for (int k = 0; k < 6; ++k) {
      Press(s, f + 100 + 80 * k, k % 2 == 0 ? "Z" : "X");
      Press(s, f + 120 + 80 * k, k % 3 == 0 ? "LEFT" : "RIGHT", 30);
      s += "at " + std::to_string(f + 160 + 80 * k) + "\nmouse " + std::to_string(40 + 60 * k) + " 300\n";
    }
    Press(s, f + 600, round % 2 == 0 ? "SPACE" : "F5");
    // Save As under a new name, then New and Open with unsaved changes: はい, いいえ, キャンセル in turn.
    s += "at " + std::to_string(f + 650) + "\nkey LCTRL down\nkey LSHIFT down\nkey S down\nat " +
         std::to_string(f + 651) + "\nkey S up\nkey LSHIFT up\nkey LCTRL up\n";
    Click(s, f + 700, 300, 300);
    // The answers' and the names' queues in the order the question and the prompts come.
    s += std::string(round % 3 == 0 ? "answer yes\ntext \"ns\"\n" : round % 3 == 1 ? "answer no\ntext \"ns\"\n"
                                                                                : "answer cancel\n");
    Click(s, f + 710, round % 2 == 0 ? 175 : 26, 10);
    f += 1000;
  }
  ASSERT_LT(f, kLastCountedFrame);

  EXPECT_EQ(RunInFolder(folder, s, false), 0);
  ExpectCountedLoop();
  // One a round, and the close at the end: the last round's キャンセル left the changes unsaved.
  EXPECT_EQ(EventsWith("\"question\"", "変更を保存しますか？"), 10);
  EXPECT_EQ(EventsWith("\"input\"", "\"ns\""), 6);
  EXPECT_GE(EventsWith("messagebox", "正常に保存されました。"), 9);
  EXPECT_GE(EventsWith("\"sound\"", "koukaonn01.wav"), 9) << "the test plays fired and caught balls";
}

// The hook must see what it is meant to count, or the zeros above would prove nothing.
TEST(NoAllocation, HookCountsAnAllocation) {
  g_count = 0;
  g_counting = true;
  char* volatile probe = new char[32];
  g_counting = false;
  delete[] probe;
  EXPECT_EQ(g_count, 1);
}

}  // namespace

// The whole editor program run through nubera-replay: exit codes, files, dumps, events and a screenshot.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/replay_harness.h"

namespace {

namespace fs = std::filesystem;

// The editor's folder for stage files, relative to the work directory. It is joined to that
// directory to read files from disk, and stands bare in the filePath values the dumps are expected
// to hold.
const std::string kStageDir = "エディタデータ";

// A replay script of clicks: each click holds the button for one frame and releases it in the next.
struct Script {
  // The script built so far, one command a line. Tests may append to it directly, as long as they
  // also move frame past what they wrote.
  std::string text;
  // The next frame without input. It starts at 1, so frame 0 has no input and a dump of it shows
  // the editor as it starts.
  int frame = 1;

  // Takes window pixels. The press goes in at frame and the release one later, so the next action
  // starts two frames on.
  Script& Click(int x, int y) {
    text += ScriptClick(frame, x, y);
    frame += 2;
    return *this;
  }
  // Cells are 25 pixels wide and high, and 12 more lands in the middle: Cell(3, 3) clicks at (87,
  // 87). The dumps keep that cell at index 19 * column + row, here 60.
  Script& Cell(int column, int row) { return Click(25 * column + 12, 25 * row + 12); }
  // Adds a command without using up a frame. Lines that start with "text" or "answer" carry no
  // frame number; they stand ahead of the action that opens the prompt or question.
  Script& Line(const std::string& line) {
    text += line + "\n";
    return *this;
  }
  // Something recorded after the last frame so far.
  Script& After(const std::string& command, const std::string& file) {
    // frame - 1 is the last frame already used. After a first click at frames 1 and 2, frame is 3
    // and the record is made at 2, the release.
    return Line(command + " " + std::to_string(frame - 1) + " " + file);
  }
  // Keys held together for one frame, released in the next.
  Script& Press(std::initializer_list<const char*> keys) {
    // The down lines keep the order of the list, so callers put modifiers first: LCTRL is down
    // before S within the same frame.
    text += "at " + std::to_string(frame) + "\n";
    for (const char* k : keys) text += std::string("key ") + k + " down\n";
    text += "at " + std::to_string(frame + 1) + "\n";
    for (const char* k : keys) text += std::string("key ") + k + " up\n";
    frame += 2;
    return *this;
  }
  // The same two frames as Click, with the right button.
  Script& RightClickCell(int column, int row) {
    text += "at " + std::to_string(frame) + "\nmouse " + std::to_string(25 * column + 12) + " " +
            std::to_string(25 * row + 12) + "\nbutton right down\nat " + std::to_string(frame + 1) +
            "\nbutton right up\n";
    frame += 2;
    return *this;
  }
  // The left button held from one cell to another, one frame a cell, optionally with Shift at the press.
  Script& Drag(int fromColumn, int fromRow, int toColumn, int toRow, bool shift) {
    // Shift is down at the press and goes up in the very next frame, so a rectangle drawn this way
    // shows that the press alone decides between a rectangle and a stroke.
    text += "at " + std::to_string(frame) + "\n" + (shift ? "key LSHIFT down\n" : "") + "mouse " +
            std::to_string(25 * fromColumn + 12) + " " + std::to_string(25 * fromRow + 12) + "\nbutton down\n";
    // The pointer jumps straight to the end cell in one frame. The cells between get no pointer
    // position of their own, so a filled area must come from the two corners.
    text += "at " + std::to_string(frame + 1) + "\n" + (shift ? "key LSHIFT up\n" : "") + "mouse " +
            std::to_string(25 * toColumn + 12) + " " + std::to_string(25 * toRow + 12) + "\n";
    text += "at " + std::to_string(frame + 2) + "\nbutton up\n";
    frame += 3;
    return *this;
  }
  // Writes nothing; the editor runs these frames with the input as it was, so a key left down
  // stays held.
  Script& Wait(int frames) {
    frame += frames;
    return *this;
  }
};

// A JSON array as a vector of codes.
std::vector<int> Codes(const nlohmann::json& array) { return array.get<std::vector<int>>(); }

// The folder must exist, since directory_iterator throws otherwise. The order of the names is
// unspecified, so callers compare with no more than one file.
std::vector<std::string> StageFiles(const std::string& workDir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(workDir) / kStageDir)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(EditorReplayTest, EscapeEndsTheEditorWithExitCodeZeroAndWritesNothing) {
  const std::string dir = MakeWorkDir(true, true);
  Script s;
  // The name and the painted cell are the point of this setup: Save would have both a file to
  // write to and something to write, so an empty folder at the end means that it did not run.
  s.Line("text \"kept\"").Click(20, 10).Cell(3, 3).After("dump", "before.json");
  // Escape goes down while the button presses Save: the frame must end before the toolbar runs.
  s.Line("at " + std::to_string(s.frame)).Line("key ESCAPE down").Line("mouse 100 10").Line("button down");
  // The script has no close line, so the exit has to come from Escape. The question about the
  // unsaved cell gets no scripted answer, which counts as いいえ.
  const ReplayRun run = RunReplay("editor", s.text, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(StageFiles(dir).empty());
  EXPECT_TRUE(EventsOfType(run, "messagebox").empty());
  ASSERT_FALSE(run.events.empty());
  EXPECT_EQ(run.events.back().at("type"), "exit");
  EXPECT_EQ(run.events.back().at("code"), 0);
  // Taken before Escape, this confirms the setup: the stage had its file path, and cell 3 * 19 + 3
  // = 60 held the painted code 0.
  const nlohmann::json before = ReadJsonFile(dir, "before.json");
  EXPECT_EQ(before.at("filePath"), kStageDir + "/kept.dat");
  EXPECT_EQ(before.at("cells").at(3 * 19 + 3), 0);
}

// Nothing was changed before the close, so no question needs an answer.
TEST(EditorReplayTest, ClosingTheWindowEndsTheEditorWithExitCodeZero) {
  const std::string dir = MakeWorkDir(false, true);
  const ReplayRun run = RunReplay("editor", "close 5\n", dir);
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST(EditorReplayTest, AStageBuiltOnScreenIsSavedAndDumped) {
  const std::string dir = MakeWorkDir(true, true);
  Script s;
  // Frame 0 comes before the first click at frame 1, so this holds the values the editor starts
  // with.
  s.Line("dump 0 start.json");
  s.Line("text \"e2e\"").Click(20, 10);  // New
  s.Click(562, 212);                     // palette: hidden block
  s.Cell(1, 1);
  s.Click(520, 320).Click(600, 380);  // speed 4, paddle 6
  s.Click(100, 10);                   // Save
  s.After("dump", "saved.json");
  s.Line("close " + std::to_string(s.frame));
  const ReplayRun run = RunReplay("editor", s.text, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;

  const nlohmann::json start = ReadJsonFile(dir, "start.json");
  EXPECT_EQ(start.at("frame"), 0);
  EXPECT_EQ(start.at("fileName"), "");
  EXPECT_TRUE(start.at("filePath").is_null());
  EXPECT_EQ(start.at("ballSpeed"), 1);
  EXPECT_EQ(start.at("paddleIndex"), 0);
  EXPECT_EQ(start.at("mode"), "add");

  const nlohmann::json saved = ReadJsonFile(dir, "saved.json");
  ASSERT_EQ(saved.at("cells").size(), 361u);
  // Cell (1, 1) is at 19 * 1 + 1 = 20, and -2 is the code of the hidden block.
  EXPECT_EQ(saved.at("cells").at(20), -2);
  EXPECT_EQ(saved.at("ballSpeed"), 4);
  EXPECT_EQ(saved.at("paddleIndex"), 6);
  EXPECT_EQ(saved.at("selectedCode"), -2);
  EXPECT_EQ(saved.at("fileName"), "e2e.dat");
  EXPECT_EQ(saved.at("filePath"), kStageDir + "/e2e.dat");

  const std::vector<unsigned char> bytes = ReadBytes(dir + "/" + kStageDir + "/e2e.dat");
  // 361 cells of four bytes make 1444, and the ball speed and paddle index add four each: 1452.
  ASSERT_EQ(bytes.size(), 1452u);
  // Cell 20 starts at byte 4 * 20 = 80. The value -2 as a little-endian 32-bit integer is FE FF FF
  // FF.
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 80, bytes.begin() + 84),
            (std::vector<unsigned char>{0xFE, 0xFF, 0xFF, 0xFF}));
  // The last eight bytes are the two settings after the cells: ball speed 4, then paddle 6, low
  // byte first.
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 1444, bytes.end()),
            (std::vector<unsigned char>{4, 0, 0, 0, 6, 0, 0, 0}));
  const std::vector<nlohmann::json> boxes = EventsOfType(run, "messagebox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].at("caption"), "保存");
  EXPECT_EQ(boxes[0].at("icon"), "information");
}

TEST(EditorReplayTest, OpenOfAMissingNameShowsTheErrorAndTheName) {
  const std::string dir = MakeWorkDir(true, true);
  Script s;
  // The painted cell is there to show, further down, that a failed open does not clear the grid.
  s.Cell(5, 5);
  s.Line("text \"missing\"").Click(170, 10);
  s.After("dump", "after.json");
  s.Line("close " + std::to_string(s.frame));
  const ReplayRun run = RunReplay("editor", s.text, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<nlohmann::json> boxes = EventsOfType(run, "messagebox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].at("caption"), "エラー");
  EXPECT_EQ(boxes[0].at("text"), "データが開けません。ファイル名の入力を誤った可能性があるか、ファイルが存在しません。");
  EXPECT_EQ(boxes[0].at("icon"), "error");
  const nlohmann::json after = ReadJsonFile(dir, "after.json");
  // The failed open still puts the typed name on screen, with .dat added, while the painted cell
  // at 5 * 19 + 5 = 100 stays.
  EXPECT_EQ(after.at("fileName"), "missing.dat");
  EXPECT_EQ(after.at("cells").at(5 * 19 + 5), 0);
  EXPECT_TRUE(StageFiles(dir).empty());
}

TEST(EditorReplayTest, AQuoteInANameKeepsTheDumpValidJson) {
  const std::string dir = MakeWorkDir(false, true);
  Script s;
  // Two layers of escapes: the compiler leaves "a\"b\\c" in the script, and the script's own
  // quoting turns that into the name a"b\c.
  s.Line("text \"a\\\"b\\\\c\"").Click(20, 10).After("dump", "name.json");
  s.Line("close " + std::to_string(s.frame));
  const ReplayRun run = RunReplay("editor", s.text, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // ReadJsonFile has to parse the dump first, so a quote or backslash written without its escape
  // would fail here as well as a wrong name.
  EXPECT_EQ(ReadJsonFile(dir, "name.json").at("fileName"), "a\"b\\c.dat");
}

// A painted stage on the generated pictures: the painted cells change the picture of the empty grid.
TEST(EditorReplayTest, APaintedStageScreenshotIsWritten) {
  const std::string dir = MakeWorkDir(true, true);
  Script s;
  // Frame 1 only presses the first palette slot. The first cell is clicked at frame 3, so the grid
  // is still empty in this picture.
  s.Line("shot 1 empty.png");
  struct Paint {
    int paletteSlot, column, row;
  };
  // Palette slots (row by row, six a row): 0 code 0, 9 code 13, 16 code 20, 20 code 24, 25 code 30,
  // 32 code 37, 33 the hidden block.
  const Paint paints[] = {{0, 1, 1}, {9, 2, 1}, {20, 3, 1}, {25, 4, 2}, {32, 8, 8}, {33, 16, 17}, {16, 1, 17}};
  for (const Paint& p : paints) {
    // The palette starts at (475, 75) with six slots of 25 pixels a row. Slot 33 is column 3, row
    // 5, so the click goes to (562, 212).
    s.Click(475 + 25 * (p.paletteSlot % 6) + 12, 75 + 25 * (p.paletteSlot / 6) + 12).Cell(p.column, p.row);
  }
  s.Click(490, 320).Click(552, 380);  // speed 3, paddle 4
  s.Click(630, 470);                  // nothing: the paddle picture changes from this frame on
  s.After("shot", "painted.png");
  s.Line("close " + std::to_string(s.frame));
  const ReplayRun run = RunReplay("editor", s.text, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<unsigned char> empty = ReadBytes(dir + "/empty.png");
  const std::vector<unsigned char> painted = ReadBytes(dir + "/painted.png");
  // A PNG file opens with an eight-byte signature whose bytes 1 to 3 are the letters PNG. The size
  // check comes first so that the slice below stays in range.
  ASSERT_GT(painted.size(), 8u);
  EXPECT_EQ(std::string(painted.begin() + 1, painted.begin() + 4), "PNG");
  EXPECT_NE(painted, empty);
}

// ---- The designer's loop: test play, questions, Save As, the keys, pick and rectangles -------------------

// F5 plays the grid with its speed; a block breaks; Space comes back to the stage as it was, history included.
TEST(EditorReplayTest, ATestPlayPlaysTheGridAtItsSpeedAndLeavesTheStageAsItWas) {
  const std::string dir = MakeWorkDir(true, true);
  Script s;
  s.Line("text \"tp\"").Click(20, 10);  // New
  s.Click(480, 80);                    // palette: code 0
  // frame is not advanced here: the first pass of the loop names the same frame, so the button
  // goes down on column 1 and not on the palette, where the pointer was left.
  s.text += "at " + std::to_string(s.frame) + "\nbutton down\n";
  for (int column = 1; column <= 16; ++column) {
    // One column a frame with the button held. The height 137 is 25 * 5 + 12, the middle of row 5,
    // so a single stroke fills columns 1 to 16 of that row.
    s.text += "at " + std::to_string(s.frame++) + "\nmouse " + std::to_string(25 * column + 12) + " 137\n";
  }
  s.text += "at " + std::to_string(s.frame++) + "\nbutton up\nmouse 630 470\n";
  // This has to stay the last edit before F5, because the undo after the test play is expected to
  // take back exactly this step.
  s.Click(490, 320);  // speed 3
  s.After("dump", "before.json");
  s.Press({"F5"}).After("dump", "started.json");
  s.Wait(60).Press({"Z"});
  // The two dumps are one frame apart, so the difference between the ball's positions is its
  // movement in a single frame.
  s.After("dump", "fired1.json").Wait(1).After("dump", "fired2.json");
  s.Wait(120).After("dump", "broken.json");
  s.Press({"SPACE"}).After("dump", "back.json");
  s.Press({"LCTRL", "Z"}).After("dump", "undone.json");
  s.Line("close " + std::to_string(s.frame));
  const ReplayRun run = RunReplay("editor", s.text, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;

  const nlohmann::json before = ReadJsonFile(dir, "before.json");
  EXPECT_EQ(before.at("dirty"), 1);
  EXPECT_TRUE(before.at("testPlay").is_null());
  const nlohmann::json started = ReadJsonFile(dir, "started.json").at("testPlay");
  ASSERT_FALSE(started.is_null());
  EXPECT_EQ(started.at("scene"), -9);
  EXPECT_EQ(started.at("score"), 0);
  EXPECT_EQ(started.at("shots"), 10);
  const std::vector<int> cells = Codes(before.at("cells"));
  const std::vector<int> grid = Codes(started.at("grid"));
  // The editor stores cells column by column and the game's grid row by row. Column 3, row 5 is
  // cells[62] and grid[98], so the indexes are swapped in the comparison.
  for (int column = 0; column < 19; ++column) {
    for (int row = 0; row < 19; ++row) ASSERT_EQ(grid.at(19 * row + column), cells.at(19 * column + row));
  }
  // The fired ball climbs at speed + 1 after the paddle's catch, moving left by the speed.
  const nlohmann::json ball1 = ReadJsonFile(dir, "fired1.json").at("testPlay").at("balls").at(0);
  const nlohmann::json ball2 = ReadJsonFile(dir, "fired2.json").at("testPlay").at("balls").at(0);
  EXPECT_EQ(ball2.at("y").get<int>() - ball1.at("y").get<int>(), -4);
  EXPECT_EQ(ball2.at("x").get<int>() - ball1.at("x").get<int>(), -3);
  const nlohmann::json broken = ReadJsonFile(dir, "broken.json");
  // One broken block scores 53. More than one may have gone by this frame, hence a lower bound.
  EXPECT_GE(broken.at("testPlay").at("score").get<int>(), 53);
  EXPECT_EQ(broken.at("testPlay").at("shots"), 10);
  EXPECT_EQ(broken.at("cells"), before.at("cells")) << "the stage itself is never played";

  const nlohmann::json back = ReadJsonFile(dir, "back.json");
  EXPECT_TRUE(back.at("testPlay").is_null());
  EXPECT_EQ(back.at("cells"), before.at("cells"));
  EXPECT_EQ(back.at("ballSpeed"), 3);
  EXPECT_EQ(back.at("dirty"), 1);
  EXPECT_EQ(back.at("fileName"), "tp.dat");
  const nlohmann::json undone = ReadJsonFile(dir, "undone.json");
  // Speed 3 goes back to the starting 1 while the painted row stays, so the test play added no
  // step of its own to the history.
  EXPECT_EQ(undone.at("ballSpeed"), 1) << "the last step before the test is the one undone";
  EXPECT_EQ(undone.at("cells"), before.at("cells"));
  EXPECT_GE(EventsOfType(run, "sound").size(), 2u) << "the game's bounce and break sounds";
}

// A block right above the paddle: the first ball breaks it, and the clear's end hands back the editor.
TEST(EditorReplayTest, ATestClearedByPlayReturnsByItself) {
  const std::string dir = MakeWorkDir(true, true);
  Script s;
  // The only block on the stage, so breaking it clears the stage.
  s.Cell(4, 16);
  s.Press({"F5"}).Wait(20).Press({"Z"});
  // Thirty frames after the shot the block has scored, but the test play is still on, showing the
  // clear. The 320 frames that follow run it out with no key pressed.
  s.Wait(30).After("dump", "cleared.json");
  s.Wait(320).After("dump", "back.json");
  s.Line("close " + std::to_string(s.frame));
  const ReplayRun run = RunReplay("editor", s.text, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const nlohmann::json cleared = ReadJsonFile(dir, "cleared.json").at("testPlay");
  ASSERT_FALSE(cleared.is_null());
  EXPECT_EQ(cleared.at("score"), 53);
  EXPECT_TRUE(ReadJsonFile(dir, "back.json").at("testPlay").is_null());
  EXPECT_EQ(ReadJsonFile(dir, "back.json").at("cells").at(19 * 4 + 16), 0);
  int clearSounds = 0;
  // The comparison adds 1 for a match and 0 otherwise, so this counts how often the clear sound
  // was played.
  for (const nlohmann::json& e : EventsOfType(run, "sound")) clearSounds += e.at("name") == "koukaonn05.wav";
  EXPECT_EQ(clearSounds, 1);
}

// Escape with unsaved changes asks; the answer decides whether the editor ends and what is written.
TEST(EditorReplayTest, EscapeWithUnsavedChangesAsksFirst) {
  struct Case {
    const char* name;
    const char* answers;  // script lines
    // Questions over the whole run. After キャンセル the later close asks again, which makes two; in
    // the other cases the editor has ended before the close.
    int questions;
    bool written;
  };
  const Case cases[] = {
      {"キャンセル: still running until the close, which asks again", "answer cancel\n", 2, false},
      {"はい: a name is asked, the file written, then the end", "answer yes\ntext \"mine\"\n", 1, true},
      {"no answer: いいえ, the end, nothing written", "", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, since the checks below go by which files exist.
    const std::string dir = MakeWorkDir(false, true);
    Script s;
    s.Line(c.answers).Cell(3, 3).Press({"ESCAPE"}).Wait(5).After("dump", "after.json");
    s.Line("close " + std::to_string(s.frame));
    const ReplayRun run = RunReplay("editor", s.text, dir);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::vector<nlohmann::json> questions = EventsOfType(run, "question");
    ASSERT_EQ(questions.size(), static_cast<std::size_t>(c.questions));
    EXPECT_EQ(questions[0].at("caption"), "終了");
    EXPECT_EQ(questions[0].at("text"), "変更を保存しますか？");
    // The dump is due a few frames after Escape, so after.json exists only if the editor was still
    // running then.
    EXPECT_EQ(std::filesystem::exists(dir + "/after.json"), c.questions == 2) << "still running after Escape";
    EXPECT_EQ(StageFiles(dir), c.written ? std::vector<std::string>{"mine.dat"} : std::vector<std::string>{});
    if (c.written) {
      const std::vector<unsigned char> bytes = ReadBytes(dir + "/" + kStageDir + "/mine.dat");
      ASSERT_EQ(bytes.size(), 1452u);
      // The low byte of cell 60, at offset 240. An empty cell is -1 and would read 0xFF here.
      EXPECT_EQ(bytes.at(4 * (19 * 3 + 3)), 0) << "the painted cell";
    }
  }
}

// On the help page Escape closes the help, one step back: with unsaved changes no question opens over it, and
// the key held on quits nothing. L switches the language and keeps the page open. Escape then asks as ever.
TEST(EditorReplayTest, EscapeAndLOnTheHelpPageStayOnIt) {
  const std::string dir = MakeWorkDir(false, true);
  Script s;
  s.Cell(3, 3).Press({"H"}).Wait(3).After("dump", "help.json");
  s.Press({"L"}).Wait(3).After("dump", "switched.json");
  // Written by hand because Press would release the key one frame later. Escape stays down through
  // the next 20 frames, and the dump at their end shows that holding it did nothing beyond closing
  // the help.
  s.Line("at " + std::to_string(s.frame) + "\nkey ESCAPE down");
  s.Wait(20).After("dump", "closed.json");
  s.Line("at " + std::to_string(s.frame) + "\nkey ESCAPE up");
  s.Wait(3).Press({"ESCAPE"}).Wait(5);
  s.Line("close " + std::to_string(s.frame));
  const ReplayRun run = RunReplay("editor", s.text, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const nlohmann::json help = ReadJsonFile(dir, "help.json");
  // Conditions for the rest: the help must be open and the stage unsaved, or the absence of a
  // question would mean nothing.
  ASSERT_EQ(help["help"], 1);
  ASSERT_EQ(help["dirty"], 1);
  const nlohmann::json switched = ReadJsonFile(dir, "switched.json");
  EXPECT_EQ(switched["help"], 1) << "L keeps the help open";
  EXPECT_EQ(switched["language"], "en");
  const nlohmann::json closed = ReadJsonFile(dir, "closed.json");
  EXPECT_EQ(closed["help"], 0);
  const std::vector<nlohmann::json> questions = EventsOfType(run, "question");
  // The close would have asked a second time had the editor still been running, so a single
  // question also shows that the second Escape ended it.
  ASSERT_EQ(questions.size(), 1u) << "only the Escape after the help asks";
  EXPECT_GT(questions[0]["frame"].get<int>(), closed["frame"].get<int>());
}

// A closed window asks too; キャンセル keeps the editor running until Escape (no answer: いいえ) ends it.
TEST(EditorReplayTest, ClosingTheWindowWithUnsavedChangesAsksFirst) {
  const std::string dir = MakeWorkDir(false, true);
  Script s;
  // Since C++17 the calls to the left run before this argument is evaluated, so s.frame is already
  // 3, the frame after Cell's release.
  s.Line("answer cancel").Cell(3, 3).Line("close " + std::to_string(s.frame));
  s.Wait(10).After("dump", "open.json").Press({"ESCAPE"});
  const ReplayRun run = RunReplay("editor", s.text, dir);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadJsonFile(dir, "open.json").at("dirty"), 1);
  const std::vector<nlohmann::json> questions = EventsOfType(run, "question");
  // The close uses up the scripted キャンセル. The question at Escape finds no answer left and is taken
  // as いいえ, so the editor ends without writing.
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].at("result"), "cancel");
  EXPECT_EQ(questions[1].at("result"), "no");
  EXPECT_TRUE(StageFiles(dir).empty());
}

TEST(EditorReplayTest, NewWithUnsavedChangesAsksBeforeTheName) {
  const std::string dir = MakeWorkDir();
  Script s;
  s.Line("answer no").Line("text \"fresh\"").Cell(3, 3).Click(20, 10).After("dump", "new.json");
  s.Line("close " + std::to_string(s.frame));
  const ReplayRun run = RunReplay("editor", s.text, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::vector<std::string> order;
  for (const nlohmann::json& e : run.events) order.push_back(e.at("type"));
  // The list is compared whole: the question comes before the name prompt, and neither a message
  // box nor a second question at the close may appear.
  EXPECT_EQ(order, (std::vector<std::string>{"question", "input", "exit"}));
  const nlohmann::json after = ReadJsonFile(dir, "new.json");
  // -1 is an empty cell: the painted one is gone from the new stage.
  EXPECT_EQ(after.at("cells").at(19 * 3 + 3), -1);
  EXPECT_EQ(after.at("dirty"), 0);
  EXPECT_EQ(after.at("fileName"), "fresh.dat");
}

TEST(EditorReplayTest, SaveAsKeepsTheGridAndCtrlSSavesToTheFile) {
  const std::string dir = MakeWorkDir();
  Script s;
  s.Line("text \"first\"").Click(20, 10).Cell(2, 2).Press({"LCTRL", "S"});
  s.Line("text \"second\"").Cell(5, 5).Press({"LCTRL", "LSHIFT", "S"}).After("dump", "saved_as.json");
  // The right Ctrl key is used here, so both Ctrl keys are tried in this test.
  s.Cell(6, 6).Press({"RCTRL", "S"}).After("dump", "saved.json");
  s.Line("close " + std::to_string(s.frame));
  const ReplayRun run = RunReplay("editor", s.text, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const nlohmann::json savedAs = ReadJsonFile(dir, "saved_as.json");
  EXPECT_EQ(savedAs.at("cells").at(19 * 5 + 5), 0) << "the grid stays";
  EXPECT_EQ(savedAs.at("fileName"), "second.dat");
  EXPECT_EQ(savedAs.at("dirty"), 0);
  const std::vector<unsigned char> first = ReadBytes(dir + "/" + kStageDir + "/first.dat");
  const std::vector<unsigned char> second = ReadBytes(dir + "/" + kStageDir + "/second.dat");
  ASSERT_EQ(first.size(), 1452u);
  ASSERT_EQ(second.size(), 1452u);
  // Cell (5, 5) was painted after first.dat was saved, so byte 400 there is the 0xFF of an empty
  // cell, while second.dat has code 0.
  EXPECT_EQ(first.at(4 * (19 * 5 + 5)), 0xFF) << "first.dat has only what Ctrl+S wrote";
  EXPECT_EQ(second.at(4 * (19 * 5 + 5)), 0);
  EXPECT_EQ(second.at(4 * (19 * 6 + 6)), 0) << "Ctrl+S writes to the file Save As named";
  EXPECT_EQ(ReadJsonFile(dir, "saved.json").at("dirty"), 0);
  const std::vector<nlohmann::json> boxes = EventsOfType(run, "messagebox");
  ASSERT_EQ(boxes.size(), 3u);
  for (const nlohmann::json& box : boxes) EXPECT_EQ(box.at("caption"), "保存");
}

// Before the stage has a name, Ctrl+S asks one as Save As does, and later saves there; the 保存 button still
// says that there is no file to save to.
TEST(EditorReplayTest, CtrlSOnAStageNeverNamedAsksTheName) {
  const std::string dir = MakeWorkDir();
  Script s;
  s.Cell(4, 4).Click(100, 10).After("dump", "button.json");
  s.Line("text \"named\"").Press({"LCTRL", "S"}).After("dump", "named.json");
  s.Cell(7, 7).Press({"LCTRL", "S"}).After("dump", "saved.json");
  s.Line("close " + std::to_string(s.frame));
  const ReplayRun run = RunReplay("editor", s.text, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The button's failed save must leave the stage marked as unsaved.
  EXPECT_EQ(ReadJsonFile(dir, "button.json").at("dirty"), 1);
  const nlohmann::json named = ReadJsonFile(dir, "named.json");
  EXPECT_EQ(named.at("fileName"), "named.dat");
  EXPECT_EQ(named.at("dirty"), 0);
  EXPECT_EQ(ReadJsonFile(dir, "saved.json").at("dirty"), 0);
  EXPECT_EQ(EventsOfType(run, "input").size(), 1u) << "the second Ctrl+S saves without asking";
  const std::vector<unsigned char> bytes = ReadBytes(dir + "/" + kStageDir + "/named.dat");
  ASSERT_EQ(bytes.size(), 1452u);
  EXPECT_EQ(bytes.at(4 * (19 * 7 + 7)), 0) << "the second Ctrl+S wrote the file the first one named";
  const std::vector<nlohmann::json> boxes = EventsOfType(run, "messagebox");
  // In order: the error from the button, then one confirmation for each Ctrl+S.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].at("caption"), "エラー");
  EXPECT_EQ(boxes[0].at("text"), "データのファイル名が見つからないため、データが書き込めません。一度新規作成をしてください。");
  EXPECT_EQ(boxes[1].at("caption"), "保存");
  EXPECT_EQ(boxes[2].at("caption"), "保存");
}

TEST(EditorReplayTest, ARightClickPicksAndAShiftRectangleIsUndoneInOneStep) {
  const std::string dir = MakeWorkDir(false, true);
  Script s;
  // The point (530, 155) is in palette column 2, row 3, which is slot 3 * 6 + 2 = 20 and holds
  // code 24.
  s.Click(480 + 25 * 2, 75 + 25 * 3 + 5);  // palette: code 24
  s.Cell(9, 9);
  // Another code is selected first, so that 24 in the next dump can only come from the right
  // click.
  s.Click(480, 80);  // code 0
  s.RightClickCell(9, 9).After("dump", "picked.json");
  s.Drag(2, 3, 4, 6, true).After("dump", "rect.json");
  s.Press({"LCTRL", "Z"}).After("dump", "undone.json");
  s.Line("close " + std::to_string(s.frame));
  const ReplayRun run = RunReplay("editor", s.text, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadJsonFile(dir, "picked.json").at("selectedCode"), 24);
  const std::vector<int> rect = Codes(ReadJsonFile(dir, "rect.json").at("cells"));
  const std::vector<int> undone = Codes(ReadJsonFile(dir, "undone.json").at("cells"));
  for (int column = 0; column < 19; ++column) {
    for (int row = 0; row < 19; ++row) {
      // Both corners belong to the rectangle: columns 2 to 4 and rows 3 to 6, twelve cells.
      const bool inside = column >= 2 && column <= 4 && row >= 3 && row <= 6;
      const bool marked = column == 9 && row == 9;
      ASSERT_EQ(rect.at(19 * column + row), inside || marked ? 24 : -1) << column << "," << row;
      // One undo removes the twelve cells together and leaves the cell painted earlier at (9, 9).
      ASSERT_EQ(undone.at(19 * column + row), marked ? 24 : -1) << column << "," << row;
    }
  }
}

}  // namespace

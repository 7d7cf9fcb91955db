// What a designer made is not lost by one keypress, end to end through nubera-replay: a save that would replace
// another stage's file asks first, Escape on the screens the editor adds goes back one step, and an empty set
// name is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/stage_file.h"
#include "tests/support/events.h"
#include "tests/support/replay_harness.h"

namespace {

namespace fs = std::filesystem;

const std::string kStageDir = "エディタデータ";
const std::string kOverwrite = "同じ名前のファイルがあります。上書きしますか？";
const std::string kSavedText = "データが、エディタデータフォルダ内に正常に保存されました。";

// Input lines frame after frame: each action takes the frames it needs and the next starts after them.
struct Script {
  std::string text;
  int frame = 2;

  Script& Key(const char* key, int hold = 1) {
    text += ScriptKeyPress(frame, key, hold);
    frame += hold + 2;
    return *this;
  }
  Script& With(std::initializer_list<const char*> modifiers, const char* key) {
    text += "at " + std::to_string(frame) + "\n";
    for (const char* m : modifiers) text += std::string("key ") + m + " down\n";
    text += std::string("key ") + key + " down\nat " + std::to_string(frame + 1) + "\nkey " + key + " up\n";
    for (const char* m : modifiers) text += std::string("key ") + m + " up\n";
    frame += 3;
    return *this;
  }
  Script& Cell(int column, int row) {
    text += ScriptClick(frame, 25 * column + 12, 25 * row + 12);
    frame += 3;
    return *this;
  }
  Script& Line(const std::string& line) {
    text += line + "\n";
    return *this;
  }
  Script& Dump(const std::string& name) { return Line("dump " + std::to_string(frame - 1) + " " + name); }
  std::string Close() { return text + "close " + std::to_string(frame) + "\n"; }
};

// A stage unlike anything the scripts paint: what must survive a declined overwrite.
EditorStageFile OtherStage() {
  EditorStageFile record;
  SetAllCellsEmpty(record);
  record.cells[StageFileIndex(5, 5)] = 3;
  record.ballSpeed = 2;
  record.paddleIndex = 3;
  return record;
}

std::vector<unsigned char> Encoded(const EditorStageFile& record) {
  std::vector<unsigned char> bytes(kStageFileBytes);
  EncodeStageFile(record, bytes.data());
  return bytes;
}

std::string StagePath(const std::string& dir, const std::string& name) { return dir + "/" + kStageDir + "/" + name; }

int ExitFrame(const ReplayRun& run) {
  const EventLog exits = EventsOfType(run, "exit");
  return exits.empty() ? -1 : exits.back()["frame"].get<int>();
}

// Every way a save reaches a file by a name: whichever the answer, the other stage's file is replaced only on
// はい, and the work stays on screen with its name as it was.
TEST(EditorKeepWork, ASaveOverAnotherStagesFileAsksFirst) {
  enum class Route { kNewThenSave, kSaveAs, kUnnamedSave, kListPick, kQuitQuestion };
  struct Case {
    const char* what;
    Route route;
    const char* answer;
  };
  const Case cases[] = {
      {"Ctrl+N on its name, then Ctrl+S", Route::kNewThenSave, "yes"},
      {"Ctrl+N on its name, then Ctrl+S", Route::kNewThenSave, "no"},
      {"Ctrl+N on its name, then Ctrl+S", Route::kNewThenSave, "cancel"},
      {"Ctrl+Shift+S", Route::kSaveAs, "yes"},
      {"Ctrl+Shift+S", Route::kSaveAs, "no"},
      {"Ctrl+Shift+S", Route::kSaveAs, "cancel"},
      {"Ctrl+S before the stage has a name", Route::kUnnamedSave, "cancel"},
      {"Return on the entry highlighted in the prompt's list", Route::kListPick, "no"},
      {"Return on the entry highlighted in the prompt's list", Route::kListPick, "yes"},
      {"the quit question's はい", Route::kQuitQuestion, "no"},
      {"the quit question's はい", Route::kQuitQuestion, "yes"},
  };
  const std::vector<unsigned char> old = Encoded(OtherStage());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", answered " + c.answer);
    const std::string dir = MakeWorkDir();
    WriteBytes(StagePath(dir, "easy two.dat"), old);
    const bool yes = std::string(c.answer) == "yes";
    Script s;
    if (c.route == Route::kListPick) s.Line("dialogs live");
    if (c.route == Route::kNewThenSave || c.route == Route::kQuitQuestion) {
      s.Line("text \"easy two\"").With({"LCTRL"}, "N");
    }
    s.Cell(3, 3);
    switch (c.route) {
      case Route::kNewThenSave:
        s.With({"LCTRL"}, "S");
        break;
      case Route::kSaveAs:
        s.Line("text \"easy two\"").With({"LCTRL", "LSHIFT"}, "S");
        break;
      case Route::kUnnamedSave:
        s.Line("text \"easy two\"").With({"LCTRL"}, "S");
        break;
      case Route::kListPick:
        // The prompt stays open frame by frame: Down highlights the folder's one stage, Return takes it.
        s.With({"LCTRL", "LSHIFT"}, "S").Key("DOWN").Key("RETURN");
        break;
      case Route::kQuitQuestion:
        s.Line("answer yes").Key("ESCAPE");
        break;
    }
    s.Line(std::string("answer ") + c.answer).Dump("after.json");
    // The close asks about the unsaved work too, and a live question waits for its answer.
    if (c.route == Route::kListPick) s.Line("answer no");
    const ReplayRun run = RunReplay("editor", s.Close(), dir);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const EventLog asked = EventsOfType(run, "question");
    const int overwriteQuestions = CountEvents(run.events, "question", "text", kOverwrite);
    ASSERT_EQ(overwriteQuestions, 1);
    EXPECT_EQ(CountEvents(run.events, "question", "caption", "保存"), 1);
    const std::vector<unsigned char> now = ReadBytes(StagePath(dir, "easy two.dat"));
    if (yes) {
      ASSERT_EQ(now.size(), kStageFileBytes);
      EXPECT_NE(now, old) << "はい replaces the file";
      EXPECT_EQ(now[4 * StageFileIndex(3, 3)], 0) << "with the stage on screen";
      EXPECT_EQ(CountEvents(run.events, "messagebox", "text", kSavedText), 1);
    } else {
      EXPECT_EQ(now, old) << "nothing is written";
      EXPECT_EQ(CountEvents(run.events, "messagebox", "text", kSavedText), 0);
      EXPECT_TRUE(EventsOfType(run, "messagebox").empty()) << "no error is reported for a save declined";
    }
    if (c.route == Route::kQuitQuestion) {
      // はい to saving, then the answer to replacing: only a save that wrote lets the editor end.
      ASSERT_GE(asked.size(), 2u);
      EXPECT_EQ(asked[0]["text"], "変更を保存しますか？");
      EXPECT_EQ(asked[1]["text"], kOverwrite);
      if (yes) {
        EXPECT_LT(ExitFrame(run), s.frame);
        continue;
      }
      EXPECT_EQ(ExitFrame(run), s.frame) << "the editor stays open with the work";
    }
    const nlohmann::json after = ReadJsonFile(dir, "after.json");
    EXPECT_EQ(after["cells"][3 * 19 + 3], 0) << "the work stays on screen";
    EXPECT_EQ(after["dirty"], yes ? 0 : 1);
    const bool hadName = c.route == Route::kNewThenSave || c.route == Route::kQuitQuestion;
    EXPECT_EQ(after["fileName"], yes || hadName ? "easy two.dat" : "") << "the name changes only with a save";
  }
}

// The stage's own file (opened from, or saved to) is saved again without a question, by any route; a file
// it left behind is another's again.
TEST(EditorKeepWork, TheStagesOwnFileIsSavedWithoutAsking) {
  const std::string dir = MakeWorkDir();
  WriteBytes(StagePath(dir, "easy two.dat"), Encoded(OtherStage()));
  Script s;
  s.Line("text \"easy two\"").With({"LCTRL"}, "O").Cell(3, 3).With({"LCTRL"}, "S");
  s.Cell(4, 4).Line("text \"easy two\"").With({"LCTRL", "LSHIFT"}, "S");
  s.Line("text \"fresh\"").With({"LCTRL", "LSHIFT"}, "S").Cell(6, 6).With({"LCTRL"}, "S").Dump("own.json");
  s.Line("text \"easy two\"").With({"LCTRL", "LSHIFT"}, "S").Line("answer no").Dump("declined.json");
  const ReplayRun run = RunReplay("editor", s.Close(), dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;

  EXPECT_EQ(CountEvents(run.events, "messagebox", "text", kSavedText), 4);
  const EventLog asked = EventsOfType(run, "question");
  ASSERT_EQ(asked.size(), 1u) << "only the file the stage no longer has";
  EXPECT_EQ(asked[0]["text"], kOverwrite);
  EXPECT_GT(asked[0]["frame"].get<int>(), ReadJsonFile(dir, "own.json")["frame"].get<int>());
  const std::vector<unsigned char> easyTwo = ReadBytes(StagePath(dir, "easy two.dat"));
  ASSERT_EQ(easyTwo.size(), kStageFileBytes);
  EXPECT_EQ(easyTwo[4 * StageFileIndex(4, 4)], 0) << "both saves of the opened file wrote";
  EXPECT_NE(easyTwo[4 * StageFileIndex(6, 6)], 0) << "the last, declined one did not";
  EXPECT_EQ(ReadBytes(StagePath(dir, "fresh.dat"))[4 * StageFileIndex(6, 6)], 0);
  EXPECT_EQ(ReadJsonFile(dir, "declined.json")["fileName"], "fresh.dat");
}

// On the screens the editor adds, Escape goes back one step and quits nothing, also while held; on the editing
// screen it quits as always (asking first about what is unsaved).
TEST(EditorKeepWork, EscapeGoesBackOneStepFromTheTestPlayAndTheSetPanel) {
  const std::string dir = MakeWorkDir();
  EditorStageFile stage = OtherStage();
  WriteBytes(StagePath(dir, "s1.dat"), Encoded(stage));
  Script s;
  s.Cell(3, 3).Key("F5").Dump("testing.json").Key("ESCAPE", 10).Dump("edited.json");
  s.Key("F6").Key("ESCAPE", 10).Dump("closed.json");
  s.Key("F6").Line("text \"s1\"").Key("A").Key("RETURN").Dump("panel_test.json");
  s.Key("ESCAPE", 10).Dump("panel_again.json").Key("ESCAPE").Dump("editing_again.json");
  const int running = s.frame;
  s.Key("ESCAPE").Line("answer no").Line("answer no");
  const ReplayRun run = RunReplay("editor", s.Close(), dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;

  EXPECT_FALSE(ReadJsonFile(dir, "testing.json")["testPlay"].is_null());
  const nlohmann::json edited = ReadJsonFile(dir, "edited.json");
  EXPECT_TRUE(edited["testPlay"].is_null()) << "the test play went back to editing";
  EXPECT_EQ(edited["dirty"], 1);
  EXPECT_EQ(ReadJsonFile(dir, "closed.json")["set"]["open"], 0) << "the set panel went back to editing";
  const nlohmann::json panelTest = ReadJsonFile(dir, "panel_test.json");
  EXPECT_FALSE(panelTest["testPlay"].is_null());
  const nlohmann::json panelAgain = ReadJsonFile(dir, "panel_again.json");
  EXPECT_TRUE(panelAgain["testPlay"].is_null());
  EXPECT_EQ(panelAgain["set"]["open"], 1) << "a stage tested from the panel goes back to the panel";
  EXPECT_EQ(ReadJsonFile(dir, "editing_again.json")["set"]["open"], 0);
  EXPECT_EQ(FirstEventFrame(run.events, "question", "type", "question"), running)
      << "no question before the Escape on the editing screen";
  EXPECT_EQ(EventsOfType(run, "question").size(), 2u) << "the stage, then the set";
  EXPECT_EQ(ExitFrame(run), running) << "the editing screen's Escape quits";
}

// An empty set name would write the hidden file ".set": export and import refuse it as they refuse a "/".
TEST(EditorKeepWork, AnEmptySetNameIsRefused) {
  const std::string dir = MakeWorkDir();
  WriteBytes(StagePath(dir, "s1.dat"), Encoded(OtherStage()));
  Script s;
  s.Key("F6").Line("text \"s1\"").Key("A");
  s.Line("text \"\"").Key("E").Line("text \"a/b\"").Key("E").Dump("exported.json");
  s.Line("text \"\"").Line("answer no").Key("I");
  const ReplayRun run = RunReplay("editor", s.Close(), dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;

  EXPECT_FALSE(fs::exists(StagePath(dir, ".set")));
  const std::string exportFailed =
      "ステージセットが書き込めません。ファイル名と、エディタデータフォルダに書き込めるかを確かめてください。";
  EXPECT_EQ(CountEvents(run.events, "messagebox", "text", exportFailed), 2) << "the empty name as the one with /";
  EXPECT_EQ(CountEvents(run.events, "messagebox", "text",
                        "ステージセットが開けません。ファイル名の入力を誤ったか、ファイルがこわれています。"),
            1);
  EXPECT_EQ(ReadJsonFile(dir, "exported.json")["set"]["file"], "");
}

}  // namespace

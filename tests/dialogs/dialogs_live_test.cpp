// Both programs' dialogs run live through nubera-replay: the prompts, boxes and questions take the script's
// keys, typed text, mouse and pad frame by frame, as in the window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/replay_harness.h"

namespace {

const std::string kStageDir = "エディタデータ";

// A stage file: cell (column, row) = column + row for a few cells, the rest empty; then speed and paddle.
std::vector<unsigned char> StageBytes(int speed, int paddle) {
  std::vector<std::int32_t> words(361, -1);
  for (int i = 0; i < 5; ++i) words[19 * i + i] = i;
  words.push_back(speed);
  words.push_back(paddle);
  return LittleEndianWords(words);
}

struct Script {
  std::string text = "dialogs live\n";
  int frame = 1;

  Script& Line(const std::string& line) {
    text += line + "\n";
    return *this;
  }
  Script& At() { return Line("at " + std::to_string(frame)); }
  // Keys held together for `hold` frames, released in the next.
  Script& Press(std::initializer_list<const char*> keys, int hold = 1) {
    At();
    for (const char* k : keys) Line(std::string("key ") + k + " down");
    frame += hold;
    At();
    for (const char* k : keys) Line(std::string("key ") + k + " up");
    ++frame;
    return *this;
  }
  Script& Click(int x, int y) {
    text += ScriptClick(frame, x, y);
    frame += 2;
    return *this;
  }
  Script& Type(const std::string& typed) {
    At().Line("type \"" + typed + "\"");
    ++frame;
    return *this;
  }
  Script& Wait(int frames) {
    frame += frames;
    return *this;
  }
  Script& Dump(const std::string& file) { return Line("dump " + std::to_string(frame - 1) + " " + file); }
  Script& Close() { return Line("close " + std::to_string(frame)); }
};

std::vector<std::string> FolderFiles(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/" + kStageDir)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// Opens start.dat through the prompt, typed and confirmed with Return, and closes the box with Return.
Script OpenedStart() {
  Script s;
  s.Click(170, 10).Wait(2).Type("start").Press({"RETURN"}).Wait(2).Press({"RETURN"}).Wait(2);
  return s;
}

// Escape in each of the editor's name prompts cancels that prompt alone: the grid, speed, paddle and file
// name stay, no file is touched, and the editor goes on (a cancel on the key's way down left it held, and the
// editor ended).
TEST(DialogsLive, EscapeCancelsEachEditorPromptAndTheEditorGoesOn) {
  struct Case {
    const char* name;
    void (*open)(Script&);
  };
  const Case cases[] = {
      {"new", [](Script& s) { s.Click(20, 10); }},
      {"open", [](Script& s) { s.Click(170, 10); }},
      {"save as", [](Script& s) { s.Press({"LCTRL", "LSHIFT", "S"}); }},
      {"new by Ctrl+N", [](Script& s) { s.Press({"LCTRL", "N"}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = MakeWorkDir(true, true);
    const std::vector<unsigned char> stage = StageBytes(3, 5);
    WriteBytes(dir + "/" + kStageDir + "/start.dat", stage);
    Script s = OpenedStart();
    s.Dump("before.json");
    c.open(s);
    // Escape held as a hand holds it, six frames: still down when the program goes on, it would end the editor.
    s.Wait(3).Type("other").Press({"ESCAPE"}, 6).Wait(5).Dump("after.json").Close();
    const ReplayRun run = RunReplay("editor", s.text, dir);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_FALSE(run.events.empty());
    EXPECT_EQ(run.events.back().at("frame"), s.frame) << "the editor ran until the script's close";
    const std::vector<nlohmann::json> inputs = EventsOfType(run, "input");
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].at("result"), "confirmed");
    EXPECT_EQ(inputs[1].at("result"), "cancelled");
    nlohmann::json before = ReadJsonFile(dir, "before.json");
    nlohmann::json after = ReadJsonFile(dir, "after.json");
    EXPECT_EQ(before.at("fileName"), "start.dat");
    EXPECT_EQ(before.at("ballSpeed"), 3);
    for (const char* key : {"cells", "ballSpeed", "paddleIndex", "fileName", "filePath", "dirty"}) {
      EXPECT_EQ(after.at(key), before.at(key)) << key;
    }
    EXPECT_EQ(FolderFiles(dir), std::vector<std::string>{"start.dat"});
    EXPECT_EQ(ReadBytes(dir + "/" + kStageDir + "/start.dat"), stage);
  }
}

// What is typed and confirmed live is what the prompt stores: Backspace takes a character back, Up/Down pick a
// listed stage, a click on the highlighted entry takes it; the box that follows stays open until its key is up.
TEST(DialogsLive, TypedNamesAndListedStagesOpenLikeTheWindow) {
  struct Case {
    const char* name;
    void (*answer)(Script&);
    const char* fileName;
  };
  const Case cases[] = {
      {"typed, one character taken back", [](Script& s) { s.Type("seconds").Press({"BACKSPACE"}).Press({"RETURN"}); },
       "second.dat"},
      {"typed by key lines, Shift for a capital",
       [](Script& s) {
         s.Press({"LSHIFT", "S"});
         for (const char* key : {"E", "C", "O", "N", "D"}) s.Press({key});
         s.Press({"RETURN"});
       },
       "Second.dat"},
      {"Down highlights the first listed stage", [](Script& s) { s.Press({"DOWN"}).Press({"RETURN"}); }, nullptr},
      {"the filter leaves one entry, taken by two clicks",
       [](Script& s) { s.Type("tar").Click(200, 70).Click(200, 70); }, "start.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = MakeWorkDir(true, true);
    WriteBytes(dir + "/" + kStageDir + "/start.dat", StageBytes(2, 1));
    WriteBytes(dir + "/" + kStageDir + "/second.dat", StageBytes(4, 6));
    WriteBytes(dir + "/" + kStageDir + "/Second.dat", StageBytes(4, 6));
    Script s;
    s.Click(170, 10).Wait(2);
    c.answer(s);
    const int boxOpen = s.frame + 2;
    s.Wait(4).Dump("box.json").Line("shot " + std::to_string(s.frame - 1) + " box.png");
    s.Press({"RETURN"}).Wait(2).Dump("after.json").Close();
    const ReplayRun run = RunReplay("editor", s.text, dir);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<nlohmann::json> boxes = EventsOfType(run, "messagebox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].at("caption"), "開く");
    EXPECT_LE(boxes[0].at("frame").get<int>(), boxOpen);
    const nlohmann::json after = ReadJsonFile(dir, "after.json");
    if (c.fileName != nullptr) {
      EXPECT_EQ(after.at("fileName"), c.fileName);
    }
    const bool second = after.at("fileName") != "start.dat";
    EXPECT_EQ(after.at("ballSpeed"), second ? 4 : 2);
    EXPECT_EQ(after.at("paddleIndex"), second ? 6 : 1);
    // The box was still open when the frame before its key was dumped: frames went on under it.
    EXPECT_GT(after.at("frame").get<int>(), ReadJsonFile(dir, "box.json").at("frame").get<int>());
    EXPECT_TRUE(std::filesystem::exists(dir + "/box.png"));
  }
}

// Under `keys type nothing` (every recording's) a live line input takes its text from the `type` lines alone:
// on an AZERTY keyboard the key at the US Q types "a", and the prompt gets the window's "a", not "qa". The keys
// still edit and confirm. Without the line a key types as on a US keyboard, as older scripts expect.
TEST(DialogsLive, KeysTypeNothingUnderTheirLineAndTypeAsUsKeysWithout) {
  struct Case {
    const char* head;
    const char* stored;
  };
  const Case cases[] = {
      {"keys type nothing", "az"},
      {"", "qawz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    const std::string dir = MakeWorkDir(true, true);
    Script s;
    s.Line(c.head);
    s.Click(170, 10).Wait(2);
    // The window's events on AZERTY: the key at Q types "a", at W "z"; X's text went to no prompt.
    s.Press({"Q"}).Type("a").Press({"W"}).Type("z").Press({"X"}).Press({"BACKSPACE"});
    if (c.head[0] != '\0') s.Press({"LSHIFT", "B"}).Type("z");
    s.Press({"RETURN"}).Wait(2).Press({"RETURN"}).Wait(2).Close();
    const ReplayRun run = RunReplay("editor", s.text, dir);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<nlohmann::json> inputs = EventsOfType(run, "input");
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].at("result"), "confirmed");
    EXPECT_EQ(inputs[0].at("text"), c.stored);
  }
}

// The question runs on the keys: Left/Right/Tab move the focus, Return takes it, Escape is キャンセル.
TEST(DialogsLive, TheQuestionTakesTheFocusedButton) {
  struct Case {
    const char* name;
    std::vector<std::vector<const char*>> keys;
    const char* result;
    bool ends;
    bool written;
  };
  const Case cases[] = {
      {"Escape: キャンセル, the editor goes on", {{"ESCAPE"}}, "cancel", false, false},
      {"Right, Return: いいえ, the end, nothing written", {{"RIGHT"}, {"RETURN"}}, "no", true, false},
      {"Tab twice then Shift+Tab: いいえ", {{"TAB"}, {"TAB"}, {"LSHIFT", "TAB"}, {"SPACE"}}, "no", true, false},
      {"Return on はい: the name prompt, then the file", {{"RETURN"}}, "yes", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = MakeWorkDir(false, true);
    Script s;
    s.Click(12 + 25 * 3, 12 + 25 * 3).Press({"ESCAPE"}).Wait(2);
    for (const auto& keys : c.keys) {
      std::vector<const char*> k = keys;
      s.At();
      for (const char* key : k) s.Line(std::string("key ") + key + " down");
      ++s.frame;
      s.At();
      for (const char* key : k) s.Line(std::string("key ") + key + " up");
      ++s.frame;
    }
    if (c.written) s.Wait(2).Type("mine").Press({"RETURN"}).Wait(2).Press({"RETURN"});
    s.Wait(4).Dump("after.json").Close();
    // Still open: the close asks again, answered いいえ.
    if (!c.ends) s.Wait(2).Press({"RIGHT"}).Press({"RETURN"});
    const ReplayRun run = RunReplay("editor", s.text, dir);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<nlohmann::json> questions = EventsOfType(run, "question");
    ASSERT_EQ(questions.size(), c.ends ? 1u : 2u) << "the close asks again when the editor goes on";
    EXPECT_EQ(questions[0].at("result"), c.result);
    EXPECT_EQ(std::filesystem::exists(dir + "/after.json"), !c.ends);
    EXPECT_EQ(FolderFiles(dir), c.written ? std::vector<std::string>{"mine.dat"} : std::vector<std::string>{});
  }
}

// A close withdrawn in the question (キャンセル) leaves the editor running; the script's next close asks again
// and いいえ ends it. A later close says `again`; one not later than the close before it is refused.
TEST(DialogsLive, ASecondCloseFollowsAWithdrawnOne) {
  const std::string dir = MakeWorkDir(false, true);
  Script s;
  s.Click(12 + 25 * 3, 12 + 25 * 3).Wait(2).Close();
  const int firstClose = s.frame;
  s.Wait(2).Press({"ESCAPE"}).Wait(2).Click(12 + 25 * 6, 12 + 25 * 3).Wait(2).Dump("between.json");
  s.Line("close " + std::to_string(s.frame) + " again");
  s.Wait(2).Press({"RIGHT"}).Press({"RETURN"});
  const ReplayRun run = RunReplay("editor", s.text, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<nlohmann::json> questions = EventsOfType(run, "question");
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].at("result"), "cancel");
  EXPECT_EQ(questions[1].at("result"), "no");
  const nlohmann::json between = ReadJsonFile(dir, "between.json");
  EXPECT_EQ(between.at("dirty"), 1);
  EXPECT_GT(between.at("frame").get<int>(), firstClose) << "the editor ran on after the first close";
  EXPECT_TRUE(FolderFiles(dir).empty());

  const ReplayRun refused =
      RunReplay("editor", "close 20\nclose 20 again\n", MakeWorkDir(false, true));
  EXPECT_EQ(refused.exitCode, 2) << refused.output;
}

// A close by an end signal is never asked about, unsaved changes or not, as in the window.
TEST(DialogsLive, ACloseByAnEndSignalIsNotAsked) {
  const std::string dir = MakeWorkDir(false, true);
  Script s;
  s.Click(12 + 25 * 3, 12 + 25 * 3).Wait(2).Line("close " + std::to_string(s.frame) + " signal");
  const ReplayRun run = RunReplay("editor", s.text, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(EventsOfType(run, "question").empty());
}

// Escape in the game's editor-stage prompt goes back to the stage select: no box, no file opened (a stage named
// ".dat" is there to be played by mistake).
TEST(DialogsLive, EscapeInTheGamesStagePromptReturnsToTheSelect) {
  const std::string dir = MakeWorkDir(true, true);
  WriteBytes(dir + "/セーブデータ.pack", LittleEndianWords({10, 1, 0, 1}));
  WriteBytes(dir + "/" + kStageDir + "/.dat", StageBytes(2, 1));
  Script s;
  s.Wait(3).Press({"RETURN"}).Wait(60).Press({"G"}).Wait(30).Dump("prompt.json");
  s.Press({"ESCAPE"}, 6).Wait(30).Dump("after.json").Close();
  const ReplayRun run = RunReplay("game", s.text, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadJsonFile(dir, "prompt.json").at("scene"), -8) << "the prompt was open";
  const nlohmann::json after = ReadJsonFile(dir, "after.json");
  EXPECT_EQ(after.at("scene"), 2);
  EXPECT_TRUE(EventsOfType(run, "messagebox").empty());
  const std::vector<nlohmann::json> inputs = EventsOfType(run, "input");
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].at("result"), "cancelled");
}

// The pad cannot type; its B cancels a prompt once it is back up, and A closes a box.
TEST(DialogsLive, ThePadCancelsAPromptAndClosesABox) {
  const std::string dir = MakeWorkDir(true, true);
  Script s;
  s.Line("pad attach").Click(170, 10).Wait(2);
  s.Line(ScriptPadPress(s.frame, "B"));
  s.Wait(4).Type("missing").Press({"RETURN"});  // no prompt is open: typing goes nowhere, Return does nothing
  s.Click(170, 10).Wait(2).Type("missing").Press({"RETURN"}).Wait(3);
  s.Line(ScriptPadPress(s.frame, "A"));
  s.Wait(4).Dump("after.json").Close();
  const ReplayRun run = RunReplay("editor", s.text, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<nlohmann::json> inputs = EventsOfType(run, "input");
  ASSERT_EQ(inputs.size(), 2u);
  EXPECT_EQ(inputs[0].at("result"), "cancelled");
  EXPECT_EQ(inputs[1].at("result"), "confirmed");
  EXPECT_EQ(inputs[1].at("text"), "missing");
  ASSERT_EQ(EventsOfType(run, "messagebox").size(), 1u);
  EXPECT_EQ(ReadJsonFile(dir, "after.json").at("fileName"), "missing.dat");
}

}  // namespace

// Ending the game with progress not yet saved: Escape, the pad's BACK + START and a closed window ask first.
#include <string>

#include "tests/game_shell/shell_fixture.h"

namespace {

using nlohmann::json;

std::string SavePath(const std::string& dir) { return dir + "/" + game::kSaveFileName; }

// To the select (Return in frame 2), then F2 in frame 4: keyboard mode, a change not yet saved.
constexpr const char* kUnsavedBySelect =
    "at 2\nkey RETURN down\n"
    "at 3\nkey RETURN up\n"
    "at 4\nkey F2 down\n"
    "at 5\nkey F2 up\n"
    "dump 5 before.json\n";

struct QuitCase {
  const char* name;
  bool changeMode;     // F2 on the select: the record differs from the file
  const char* ending;  // script lines from frame 6 on, answers included
  int questions;       // questions asked over the run
  bool saved;          // the file holds the changed record afterwards
  int exitFrame;
};

TEST(GameQuitQuestion, EachAnswerAndEachWayOut) {
  const QuitCase cases[] = {
      {"nothing unsaved: Escape ends at once", false, "at 6\nkey ESCAPE down\n", 0, false, 6},
      {"Escape, はい: saved, then the end", true, "answer yes\nat 6\nkey ESCAPE down\n", 1, true, 6},
      {"Escape, いいえ: nothing written", true, "answer no\nat 6\nkey ESCAPE down\n", 1, false, 6},
      {"Escape with no answer queued is いいえ", true, "at 6\nkey ESCAPE down\n", 1, false, 6},
      // Still held after キャンセル it asks nothing more; the next press asks again (いいえ: none queued).
      {"Escape, キャンセル: the game goes on", true,
       "answer cancel\nat 6\nkey ESCAPE down\ndump 8 going.json\nat 9\nkey ESCAPE up\nat 10\nkey ESCAPE down\n", 2,
       false, 10},
      {"BACK + START, はい", true, "answer yes\nat 6\npad attach\npad BACK down\npad START down\n", 1, true, 6},
      {"close, はい", true, "answer yes\nclose 6\n", 1, true, 6},
      {"close, キャンセル: the close is spent", true,
       "answer cancel\nclose 6\ndump 8 going.json\nat 10\nkey ESCAPE down\n", 2, false, 10},
  };
  for (const QuitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = MakeWorkDir(true, true);
    WriteBytes(SavePath(dir), SaveBytes(4, 2, 300, 0));
    const std::string script = c.changeMode ? std::string(kUnsavedBySelect) + c.ending
                                            : std::string("at 2\nkey RETURN down\nat 3\nkey RETURN up\n") + c.ending;
    const ReplayRun run = RunReplay("game", script, dir);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    if (c.changeMode) {
      EXPECT_EQ(ReadJsonFile(dir, "before.json")["unsaved"], 1);
    }

    const auto questions = EventsOfType(run, "question");
    ASSERT_EQ(static_cast<int>(questions.size()), c.questions);
    for (const json& q : questions) {
      EXPECT_EQ(q["caption"], "終了");
      EXPECT_EQ(q["text"], "セーブしますか？");
    }
    EXPECT_EQ(ReadBytes(SavePath(dir)), c.saved ? SaveBytes(4, 2, 300, 1) : SaveBytes(4, 2, 300, 0));
    const auto boxes = EventsOfType(run, "messagebox");
    if (c.saved) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0]["text"], "正常にセーブされました。");
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    if (c.questions == 2) {
      const json going = ReadJsonFile(dir, "going.json");
      EXPECT_EQ(going["scene"], game::kSceneSelect);
      EXPECT_EQ(going["unsaved"], 1);
    }
    EXPECT_EQ(run.events.back()["type"], "exit");
    EXPECT_EQ(run.events.back()["frame"], c.exitFrame);
  }
}

// はい writes exactly what F3 writes for the same record, and afterwards nothing is unsaved: F3 then Escape
// asks nothing.
TEST(GameQuitQuestion, YesWritesWhatF3Writes) {
  const std::string viaF3 = MakeWorkDir(true, true);
  WriteBytes(SavePath(viaF3), SaveBytes(7, 3, 4500, 0));
  const ReplayRun f3 = RunReplay("game",
                                 std::string(kUnsavedBySelect) +
                                     "at 6\nkey F3 down\ndump 6 saved.json\nat 7\nkey F3 up\nkey ESCAPE down\n",
                                 viaF3);
  ASSERT_EQ(f3.exitCode, 0) << f3.output;
  EXPECT_EQ(ReadJsonFile(viaF3, "saved.json")["unsaved"], 0);
  EXPECT_TRUE(EventsOfType(f3, "question").empty());

  const std::string viaQuestion = MakeWorkDir(true, true);
  WriteBytes(SavePath(viaQuestion), SaveBytes(7, 3, 4500, 0));
  const ReplayRun yes = RunReplay("game", std::string(kUnsavedBySelect) + "answer yes\nat 6\nkey ESCAPE down\n",
                                  viaQuestion);
  ASSERT_EQ(yes.exitCode, 0) << yes.output;
  EXPECT_EQ(ReadBytes(SavePath(viaQuestion)), ReadBytes(SavePath(viaF3)));
  EXPECT_EQ(ReadBytes(SavePath(viaQuestion)), SaveBytes(7, 3, 4500, 1));
}

// A shot fired changes the record (the dump's `unsaved`), but fewer shots are nothing a player would keep:
// Escape ends at once and the file keeps its shots.
TEST(GameQuitQuestion, AShotFiredIsUnsavedButNotAskedAbout) {
  const std::string dir = MakeWorkDir(true, true);
  WriteBytes(SavePath(dir), SaveBytes(10, 1, 0, 1));
  const ReplayRun run = RunReplay("game",
                                  "at 2\nkey RETURN down\nat 3\nkey RETURN up\n"
                                  "at 4\nkey A down\nat 5\nkey A up\n"
                                  "dump 6 stage.json\n"
                                  "at 70\nkey Z down\nat 71\nkey Z up\n"
                                  "dump 72 fired.json\n"
                                  "answer yes\nat 80\nkey ESCAPE down\n",
                                  dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadJsonFile(dir, "stage.json")["unsaved"], 0);
  const json fired = ReadJsonFile(dir, "fired.json");
  ASSERT_EQ(fired["shots"], 9);
  EXPECT_EQ(fired["unsaved"], 1);
  EXPECT_TRUE(EventsOfType(run, "question").empty());
  EXPECT_EQ(ReadBytes(SavePath(dir)), SaveBytes(10, 1, 0, 1));
  EXPECT_EQ(run.events.back()["frame"], 80);
}

// A game over locks stage 2 again and refills the shots: the record fell behind the file, and Escape (or a
// closed window) ends without asking, so the better progress in the file is never written over.
TEST(GameQuitQuestion, ARecordThatFellBehindIsNotOffered) {
  struct Case {
    const char* name;
    const char* ending;
  };
  const Case cases[] = {
      {"Escape", "at 20\nkey ESCAPE down\n"},
      {"close", "close 20\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = MakeWorkDir(true, true);
    // No shots left: stage 2's first frame ends in the game over.
    WriteBytes(SavePath(dir), SaveBytes(0, 2, 300, 0));
    const ReplayRun run = RunReplay("game",
                                    std::string("answer yes\nat 2\nkey RETURN down\nat 3\nkey RETURN up\n"
                                                "at 4\nkey B down\nat 5\nkey B up\ndump 15 over.json\n") +
                                        c.ending,
                                    dir);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const json over = ReadJsonFile(dir, "over.json");
    ASSERT_EQ(over["unlocked"], 1) << "the game over locked stage 2 again";
    ASSERT_EQ(over["shots"], 10);
    EXPECT_EQ(over["unsaved"], 1) << "the record differs from the file";
    EXPECT_TRUE(EventsOfType(run, "question").empty());
    EXPECT_EQ(ReadBytes(SavePath(dir)), SaveBytes(0, 2, 300, 0));
    EXPECT_EQ(run.events.back()["frame"], 20);
  }
}

// Ahead in one thing and behind in another: the question is asked, and はい keeps the better of each.
class QuitMerge : public ShellTest {};

TEST_F(QuitMerge, YesNeverWritesLessThanTheFileHeld) {
  struct Case {
    const char* name;
    game::SaveData stored;
    game::SaveData now;
    bool asked;
    game::SaveData written;
  };
  const Case cases[] = {
      {"higher high score, a stage locked again", {4, 3, 100, 0}, {10, 2, 250, 0}, true, {10, 3, 250, 0}},
      {"another mode, a lower high score in memory", {4, 3, 900, 0}, {4, 3, 100, 1}, true, {4, 3, 900, 1}},
      {"more stages unlocked", {4, 3, 100, 0}, {4, 4, 100, 0}, true, {4, 4, 100, 0}},
      {"only behind", {4, 3, 100, 0}, {10, 2, 100, 0}, false, {4, 3, 100, 0}},
      {"only fewer shots", {4, 3, 100, 0}, {3, 3, 100, 0}, false, {4, 3, 100, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetPlatform();
    const game::SaveData& s = c.stored;
    WriteBytes(SavePath(dir_), SaveBytes(s.shotsLeft, s.stagesUnlocked, s.highScore, s.controlMode));
    game::g_shell.stored = c.stored;
    game::g_save = c.now;
    EXPECT_EQ(game::HasProgressWorthKeeping(), c.asked);
    HeadlessQueueAnswer(QuestionAnswer::kYes);
    EXPECT_TRUE(game::ConfirmQuit());
    EXPECT_EQ(LoggedEvents("question").size(), c.asked ? 1u : 0u);
    const game::SaveData& w = c.written;
    EXPECT_EQ(ReadBytes(SavePath(dir_)), SaveBytes(w.shotsLeft, w.stagesUnlocked, w.highScore, w.controlMode));
  }
}

}  // namespace

// The game's set list with many sets, continuing a set, what a set's stage is labelled, names that fit, and
// Escape on the list: end to end through nubera-replay, and the pieces directly.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/little_endian.h"
#include "common/stage_set.h"
#include "game/game.h"
#include "tests/game_shell/shell_fixture.h"
#include "tests/support/events.h"
#include "tests/support/replay_harness.h"
#include "ui/fit_text.h"
#include "ui/text_layout.h"
#include "ui/ui_text.h"

namespace {

using nlohmann::json;

// A set of `stages` stages, each one plain block the first ball from the paddle's start meets, so a Z clears it.
std::vector<unsigned char> SetFile(int stages, const char* title = "セット", const char* author = "作者") {
  // The set is built in memory and passed through the real encoder, so the tests read the same
  // format the game does. A name or author that is too long for its field is cut by snprintf
  // rather than written past it.
  StageSet set;
  ClearStageSet(set);
  std::snprintf(set.title, sizeof set.title, "%s", title);
  std::snprintf(set.author, sizeof set.author, "%s", author);
  set.count = stages;
  for (int i = 0; i < stages; ++i) {
    std::snprintf(set.stages[i].name, sizeof set.stages[i].name, "s%d", i + 1);
    EditorStageFile& record = set.stages[i].record;
    SetAllCellsEmpty(record);
    // Cell value 0 is the plain block, not an empty cell; the emptying has to come first, or it
    // would wipe the block again. With this one cell filled, breaking it clears the stage.
    record.cells[StageFileIndex(1, 15)] = 0;
    record.ballSpeed = 1;
    record.paddleIndex = 0;
  }
  // The buffer starts at the largest size a set file can have and is then shrunk to the length the
  // encoder returns, so no unused tail reaches the file.
  std::vector<unsigned char> bytes(kSetFileMaxBytes);
  bytes.resize(EncodeStageSet(set, bytes.data(), bytes.size()));
  return bytes;
}

// The number is padded to two digits so that name order and number order agree: "set02" comes
// before "set10", where "set2" would come after it. The tests rely on this when they expect list
// row i to be SetName(i).
std::string SetName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "set%02d", i);
  return name;
}

// Title, then S: the list is open from frame 11.
std::string ToTheList() { return ScriptKeyPress(2, "RETURN") + ScriptKeyPress(10, "S"); }

// Every one of 40 sets is reached with Down and played: Return starts it, Space comes back to the list.
TEST(SetList, FortySetsAreAllReachableAndPlayable) {
  const std::string dir = MakeWorkDir();
  constexpr int kSets = 40;
  for (int i = 0; i < kSets; ++i) WriteBytes(dir + "/エディタデータ/" + SetName(i) + ".set", SetFile(1));
  std::string script = ToTheList();
  // Each set gets 16 frames. For i = 2, f is 52: Down at 52, list dump at 54, Return at 55, play
  // dump at 58, Space at 60, and the next Down at 68. The steps must stay in this order within one
  // period, or a dump shows the wrong scene.
  constexpr int kFirst = 20, kPeriod = 16;
  for (int i = 0; i < kSets; ++i) {
    const int f = kFirst + kPeriod * i;
    // The cursor starts on row 0, so the first set needs no Down. After that one Down per set is
    // enough, which also requires the list to keep its cursor on the set just played when Space
    // returns to it.
    if (i > 0) script += ScriptKeyPress(f, "DOWN");
    script += "dump " + std::to_string(f + 2) + " list" + std::to_string(i) + ".json\n";
    script += ScriptKeyPress(f + 3, "RETURN");
    script += "dump " + std::to_string(f + 6) + " play" + std::to_string(i) + ".json\n";
    script += ScriptKeyPress(f + 8, "SPACE");
  }
  // The close falls one full period after the last set's first frame, at 20 + 16 * 40 = 660, well
  // after the last play dump at 650.
  const int last = kFirst + kPeriod * kSets;
  script += "close " + std::to_string(last) + "\n";
  const ReplayRun run = RunReplay("game", script, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  for (int i = 0; i < kSets; ++i) {
    SCOPED_TRACE(i);
    const json list = ReadJsonFile(dir, "list" + std::to_string(i) + ".json");
    ASSERT_EQ(list["scene"], game::kSceneSetList);
    ASSERT_EQ(list["set"]["list"].size(), static_cast<std::size_t>(kSets));
    EXPECT_EQ(list["set"]["cursor"], i);
    // setTop is the first row shown. Row i is visible when top <= i < top + kSetListVisible, and
    // the two checks below are the two halves of that.
    const int top = list["setTop"];
    EXPECT_LE(top, i);
    EXPECT_GT(top + game::kSetListVisible, i) << "the highlighted row is among those shown";
    const json play = ReadJsonFile(dir, "play" + std::to_string(i) + ".json");
    EXPECT_EQ(play["scene"], game::kSceneSetStage);
    EXPECT_EQ(play["set"]["file"], SetName(i));
  }
}

// The pad alone pages and steps through the whole list, and a held key goes on by itself.
TEST(SetList, PadPagesAndHeldKeysRepeatToTheEnd) {
  const std::string dir = MakeWorkDir();
  constexpr int kSets = 40;
  for (int i = 0; i < kSets; ++i) WriteBytes(dir + "/エディタデータ/" + SetName(i) + ".set", SetFile(1));
  // The pad is attached at frame 0, before its first press; A leaves the title and the right
  // shoulder opens the list from the stage select.
  std::string script = "at 0\npad attach\n" + ScriptPadPress(2, "A") + ScriptPadPress(6, "RIGHTSHOULDER");
  for (int k = 0; k < 5; ++k) script += ScriptPadPress(12 + 4 * k, "DPRIGHT");  // 5 pages of 7: row 35
  script += "dump 34 paged.json\n";
  // Four rows remain below row 35, so a hold of 100 frames is far longer than the way to the end
  // and also shows that the cursor stops there instead of wrapping to the top.
  script += ScriptPadPress(36, "DPDOWN", 100);  // held: 39 at last, and no further
  script += "dump 140 held.json\n";
  script += ScriptPadPress(150, "A") + "dump 160 play.json\n";
  // Space leaves the set for the list, still at the last row, and the held Up then has to cross
  // all 39 rows to the top. That distance needs the key repeat; a single step would leave the
  // cursor at 38.
  script += ScriptKeyPress(170, "SPACE") + ScriptKeyPress(180, "UP", 200) + "dump 380 top.json\nclose 380\n";
  const ReplayRun run = RunReplay("game", script, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadJsonFile(dir, "paged.json")["set"]["cursor"], 35);
  const json held = ReadJsonFile(dir, "held.json");
  EXPECT_EQ(held["set"]["cursor"], kSets - 1);
  // At the end the window is still full: the last row sits at its bottom, and no blank rows follow
  // it.
  EXPECT_EQ(held["setTop"], kSets - game::kSetListVisible);
  EXPECT_EQ(ReadJsonFile(dir, "play.json")["set"]["file"], SetName(kSets - 1));
  const json top = ReadJsonFile(dir, "top.json");
  EXPECT_EQ(top["set"]["cursor"], 0);
  EXPECT_EQ(top["setTop"], 0);
}

// ---- Continuing a set -------------------------------------------------------------------------------------

// A progress file of one entry, as version 1 wrote it (no resume score) or as version 2 does.
std::vector<unsigned char> ProgressFile(int version, const char* name, std::int32_t cleared, std::int32_t best,
                                        std::int32_t resume) {
  const std::size_t entryBytes = version == 1 ? game::kSetProgressEntryBytesV1 : game::kSetProgressEntryBytes;
  // The layout is a 16-byte header (magic, version, entry count), one entry, and a 4-byte
  // checksum. The zero fill matters: it pads the name field and ends the name, which is copied
  // below without its terminator.
  std::vector<unsigned char> bytes(16 + entryBytes + 4, 0);
  std::memcpy(bytes.data(), game::kSetProgressMagic, 8);
  StoreLe32(bytes.data() + 8, version);
  StoreLe32(bytes.data() + 12, 1);
  std::memcpy(bytes.data() + 16, name, std::strlen(name));
  // The numbers follow the fixed-size name field, 4 bytes apart: cleared, best and, from version 2
  // on, the resume score. A version 1 entry has no room for the third, so `resume` is ignored
  // there.
  StoreLe32(bytes.data() + 16 + kSetTextBytes, cleared);
  StoreLe32(bytes.data() + 16 + kSetTextBytes + 4, best);
  if (version != 1) StoreLe32(bytes.data() + 16 + kSetTextBytes + 8, resume);
  // The checksum covers everything before its own 4 bytes, so it is stored last. A test that
  // changes a byte afterwards must compute it again, or the file is refused for its checksum and
  // not for the change.
  StoreLe32(bytes.data() + bytes.size() - 4, static_cast<std::int32_t>(Crc32(bytes.data(), bytes.size() - 4)));
  return bytes;
}

// Runs the same four-stage set from different progress files and answers, and checks whether the
// question appears, where play starts and with what score. The question is expected when some but
// not all stages are cleared.
TEST(SetList, ASetLeftPartWayIsContinuedOrStartedOver) {
  struct Case {
    const char* name;
    int version;
    std::int32_t cleared;
    const char* answer;  // queued before Return; "" none
    int questions;
    std::int32_t scene;  // 20 frames after Return
    // Counted from 0, so it equals the number of stages cleared when a set is continued: 2 cleared
    // starts index 2, the third stage. It is -1 while no stage has been started.
    int stage;
    int runScore;
  };
  const Case cases[] = {
      {"はい: the first stage not cleared, with that run's score", 2, 2, "answer yes\n", 1, game::kSceneSetStage, 2,
       70},
      {"いいえ: from the first stage", 2, 2, "answer no\n", 1, game::kSceneSetStage, 0, 0},
      {"none queued is いいえ, as before", 2, 2, "", 1, game::kSceneSetStage, 0, 0},
      {"キャンセル: stays on the list", 2, 2, "answer cancel\n", 1, game::kSceneSetList, -1, 0},
      {"a version 1 file is continued from a score of 0", 1, 1, "answer yes\n", 1, game::kSceneSetStage, 1, 0},
      {"every stage cleared: nothing to continue", 2, 4, "answer yes\n", 0, game::kSceneSetStage, 0, 0},
      {"none cleared: nothing to continue", 2, 0, "answer yes\n", 0, game::kSceneSetStage, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = MakeWorkDir();
    WriteBytes(dir + "/エディタデータ/four.set", SetFile(4));
    // The best of 90 and the resume score of 70 differ on purpose: a run continued from the wrong
    // field would show 90. Version 1 drops the 70, which is why its case expects 0.
    const std::vector<unsigned char> progress = ProgressFile(c.version, "four", c.cleared, 90, 70);
    WriteBytes(dir + "/" + game::kSetProgressFileName, progress);
    // The answer is queued ahead of the key presses, because the question comes up as soon as
    // Return is handled at frame 20. Where no question is expected, the queued answer simply goes
    // unused.
    const std::string script =
        std::string(c.answer) + ToTheList() + ScriptKeyPress(20, "RETURN") + "dump 40 after.json\nclose 40\n";
    const ReplayRun run = RunReplay("game", script, dir);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto questions = EventsOfType(run, "question");
    ASSERT_EQ(static_cast<int>(questions.size()), c.questions);
    if (c.questions == 1) {
      EXPECT_EQ(questions[0]["caption"], "ステージセット");
      char text[160];
      // The text counts stages from 1, the dump from 0: with 2 of 4 cleared it offers ステージ3／4,
      // while the stage index checked below is 2.
      std::snprintf(text, sizeof text, "ステージ%d／4から続けますか？\n「いいえ」で最初のステージから遊びます。",
                    c.cleared + 1);
      EXPECT_EQ(questions[0]["text"], text);
    }
    const json after = ReadJsonFile(dir, "after.json");
    EXPECT_EQ(after["scene"], c.scene);
    EXPECT_EQ(after["set"]["stage"], c.stage);
    EXPECT_EQ(after["set"]["runScore"], c.runScore);
    EXPECT_EQ(ReadBytes(dir + "/" + game::kSetProgressFileName), progress) << "nothing cleared, nothing written";
  }
}

// The pad answers the question as it plays: A on the list, A again on はい.
TEST(SetList, ThePadContinuesASet) {
  const std::string dir = MakeWorkDir();
  WriteBytes(dir + "/エディタデータ/four.set", SetFile(4));
  WriteBytes(dir + "/" + game::kSetProgressFileName, ProgressFile(2, "four", 3, 90, 60));
  // No answer is queued here. With dialogs live the question takes the pad's own input, so the
  // "yes" must come from the second A at frame 16; the first, at 12, starts the set.
  const std::string script = "at 0\npad attach\n" + ScriptPadPress(2, "A") + ScriptPadPress(6, "RIGHTSHOULDER") +
                             "dialogs live\n" + ScriptPadPress(12, "A") + ScriptPadPress(16, "A") +
                             "dump 40 after.json\nclose 40\n";
  const ReplayRun run = RunReplay("game", script, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_EQ(EventsOfType(run, "question").size(), 1u);
  EXPECT_EQ(EventsOfType(run, "question")[0]["result"], "yes");
  const json after = ReadJsonFile(dir, "after.json");
  EXPECT_EQ(after["scene"], game::kSceneSetStage);
  EXPECT_EQ(after["set"]["stage"], 3);
  EXPECT_EQ(after["set"]["runScore"], 60);
}

// A continued run clears the last stage: the progress file is version 2 and keeps where and with what score.
TEST(SetList, AContinuedRunRecordsItsProgress) {
  const std::string dir = MakeWorkDir();
  WriteBytes(dir + "/エディタデータ/two.set", SetFile(2));
  // A version 1 file with the first of two stages cleared: the run continues at the second stage
  // with a score of 0, so one clear finishes the set.
  WriteBytes(dir + "/" + game::kSetProgressFileName, ProgressFile(1, "two", 1, 40, 0));
  std::string script = "answer yes\n" + ToTheList() + ScriptKeyPress(20, "RETURN");
  // Z is pressed every 40 frames, from 60 to 860, so the ball is fired again if an attempt is
  // lost. The frames up to 900 leave time for the clear to be counted.
  for (int f = 60; f < 900; f += 40) script += ScriptKeyPress(f, "Z");
  script += "dump 900 end.json\nclose 900\n";
  const ReplayRun run = RunReplay("game", script, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const json end = ReadJsonFile(dir, "end.json");
  // The continued run began at 0, so a score above 0 can only have been earned in this run.
  const int runScore = end["set"]["runScore"];
  ASSERT_GT(runScore, 0) << "the second stage was cleared";
  const std::vector<unsigned char> bytes = ReadBytes(dir + "/" + game::kSetProgressFileName);
  // The old entry had no resume score. The size shows that the whole file was rewritten with the
  // longer version 2 entry, not just given a new version number.
  ASSERT_EQ(bytes.size(), 16 + game::kSetProgressEntryBytes + 4);
  EXPECT_EQ(LoadLe32(bytes.data() + 8), 2);
  game::SetProgress progress{};
  ASSERT_TRUE(game::DecodeSetProgress(bytes.data(), bytes.size(), progress));
  EXPECT_EQ(progress.entries[0].cleared, 2);
  EXPECT_EQ(progress.entries[0].resumeScore, runScore);
  // The best keeps the larger of the 40 already in the file and this run's score; a weaker run
  // must not lower it.
  EXPECT_EQ(progress.entries[0].best, std::max(40, runScore));
}

// Decodes files directly, without a replay. Those refused carry a correct checksum, so what
// refuses them is the version, the size or the scores: a resume score must lie between 0 and the
// best, so 50 of 50 would pass this rule and 51 would not.
TEST(SetProgressFile, VersionsOneAndTwoReadAndNothingUntrustedDoes) {
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    bool read;
    std::int32_t resume;
  };
  std::vector<unsigned char> v1 = ProgressFile(1, "a", 3, 50, 0);
  std::vector<unsigned char> v3 = ProgressFile(2, "a", 3, 50, 20);
  // The checksum is computed again after the version is changed, so that the unknown version is
  // the sole reason to refuse the file.
  StoreLe32(v3.data() + 8, 3);
  StoreLe32(v3.data() + v3.size() - 4, static_cast<std::int32_t>(Crc32(v3.data(), v3.size() - 4)));
  // Built with the longer version 2 entry and then marked version 1: the length no longer agrees
  // with what one version 1 entry needs, though the checksum is right.
  std::vector<unsigned char> v1Sized2 = ProgressFile(2, "a", 3, 50, 20);
  StoreLe32(v1Sized2.data() + 8, 1);
  StoreLe32(v1Sized2.data() + v1Sized2.size() - 4,
            static_cast<std::int32_t>(Crc32(v1Sized2.data(), v1Sized2.size() - 4)));
  const Case cases[] = {
      {"version 1", v1, true, 0},
      {"version 2", ProgressFile(2, "a", 3, 50, 20), true, 20},
      {"a later version", v3, false, 0},
      {"version 1 with version 2's entries", v1Sized2, false, 0},
      {"a resume score above the best", ProgressFile(2, "a", 3, 50, 51), false, 0},
      {"a negative resume score", ProgressFile(2, "a", 3, 50, -1), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game::SetProgress progress{};
    // A count of 7 is a marker that none of the files holds. If a refused file changed the result
    // even partly, or cleared it, the check below would see it.
    progress.count = 7;
    ASSERT_EQ(game::DecodeSetProgress(c.bytes.data(), c.bytes.size(), progress), c.read);
    if (!c.read) {
      EXPECT_EQ(progress.count, 7) << "left as it was";
      continue;
    }
    ASSERT_EQ(progress.count, 1);
    EXPECT_EQ(progress.entries[0].cleared, 3);
    EXPECT_EQ(progress.entries[0].best, 50);
    EXPECT_EQ(progress.entries[0].resumeScore, c.resume);
    // Written back, it is version 2 and reads the same.
    std::vector<unsigned char> out(game::kSetProgressMaxBytes);
    // The comparison is byte for byte with a version 2 file. For the version 1 case the expected
    // resume score is 0, so reading and writing is also how an old file is brought up to date.
    out.resize(game::EncodeSetProgress(progress, out.data(), out.size()));
    EXPECT_EQ(out, ProgressFile(2, "a", 3, 50, c.resume));
  }
}

// ---- What a set's stage is labelled, and names that fit ---------------------------------------------------

class SetLabels : public ShellTest {
 protected:
  // The base fixture is set up first, then the font weight, so the tests below that measure with
  // GetTextWidth do so with the weight the list is drawn in.
  void SetUp() override {
    ShellTest::SetUp();
    SetFontThickness(9);  // the game's weight, in which the list is drawn
  }
};

// Fills the game's global state by hand and asks MakePlayHost for the labels, with no replay. The
// host picks them by the current scene, so the scene has to be set before the call.
TEST_F(SetLabels, ASetsStageNamesTheSetItsPlaceAndItsBest) {
  const std::vector<unsigned char> bytes = SetFile(6, "The Extremely Long Title Of My Stage Set");
  ASSERT_TRUE(DecodeStageSet(bytes.data(), bytes.size(), game::g_sets.set));
  std::snprintf(game::g_sets.fileName, sizeof game::g_sets.fileName, "long");
  // The second argument asks for a new entry when the set has none yet; with false a missing set
  // gives null.
  game::SetProgressEntry* entry = game::FindSetProgress("long", true);
  ASSERT_NE(entry, nullptr);
  entry->cleared = 2;
  entry->best = 900;
  // A value far from the set's best, so that showing the wrong one of the two high scores is
  // noticed.
  game::g_save.highScore = 123456;
  game::g_sets.stage = 1;
  // The run's total is the score carried in plus the current stage's: 300 + 50 = 350, below the
  // best of 900, so 900 is shown. With the stage score raised to 700 below, the total is 1000 and
  // takes its place.
  game::g_sets.runScore = 300;
  game::g_play.score = 50;
  game::g_shell.scene = game::kSceneSetStage;
  play::PlayHost host = game::MakePlayHost(0, 0, 1);
  ASSERT_NE(host.plateLabel, nullptr);
  EXPECT_STREQ(host.plateLabel, "The Extremely Long Title Of My Stage Set");
  ASSERT_NE(host.stageLabel, nullptr);
  EXPECT_STREQ(host.stageLabel, "ステージ　2／6");
  ASSERT_NE(host.highScoreLabel, nullptr);
  EXPECT_STREQ(host.highScoreLabel, "セット最高");
  EXPECT_EQ(host.highScore, 900) << "the set's best, not the built-in stages' high score";
  ASSERT_NE(host.spaceLabel, nullptr);
  EXPECT_STREQ(host.spaceLabel, "セット一覧に戻る");
  game::g_play.score = 700;
  EXPECT_EQ(game::MakePlayHost(0, 0, 1).highScore, 1000) << "this run, once it beats the best";

  // The built-in stages and the editor stage keep their own HUD.
  for (std::int32_t scene : {game::SceneOfStage(1), game::SceneOfStage(6), game::kSceneEditorStage}) {
    SCOPED_TRACE(scene);
    // The scene alone changes here. The set, its progress and its run score stay loaded, which
    // shows that leftovers from a set do not reach the other stages' HUD.
    game::g_shell.scene = scene;
    const play::PlayHost own = game::MakePlayHost(0, 0, 1);
    EXPECT_EQ(own.plateLabel, nullptr);
    EXPECT_EQ(own.stageLabel, nullptr);
    EXPECT_EQ(own.highScoreLabel, nullptr);
    EXPECT_EQ(own.spaceLabel, nullptr);
    EXPECT_EQ(own.highScore, 123456);
  }
}

// Tells whether a cut has split a character. The lead byte says how many continuation bytes must
// follow, and each of them must have the form 10xxxxxx. "…" is E2 80 A6: the lead E2 asks for two,
// so the text passes whole and fails if it ends after 80.
bool IsWholeUtf8(const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0;) {
    // A byte from 0x80 to 0xBF cannot start a character; -1 marks it, as happens when the front of
    // a character is lost.
    const int extra = *p < 0x80 ? 0 : *p >= 0xF0 ? 3 : *p >= 0xE0 ? 2 : *p >= 0xC0 ? 1 : -1;
    if (extra < 0) return false;
    ++p;
    for (int i = 0; i < extra; ++i, ++p) {
      // The terminating 0 fails this test too, so a character cut short at the end returns false
      // before the loop can step past the string.
      if ((*p & 0xC0) != 0x80) return false;
    }
  }
  return true;
}

// Names at their byte limit, in both languages, fit their row: the title cut with "…", the author giving way
// so that the counts always show.
TEST_F(SetLabels, NamesAtTheirLimitFitTheRowInEveryLanguage) {
  const char* const names[] = {
      "The Extremely Long Title Of My Stage Set",
      "Wolfgang Amadeus Mozart-Beethovenstrasse",
      "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
      "ヌベラシューターのながいながいステージ！",  // 20 characters: 40 Shift-JIS bytes
      "short",
  };
  // The names must be ones a set can really hold; otherwise the copies into the entry below could
  // be cut, and the width checks would be about another text.
  for (const char* name : names) ASSERT_TRUE(IsSetText(name)) << name << " is within the set's limits";
  for (int language = 0; language < ui::LanguageCount(); ++language) {
    ASSERT_TRUE(ui::SetLanguage(ui::LanguageCode(language)));
    for (const char* title : names) {
      for (const char* author : names) {
        SCOPED_TRACE(std::string(ui::CurrentLanguage()) + " / " + title + " / " + author);
        SetListEntry entry{};
        std::snprintf(entry.title, sizeof entry.title, "%s", title);
        std::snprintf(entry.author, sizeof entry.author, "%s", author);
        // The largest stage count, cleared in full, with an eight-digit best makes the counts
        // long, leaving the author little room.
        entry.count = kSetMaxStages;
        char titleLine[3 * kSetTextBytes];
        char detail[3 * kSetTextBytes + 128];
        game::FormatSetRow(entry, kSetMaxStages, 99999999, game::kSetRowTextWidth, titleLine, detail);
        EXPECT_LE(GetTextWidth(titleLine), game::kSetRowTextWidth) << titleLine;
        EXPECT_LE(GetTextWidth(detail), game::kSetRowTextWidth) << detail;
        EXPECT_TRUE(IsWholeUtf8(titleLine));
        EXPECT_TRUE(IsWholeUtf8(detail));
        // The full title's own width decides which result is right: at or below the row width it
        // must come back unchanged, above it the ellipsis must appear.
        if (GetTextWidth(title) <= game::kSetRowTextWidth) {
          EXPECT_STREQ(titleLine, title) << "a title that fits is shown whole";
        } else {
          EXPECT_NE(std::strstr(titleLine, "…"), nullptr);
        }
        EXPECT_NE(std::strstr(detail, "99999999"), nullptr) << "the counts show: " << detail;
      }
    }
  }
  // The language is shared state that outlives the loop, so it goes back to Japanese, in which the
  // label test above expects its texts.
  ui::SetLanguage("ja");
}

// True when ui::FitText had to shorten the text.
static bool Shortened(const char* text, int maxWidth, char* out, int outSize) {
  // The result is compared by its content with the text given, so a FitText that returns the text
  // unchanged counts as not shortened, whichever buffer it returns.
  return std::strcmp(ui::FitText(text, maxWidth, GetTextWidth, out, outSize), text) != 0;
}

// Lowers the width limit step by step: the exact width, one less, the ellipsis alone, then too
// narrow even for that. The limit is inclusive, so a text exactly as wide as the space is left
// alone.
TEST_F(SetLabels, FittingKeepsWholeCharactersAndCutsOnlyWhatMust) {
  char out[64];
  const char* text = "ヌベラシューター";
  const int whole = GetTextWidth(text);
  EXPECT_FALSE(Shortened(text, whole, out, sizeof out));
  EXPECT_STREQ(out, text);
  EXPECT_TRUE(Shortened(text, whole - 1, out, sizeof out));
  EXPECT_LE(GetTextWidth(out), whole - 1);
  // As much as fits, then the ellipsis: one character more would not fit.
  const std::string fitted = out;
  // The characters of this text and the ellipsis take 3 bytes each in UTF-8, so this asks for at
  // least one kept character before the ellipsis. It also keeps the substr calls below in range.
  ASSERT_GE(fitted.size(), 3u + 3u);
  const std::string kept = fitted.substr(0, fitted.size() - 3);
  EXPECT_EQ(fitted.substr(fitted.size() - 3), "…");
  EXPECT_EQ(std::string(text).compare(0, kept.size(), kept), 0) << "a beginning of the text";
  // Takes 3 bytes more of the text, which is one character, and adds the ellipsis again. If that
  // still fitted, the cut would have dropped more than it had to.
  const std::string longer = std::string(text).substr(0, kept.size() + 3) + "…";
  EXPECT_GT(GetTextWidth(longer.c_str()), whole - 1);
  EXPECT_TRUE(Shortened(text, GetTextWidth("…"), out, sizeof out));
  EXPECT_STREQ(out, "…");
  // With a width of 1 not even the ellipsis fits, and the result is an empty string rather than
  // something too wide.
  EXPECT_TRUE(Shortened(text, 1, out, sizeof out));
  EXPECT_STREQ(out, "");
  // A buffer too small for the text cuts it at a whole character, with room for the ellipsis.
  char small[8];
  // The bytes are the limit here, not the width: 8 less the terminator leaves 7, the ellipsis
  // takes 3, and the remaining 4 hold one 3-byte character. "ヌ…" uses 6 bytes and the terminator.
  EXPECT_TRUE(Shortened(text, 1000, small, sizeof small));
  EXPECT_STREQ(small, "ヌ…");
}

// ---- Escape on the list -----------------------------------------------------------------------------------

// Escape on the set list goes back to the stage select and, held on, quits nothing; on the select (a specified
// scene) it quits as ever.
TEST(SetList, EscapeGoesBackToTheSelectAndQuitsNothing) {
  const std::string dir = MakeWorkDir();
  WriteBytes(dir + "/エディタデータ/two.set", SetFile(2));
  // Escape is held from frame 20 for 30 frames. The dump at 25 falls within the hold, after the
  // list has been left, and the one at 60 after the release, so a hold that carried over into the
  // select would have ended the game by then.
  const std::string script = ToTheList() + "dump 15 list.json\n" + ScriptKeyPress(20, "ESCAPE", 30) +
                             "dump 25 back.json\ndump 60 still.json\n" + ScriptKeyPress(70, "ESCAPE") +
                             "close 200\n";
  const ReplayRun run = RunReplay("game", script, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadJsonFile(dir, "list.json")["scene"], game::kSceneSetList);
  EXPECT_EQ(ReadJsonFile(dir, "back.json")["scene"], game::kSceneSelect);
  EXPECT_EQ(ReadJsonFile(dir, "still.json")["scene"], game::kSceneSelect);
  EXPECT_EQ(run.events.back()["type"], "exit");
  // The script's own close is at frame 200, so an exit at 70 can be told apart from it and must
  // come from the second Escape.
  EXPECT_EQ(run.events.back()["frame"], 70) << "Escape pressed again on the select ends the game";
}

}  // namespace

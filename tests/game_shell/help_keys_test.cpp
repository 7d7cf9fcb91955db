// The game's help page and its keys: Escape closes it (one step back, quitting nothing even while held), L
// switches the language with the page kept open; on every screen that has help.
#include <gtest/gtest.h>

#include <string>

#include "game/game.h"
#include "tests/game_shell/shell_fixture.h"
#include "tests/support/events.h"
#include "tests/support/replay_harness.h"

namespace {

using nlohmann::json;

TEST(GameHelpKeys, EscapeClosesTheHelpAndLKeepsItOpen) {
  struct Case {
    const char* name;
    const char* toScene;  // script lines that reach the scene before H at frame 30
    std::int32_t scene;
  };
  const Case cases[] = {
      {"title", "", game::kSceneTitle},
      {"stage select", "at 2\nkey RETURN down\nat 3\nkey RETURN up\n", game::kSceneSelect},
      {"set list", "at 2\nkey RETURN down\nat 3\nkey RETURN up\nat 10\nkey S down\nat 11\nkey S up\n",
       game::kSceneSetList},
      {"a stage (paused behind the help)", "at 2\nkey RETURN down\nat 3\nkey RETURN up\nat 10\nkey A down\nat 11\nkey A up\n",
       game::SceneOfStage(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = MakeWorkDir();
    const std::string script = std::string(c.toScene) + ScriptKeyPress(30, "H") + "dump 33 help.json\n" +
                               ScriptKeyPress(40, "L") + "dump 43 switched.json\n" +
                               ScriptKeyPress(50, "ESCAPE", 40) + "dump 52 closed.json\ndump 88 held.json\n" +
                               "close 100\n";
    const ReplayRun run = RunReplay("game", script, dir);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const json help = ReadJsonFile(dir, "help.json");
    ASSERT_EQ(help["help"], 1);
    ASSERT_EQ(help["scene"], c.scene);
    const json switched = ReadJsonFile(dir, "switched.json");
    EXPECT_EQ(switched["help"], 1) << "L keeps the help open";
    EXPECT_EQ(switched["language"], "en");
    const json closed = ReadJsonFile(dir, "closed.json");
    EXPECT_EQ(closed["help"], 0) << "Escape closes the help";
    EXPECT_EQ(closed["scene"], c.scene) << "and only the help";
    EXPECT_EQ(ReadJsonFile(dir, "held.json")["scene"], c.scene) << "still running with Escape held";
    EXPECT_EQ(run.events.back()["frame"], 100) << "ended by the close, not by Escape";
  }
}

// Space on a set's stage goes back to the set list, and its help page says so; the built-in stages' page keeps
// the stage select.
TEST(GameHelpKeys, ASetsStageSaysSpaceGoesBackToTheSetList) {
  const auto spaceLine = [](std::int32_t scene) {
    const ui::HelpPage& page = game::HelpPageOf(scene);
    for (int i = 0; i < page.lineCount; ++i) {
      if (page.lines[i].keys == ui::TextId::kKeySpace) return page.lines[i].what;
    }
    return ui::TextId::kKeySpace;
  };
  EXPECT_EQ(spaceLine(game::kSceneSetStage), ui::TextId::kHelpBackToSets);
  EXPECT_EQ(spaceLine(game::SceneOfStage(1)), ui::TextId::kHelpBackToSelect);
  EXPECT_EQ(spaceLine(game::kSceneEditorStage), ui::TextId::kHelpBackToSelect);
}

}  // namespace

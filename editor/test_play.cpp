// The test play: the stage being edited, played inside the editor with the game's play field, on a copy.
//
// The editor's record, history, file and saved state are never touched: the test plays a copy of the grid
// with the stage's speed and paddle. As on the game's editor stage, firing spends no shot; the HUD shows
// kTestPlayShots throughout, so a test never runs out. Score and high score count as in the game, the high
// score being the best of this run's tests. A moved mouse moves the paddle, else the arrows do.
#include "editor/editor.h"
#include "ui/ui_text.h"

namespace editor {

namespace {

// Space, the end of a clear's fall and a game over all hand the window back to the editor after the frame.
void EndAfterThisFrame(play::PlayHost&) { g_test.ending = true; }

// A set played as a whole goes on to its next stage after the frame; its last stage ends the test.
void EndClearedStage(play::PlayHost&) {
  if (g_set.playing >= 0) {
    g_test.advancing = true;
  } else {
    g_test.ending = true;
  }
}

play::PlayHost MakeTestHost() {
  TestPlay& t = g_test;
  const EditorState& e = g_editor;
  play::PlayHost host;
  host.background = e.pictures.stageBackground;
  host.backgroundEnglish = e.pictures.stageBackgroundEnglish;
  host.paddleIndex = t.paddleIndex;
  host.ballSpeed = t.ballSpeed;
  host.controlMode = e.input.mouseX != t.lastMouseX ? play::kControlMouse : play::kControlKeyboard;
  host.stageNumber = -kTestPlayScene;
  host.stageLabel = ui::Text(ui::TextId::kTestPlayLabel);
  host.spaceLabel = ui::Text(ui::TextId::kHudBackToEditor);
  host.shotsLeft = &t.shots;
  host.shotsSpent = false;
  host.highScore = t.highScore;
  host.fade = &t.fade;
  host.assets.tileSheet = e.pictures.tiles;
  host.assets.paddleSheet = e.pictures.paddles;
  host.assets.endPictures = e.pictures.endPictures;
  host.assets.endPicturesEnglish = e.pictures.endPicturesEnglish;
  host.assets.bounceSound = e.sounds.bounce;
  host.assets.breakSound = e.sounds.breakBlock;
  host.assets.clearSound = e.sounds.clear;
  host.assets.blue = e.blue;
  host.onSpace = EndAfterThisFrame;
  host.onClearEnd = EndClearedStage;
  host.onGameOver = EndAfterThisFrame;
  return host;
}

}  // namespace

void StartTestPlay() { StartTestPlayOf(g_editor.stage); }

void StartTestPlayOf(const EditorStageFile& record) {
  TestPlay& t = g_test;
  play::PlayField& field = t.field;
  CopyStageFileToGrid(record, field.grid);
  play::ResetBallPool(field);
  field.score = 0;
  field.clearCount = 0;
  field.clearSoundPlayed = 0;
  field.spawnerCount = 0;
  // A grid with nothing to break shows the whole clear, as a stage just cleared would.
  field.lastBreakMs = GetTickMs();
  t.paddleIndex = record.paddleIndex;
  t.ballSpeed = record.ballSpeed;
  t.advancing = false;
  t.shots = kTestPlayShots;
  t.fade = 0;
  t.lastMouseX = g_editor.input.mouseX;
  t.ending = false;
  t.active = true;
  // A rectangle being dragged would be released inside the test: it is dropped.
  g_editor.rect.active = false;
}

void RunTestPlayFrame() {
  TestPlay& t = g_test;
  const play::FrameInput& input = g_editor.input;
  if (KeyPressed(input.keys, Key::kF5)) t.ending = true;
  // As the game does each frame: the cursor hidden over the play, the high score raised before the frame.
  SetMouseCursorVisible(0);
  SetFontThickness(kGameFontThickness);
  if (t.field.score >= t.highScore) t.highScore = t.field.score;
  play::PlayHost host = MakeTestHost();
  play::RunPlayFrame(t.field, host, input);
  t.lastMouseX = input.mouseX;
  if (t.advancing && !t.ending && !PlayNextSetStage()) t.ending = true;
  if (t.ending) EndTestPlay();
}

void EndTestPlay() {
  g_set.playing = -1;
  g_test.active = false;
  g_test.ending = false;
  SetDrawBrightness(255, 255, 255);
  SetFontThickness(kEditorFontThickness);
  SetMouseCursorVisible(1);
}

}  // namespace editor

// The title, the stage select (the hub of the game) and the editor-stage name entry, and the stage starts.
#include <algorithm>
#include <cstring>

#include "game/game.h"
#include "game/play/stage_prompt.h"
#include "ui/ui_text.h"

namespace game {

namespace {

inline constexpr std::int32_t kTitleBoundX = 425, kTitleBoundY = 265;
// The language key's line in the title's bottom left corner, below where the bouncing picture reaches.
inline constexpr int kLanguageLineX = 8, kLanguageLineY = 458;
inline constexpr Color kLanguageLineEdge = 0x101010;
inline constexpr std::int32_t kSelectBoundX = 545, kSelectBoundY = 385;
inline constexpr int kSelectBallFirstCell = 2;  // ball sheet cells 2..7 are the select balls of stages 1..6
inline constexpr std::int32_t kNoCursor = 0;
inline constexpr std::int32_t kEditorStageNumber = StageOfScene(kSceneEditorStage);
inline constexpr int kNameEntryX = 110, kNameEntryY = 305;
inline constexpr int kNameEntryMaxBytes = 40;
// The stage list above the entry's box, over the heading of the entry background.
inline constexpr play::StagePromptPanel kNameEntryList = {110, 8, 420, 218};
inline constexpr char kStageExtension[] = ".dat";
inline constexpr int kStageExtensionBytes = 4;

// One step of a bouncing picture along one axis; a picture that reaches a bound turns back at a random
// speed of 1 or 2 pixels.
void MoveAxis(std::int32_t& coordinate, std::int32_t& code, std::int32_t bound) {
  switch (code) {
    case play::kMotionForward:
    case play::kMotionForwardFast:
      coordinate += code == play::kMotionForward ? 1 : 2;
      if (coordinate >= bound) code = play::kMotionBack + GetRandom(1);
      break;
    case play::kMotionBack:
    case play::kMotionBackFast:
      coordinate -= code == play::kMotionBack ? 1 : 2;
      if (coordinate <= 0) code = play::kMotionForward + GetRandom(1);
      break;
    default:
      break;
  }
}

void MovePicture(BouncingPicture& picture, std::int32_t boundX, std::int32_t boundY) {
  MoveAxis(picture.x, picture.h, boundX);
  MoveAxis(picture.y, picture.v, boundY);
}

struct SelectText {
  int x, y;
  ui::TextId text;
};
constexpr SelectText kSelectTexts[] = {
    {100, 50, ui::TextId::kSelectHeading},
    {110, 70, ui::TextId::kSelectBallNote},
    {50, 100, ui::TextId::kSelectStage1},
    {50, 120, ui::TextId::kSelectStage2},
    {50, 140, ui::TextId::kSelectStage3},
    {50, 160, ui::TextId::kSelectStage4},
    {50, 180, ui::TextId::kSelectStage5},
    {50, 200, ui::TextId::kSelectStageLast},
    {50, 220, ui::TextId::kSelectEditorStage},
    {50, 240, ui::TextId::kSelectEditorNote1},
    {50, 260, ui::TextId::kSelectEditorNote2},
    {460, 340, ui::TextId::kSelectSaveKey},
    {460, 400, ui::TextId::kSelectMouseKey},
    {460, 420, ui::TextId::kSelectKeyboardKey},
};

// The stage sets' key, below the select's own lines, in the background's free stretch under its heading.
constexpr SelectText kSetsLine = {40, 420, ui::TextId::kSelectSetsKey};

// The lines of kSelectTexts that name stage 1 (the next five follow it) and the editor stage.
constexpr int kFirstStageLine = 2;
constexpr int kEditorStageLine = 8;
// The pad's mark before the line of its stage.
constexpr int kCursorMarkX = 32;

// Stage keys in the order they are tested: A for stage 1 up to F for the last stage.
constexpr int kStageKeys[kBuiltInStages] = {Key::kA, Key::kB, Key::kC, Key::kD, Key::kE, Key::kF};

bool Pressed(int scanCode) { return KeyPressed(g_shell.input.keys, scanCode); }
bool PadPressed(int button) { return play::PadPressed(g_shell.input, button); }

// Stages the select honours: the save file may hold anything, and there are only six stages.
int UnlockedStages() {
  const std::int32_t unlocked = g_save.stagesUnlocked;
  if (unlocked < 0) return 0;
  return unlocked > kBuiltInStages ? kBuiltInStages : unlocked;
}

// The stages the pad's highlight visits, in its order: the unlocked built-in stages, then the editor stage.
int CursorChoices(std::int32_t (&choices)[kBuiltInStages + 1]) {
  const int unlocked = UnlockedStages();
  int count = 0;
  for (int n = 1; n <= unlocked; ++n) choices[count++] = n;
  choices[count++] = kEditorStageNumber;
  return count;
}

// The pad on the stage select: left and right (the D-pad, or the stick pushed half way) move the highlight
// over the stages that can be started, round from the last to the first; A or START starts the highlighted
// one. The first of these presses only shows the highlight, on the first stage: nothing starts unseen.
// Returns true when the highlighted stage is to start in this frame.
bool UpdateSelectCursor() {
  std::int32_t choices[kBuiltInStages + 1];
  const int count = CursorChoices(choices);
  std::int32_t& cursor = g_shell.selectCursor;
  // A stage locked again by a game over is no longer a choice: the highlight drops to the highest open one
  // (the editor stage when none is open).
  const int unlocked = UnlockedStages();
  if (cursor >= 1 && cursor <= kBuiltInStages && cursor > unlocked) {
    cursor = unlocked >= 1 ? unlocked : kEditorStageNumber;
  }

  const play::PadInput& pad = g_shell.input.pad;
  const int step = (PadPressed(PadButton::kRight) || pad.stickRight == 1 ? 1 : 0) -
                   (PadPressed(PadButton::kLeft) || pad.stickLeft == 1 ? 1 : 0);
  const bool confirm = PadPressed(PadButton::kA) || PadPressed(PadButton::kStart);
  if (cursor == kNoCursor) {
    if (step != 0 || confirm) cursor = choices[0];
    return false;
  }
  if (step != 0) {
    int at = 0;
    while (at < count - 1 && choices[at] != cursor) ++at;
    cursor = choices[(at + step + count) % count];
  }
  return confirm;
}

// The highlighted stage's line drawn again in blue with a white edge, and a mark before it.
void DrawCursorLine() {
  const std::int32_t cursor = g_shell.selectCursor;
  if (cursor == kNoCursor) return;
  const SelectText& line =
      kSelectTexts[cursor == kEditorStageNumber ? kEditorStageLine : kFirstStageLine + cursor - 1];
  DrawText(kCursorMarkX, line.y, "→", g_assets.blue, g_assets.white);
  DrawText(line.x, line.y, ui::Text(line.text), g_assets.blue, g_assets.white);
}

void FailEditorStageLoad() {
  ShowMessageBox(ui::Text(ui::TextId::kCaptionError), ui::Text(ui::TextId::kStageOpenFailed),
                 MessageIcon::kError);
  ChangeScene(kSceneSelect, SelectMusic::kRestart);
}

}  // namespace

void ResetStageCounters() {
  g_play.score = 0;
  g_play.clearCount = 0;
  g_play.clearSoundPlayed = 0;
}

void StartSelectMusicOnce() {
  if (g_shell.musicFlag == 0) {
    PlayMusic(g_assets.selectMusic, kPlayLoop);
    g_shell.musicFlag = 1;
  }
}

void ChangeScene(std::int32_t scene, SelectMusic music) {
  g_shell.scene = scene;
  g_shell.fade = 0;
  if (music == SelectMusic::kRestart) g_shell.musicFlag = 0;
}

void RunTitleScene() {
  play::FadeInStep(g_shell.fade);
  DrawImage(0, 0, play::PictureInUse(g_assets.titleBackground, g_assets.english.titleBackground), 0);
  DrawImage(g_shell.title.x, g_shell.title.y,
            play::PictureInUse(g_assets.titlePicture, g_assets.english.titlePicture), 1);
  MovePicture(g_shell.title, kTitleBoundX, kTitleBoundY);
  // In both languages, so that a player who reads neither help still finds it.
  const char* language = ui::Text(ui::TextId::kLanguageSwitch);
  DrawText(kLanguageLineX, kLanguageLineY, language, g_assets.white, kLanguageLineEdge);
  // Where help is, on the same line at its right end, clear of the background's start line between them.
  const char* help = ui::Text(ui::TextId::kHelpKeyHint);
  DrawText(kScreenWidth - kLanguageLineX - GetTextWidth(help), kLanguageLineY, help, g_assets.white,
           kLanguageLineEdge);
  if (Pressed(Key::kReturn) || PadPressed(PadButton::kA) || PadPressed(PadButton::kStart)) {
    ChangeScene(kSceneSelect, SelectMusic::kKeep);
    StopSound(g_assets.startupSound);
    PlaySound(g_assets.titleConfirmSound, kPlayWait, kPlayFromStart);
  }
}

void RunStageSelectScene() {
  play::FadeInStep(g_shell.fade);
  StartSelectMusicOnce();
  DrawImage(0, 0, play::PictureInUse(g_assets.selectBackground, g_assets.english.selectBackground), 0);
  for (const SelectText& line : kSelectTexts) DrawText(line.x, line.y, ui::Text(line.text), g_assets.red, 0);
  DrawText(kSetsLine.x, kSetsLine.y, ui::Text(kSetsLine.text), g_assets.red, 0);
  if (g_save.controlMode == play::kControlMouse) DrawText(460, 460, ui::Text(ui::TextId::kMouseModeNow), g_assets.red, 0);
  if (g_save.controlMode == play::kControlKeyboard) DrawText(460, 460, ui::Text(ui::TextId::kKeyboardModeNow), g_assets.red, 0);

  if (Pressed(Key::kF1)) g_save.controlMode = play::kControlMouse;
  if (Pressed(Key::kF2)) g_save.controlMode = play::kControlKeyboard;
  if (Pressed(Key::kF3) || PadPressed(PadButton::kY)) g_shell.saveRequest = 1;
  const bool padStart = UpdateSelectCursor();
  DrawCursorLine();

  const int unlocked = UnlockedStages();
  int ringX = 0;
  int ringY = 0;
  for (int i = 0; i < unlocked; ++i) {
    BouncingPicture& ball = g_shell.selectBalls[i];
    DrawImage(ball.x, ball.y, g_assets.ballSheet[i + kSelectBallFirstCell], 1);
    if (i + 1 == g_shell.selectCursor) {
      ringX = ball.x;
      ringY = ball.y;
    }
    MovePicture(ball, kSelectBoundX, kSelectBoundY);
  }
  // Over every ball, where the highlighted one was drawn.
  if (g_shell.selectCursor >= 1 && g_shell.selectCursor <= unlocked)
    DrawImage(ringX, ringY, g_assets.selectRing, 1);

  for (int n = 1; n <= kBuiltInStages; ++n) {
    if (Pressed(kStageKeys[n - 1]) && unlocked >= n) StartStage(n);
  }
  if (Pressed(Key::kG)) StartEditorStage();
  // The sets open last: a stage started by a key in this same frame has already changed the scene.
  if ((Pressed(Key::kS) || PadPressed(PadButton::kRightShoulder)) && g_shell.scene == kSceneSelect) OpenSetList();
  // The pad starts its stage exactly as the stage's letter would.
  if (padStart && g_shell.selectCursor == kEditorStageNumber) {
    StartEditorStage();
  } else if (padStart && g_shell.selectCursor >= 1 && g_shell.selectCursor <= unlocked) {
    StartStage(g_shell.selectCursor);
  }
}

void StartStage(int n) {
  if (n < 1 || n > kBuiltInStages) return;
  // The music flag stays set: whatever brings the player back to the select clears it.
  ChangeScene(SceneOfStage(n), SelectMusic::kKeep);
  PlaySound(g_assets.stageStartSound, kPlayWait, kPlayFromStart);
  StopMusic(g_assets.selectMusic);
  ResetStageCounters();
  ChooseStageMap(n);
  play::ResetBallPool(g_play);
}

void StartEditorStage() {
  ChangeScene(kSceneNameEntry, SelectMusic::kKeep);
  PlaySound(g_assets.stageStartSound, kPlayWait, kPlayFromStart);
  StopMusic(g_assets.selectMusic);
  play::ResetBallPool(g_play);
  ResetStageCounters();
}

void LoadEditorStage() {
  // The entry background stays on screen while the player types.
  DrawImage(0, 0, play::PictureInUse(g_assets.entryBackground, g_assets.english.entryBackground), 0);
  FlipScreen();

  // A cancelled entry goes back to the stage select quietly: no file is opened and no box is shown, and the
  // name buffer keeps the previous name. A name that can no longer take its extension counts as a file that
  // cannot be opened.
  const int confirmed = play::AskStageName(kNameEntryX, kNameEntryY, kNameEntryMaxBytes, g_shell.nameBuffer,
                                           kInputTextBufferSize, 1, g_assets.tileSheet, kNameEntryList);
  g_shell.nameBuffer[kInputTextBufferSize - 1] = '\0';
  if (confirmed == 0) {
    ChangeScene(kSceneSelect, SelectMusic::kRestart);
    return;
  }
  const std::size_t nameBytes = std::strlen(g_shell.nameBuffer);
  if (nameBytes + kStageExtensionBytes >= static_cast<std::size_t>(kInputTextBufferSize)) {
    FailEditorStageLoad();
    return;
  }
  // A name naming another folder is refused like a missing file: the game reads only its stage folder.
  const bool pathMade = !StageNameHasSeparator(g_shell.nameBuffer) &&
                        MakeStagePath(g_shell.nameBuffer, g_shell.stagePath, sizeof g_shell.stagePath);
  std::memcpy(g_shell.nameBuffer + nameBytes, kStageExtension, kStageExtensionBytes + 1);
  if (!pathMade || !ReadStageFile(g_shell.stagePath, g_shell.stageFile)) {
    FailEditorStageLoad();
    return;
  }
  // The file's speed and paddle are limited once, here where the record is read: the play field has four
  // speeds and seven paddles, and a file naming others plays as the nearest one, so the record (and the
  // dump) holds the values as played. The play field limits whatever a host hands it where it reads it.
  EditorStageFile& file = g_shell.stageFile;
  file.ballSpeed = std::clamp<std::int32_t>(file.ballSpeed, kStageSpeedMin, kStageSpeedMax);
  file.paddleIndex = std::clamp<std::int32_t>(file.paddleIndex, kStagePaddleMin, kStagePaddleMax);

  ShowMessageBox(ui::Text(ui::TextId::kCaptionOpen), ui::Text(ui::TextId::kStageOpened), MessageIcon::kInformation);
  ChangeScene(kSceneEditorStage, SelectMusic::kKeep);
  CopyStageFileToGrid(g_shell.stageFile, g_play.grid);
}

}  // namespace game

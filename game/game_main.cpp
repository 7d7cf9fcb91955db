// The game program's start-up, its frame loop and the switch that runs the current scene each frame.
#include "common/stage_folder.h"
#include "common/working_folder.h"
#include "game/game.h"
#include "ui/asset_report.h"
#include "ui/still.h"
#include "ui/ui_text.h"

namespace game {

namespace {

inline constexpr int kWindowIconResource = 101;
inline constexpr int kSoundBuffers = 3;  // up to three plays of one sound at once

constexpr const char* kStageBackgroundFiles[] = {
    NUBERA_ASSET_FOLDER "\\senntou01.png", NUBERA_ASSET_FOLDER "\\senntou02.png", NUBERA_ASSET_FOLDER "\\senntou03.png",
    NUBERA_ASSET_FOLDER "\\senntou04.png", NUBERA_ASSET_FOLDER "\\senntou05.png", NUBERA_ASSET_FOLDER "\\senntou06.png",
    NUBERA_ASSET_FOLDER "\\senntou07.png",
};
static_assert(sizeof kStageBackgroundFiles / sizeof kStageBackgroundFiles[0] == kStageBackgrounds);

}  // namespace

void LoadAssets() {
  g_assets.titleBackground = LoadImage(NUBERA_ASSET_FOLDER "\\haikei01.png", 0);
  g_assets.selectBackground = LoadImage(NUBERA_ASSET_FOLDER "\\haikei02.png", 0);
  g_assets.entryBackground = LoadImage(NUBERA_ASSET_FOLDER "\\haikei03.png", 0);
  for (int i = 0; i < kStageBackgrounds; ++i) g_assets.stageBackground[i] = LoadImage(kStageBackgroundFiles[i], 0);
  g_assets.titlePicture = LoadImage(NUBERA_ASSET_FOLDER "\\aitemu01.png", 0);

  LoadImageSheet(NUBERA_ASSET_FOLDER "\\aitemu02.png", 64, 8, 8, 100, 100, g_assets.ballSheet, 0);
  g_assets.selectRing = LoadImage(NUBERA_ASSET_FOLDER "\\waku01.png", 0);
  LoadImageSheet(NUBERA_ASSET_FOLDER "\\burokku01.png", kTileSheetCells, 10, 10, kCellPixels, kCellPixels,
                 g_assets.tileSheet, 0);
  LoadImageSheet(NUBERA_ASSET_FOLDER "\\zibunn.png", play::kPaddleSheetCells, 1, play::kPaddleSheetCells, 100, 25,
                 g_assets.paddleSheet, 0);
  LoadImageSheet(NUBERA_ASSET_FOLDER "\\kuria.png", 2, 1, 2, 640, 200, g_assets.endPictures, 0);

  Assets::English& en = g_assets.english;
  en.titleBackground = play::LoadEnglishImage(NUBERA_ASSET_FOLDER "\\haikei01.png", g_assets.titleBackground);
  en.selectBackground = play::LoadEnglishImage(NUBERA_ASSET_FOLDER "\\haikei02.png", g_assets.selectBackground);
  en.entryBackground = play::LoadEnglishImage(NUBERA_ASSET_FOLDER "\\haikei03.png", g_assets.entryBackground);
  for (int i = 0; i < kStageBackgrounds; ++i)
    en.stageBackground[i] = play::LoadEnglishImage(kStageBackgroundFiles[i], g_assets.stageBackground[i]);
  en.titlePicture = play::LoadEnglishImage(NUBERA_ASSET_FOLDER "\\aitemu01.png", g_assets.titlePicture);
  play::LoadEnglishImageSheet(NUBERA_ASSET_FOLDER "\\kuria.png", g_assets.endPictures[0], 2, 1, 2, 640, 200,
                              en.endPictures);

  g_assets.startupSound = LoadSound(NUBERA_ASSET_FOLDER "\\kidou.wav", kSoundBuffers, -1);
  g_assets.bounceSound = LoadSound(NUBERA_ASSET_FOLDER "\\koukaonn01.wav", kSoundBuffers, -1);
  g_assets.stageStartSound = LoadSound(NUBERA_ASSET_FOLDER "\\koukaonn02.wav", kSoundBuffers, -1);
  g_assets.breakSound = LoadSound(NUBERA_ASSET_FOLDER "\\koukaonn04.wav", kSoundBuffers, -1);
  g_assets.clearSound = LoadSound(NUBERA_ASSET_FOLDER "\\koukaonn05.wav", kSoundBuffers, -1);
  g_assets.titleConfirmSound = LoadSound(NUBERA_ASSET_FOLDER "\\koukaonn06.wav", kSoundBuffers, -1);

  g_assets.selectMusic = LoadMusic(NUBERA_ASSET_FOLDER "\\onngaku01.mid");
}

namespace {

// The six select balls start at random places with random motion codes; the draw order is part of the
// game's random sequence.
void PlaceSelectBalls() {
  for (BouncingPicture& ball : g_shell.selectBalls) {
    ball.x = GetRandom(545);
    ball.y = GetRandom(385);
    ball.h = GetRandom(3);
    ball.v = GetRandom(3);
  }
}

// Escape (or the pad's BACK and START together) ends the game whenever it is down, also when still held as a
// dialog closes, as long as no progress would be lost; with progress worth keeping each press asks first, and a key
// still held after キャンセル asks nothing more.
bool QuitKeysEndGame() {
  const play::FrameInput& in = g_shell.input;
  if (!KeyHeld(in.keys, Key::kEscape) && !play::PadQuitHeld(in)) return false;
  if (!HasProgressWorthKeeping()) return true;
  return (KeyPressed(in.keys, Key::kEscape) || play::PadQuitPressed(in)) && ConfirmQuit();
}

void RunScene() {
  switch (g_shell.scene) {
    case kSceneTitle:
      RunTitleScene();
      break;
    case kSceneSelect:
      RunStageSelectScene();
      break;
    case kSceneStaffRoll:
      RunStaffRoll();
      break;
    case kSceneNameEntry:
      LoadEditorStage();
      break;
    case kSceneSetList:
      RunSetListScene();
      break;
    case kSceneSetNext:
      RunSetNextScene();
      break;
    case kSceneSetRoll:
      RunSetRoll();
      break;
    default:
      if (IsBuiltInStageScene(g_shell.scene) || g_shell.scene == kSceneEditorStage ||
          g_shell.scene == kSceneSetStage)
        RunCurrentPlayScene();
      break;
  }
}

}  // namespace

int GameMain() {
  ResetGameState();

  ui::StartUi();
  ChangeWindowMode(1);
  SetLogOutput(0);
  if (PlatformInit() != 0) return -1;
  if (SetDrawTarget(kDrawTargetBackBuffer) != 0) return -1;
  SetArchiveExtension("pack");
  SetFontThickness(9);
  SetWindowTitle(ui::Text(ui::TextId::kGameTitle));
  SetWindowIcon(kWindowIconResource);

  g_assets.white = MakeColor(255, 255, 255);
  g_assets.red = MakeColor(255, 0, 0);
  g_assets.blue = MakeColor(0, 0, 255);

  ReadSaveFile();
  ReadSetProgress();
  FillStaffRoll();
  LoadAssets();
  PrepareStageListing();  // the name entry lists the stage folder inside the loop

  PlayMusicFile("zettai.mid", kPlayWait);
  PlaySound(g_assets.startupSound, kPlayBackground, kPlayFromStart);
  PlaceSelectBalls();
  ui::ShowAssetReport();

  for (;;) {
    if (ProcessMessage() != 0) {
      // A closed window is asked about like Escape, and キャンセル keeps the game open; an end signal is not
      // asked about.
      if (!HasProgressWorthKeeping() || !KeepWindowOpen()) break;
      if (ConfirmQuit()) break;
      continue;
    }
    if (ClearScreen() != 0) break;
    play::ReadFrameInput(g_shell.input);
    // Escape on a screen the game adds takes one step back: the help closes, the set list returns to the
    // stage select. The specified scenes keep Escape quitting.
    play::StepHelpEscape(g_shell.still, g_shell.input);
    StepSetListEscape();
    if (QuitKeysEndGame()) break;
    SetMouseCursorVisible(0);
    if (g_play.score >= g_save.highScore) g_save.highScore = g_play.score;
    const play::FrameView view = play::StepStandStill(g_shell.still, g_shell.input, PauseScopeOf(g_shell.scene));
    if ((view == play::FrameView::kScene || view == play::FrameView::kPaused || view == play::FrameView::kHelp) &&
        play::StepLanguageKey(g_shell.input, ui::TextId::kGameTitle)) {
      FillStaffRollText();
      if (g_shell.scene == kSceneSetRoll) FillSetRollText();
    }
    if (view == play::FrameView::kScene) {
      OpenDroppedFiles();
      RunScene();
    } else {
      play::DrawStillView(view, HelpPageOf(g_shell.scene), g_assets.tileSheet);
    }
    play::DrawSoundIndicator(g_shell.still);
    FlipScreen();
    if (g_shell.saveRequest != 0) WriteSaveFile();
  }

  PlatformEnd();
  return 0;
}

}  // namespace game

// The game's program-wide state and the operations of its scenes. One instance of each struct lives for the
// whole run (game_state.cpp); tests set them to a known state and call the operations directly.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/key_counters.h"
#include "common/stage_file.h"
#include "common/tiles.h"
#include "platform/platform.h"

namespace game {

// ---- Scenes -----------------------------------------------------------------------------------------
// SceneId: 0 title, 2 stage select, -1..-6 built-in stages 1..6, -7 staff roll, -8 name entry, -9 editor stage.
inline constexpr std::int32_t kSceneTitle = 0;
inline constexpr std::int32_t kSceneSelect = 2;
inline constexpr std::int32_t kSceneLastStage = -6;
inline constexpr std::int32_t kSceneStaffRoll = -7;
inline constexpr std::int32_t kSceneNameEntry = -8;
inline constexpr std::int32_t kSceneEditorStage = -9;
inline constexpr int kBuiltInStages = 6;

// ---- Ball pool --------------------------------------------------------------------------------------
inline constexpr int kBallSlots = 200;
inline constexpr std::int32_t kNoFreeBall = -1;

struct Ball {
  std::int32_t active;  // 1 in play, 0 free (a free slot always has y >= 479)
  std::int32_t x, y;    // top-left of the ball picture
  std::int32_t h, v;    // motion codes: 0 +s, 1 +(s+1), 2 -s, 3 -(s+1), anything else: still on that axis
};

struct BallPool {
  Ball slot[kBallSlots];
};

// ---- Save record ------------------------------------------------------------------------------------
inline constexpr int kSaveFileBytes = 16;
inline constexpr const char* kSaveFileName = "セーブデータ.pack";

struct SaveData {
  std::int32_t shotsLeft;
  std::int32_t stagesUnlocked;
  std::int32_t highScore;
  std::int32_t controlMode;  // 0 mouse, 1 keyboard
};

// ---- A picture that bounces by motion codes (title picture, select balls) ---------------------------
struct BouncingPicture {
  std::int32_t x, y;
  std::int32_t h, v;
};

// ---- Assets, loaded before the loop -----------------------------------------------------------------
struct Assets {
  int titleBackground, selectBackground, entryBackground;
  int stageBackground[7];  // stages 1..6, then the editor stage
  int titlePicture;
  int ballSheet[64];
  int tileSheet[kTileSheetCells];
  int paddleSheet[8];  // 0..6 paddles by index, 7 the ball
  int endPictures[2];  // 0 clear, 1 game over
  int startupSound, bounceSound, stageStartSound, breakSound, clearSound, titleConfirmSound;
  int selectMusic;
  Color white, red, blue;
};

// ---- Play field: everything a stage changes while it is played ---------------------------------------
struct PlayField {
  StageGrid grid;               // the play grid, row by row
  BallPool balls;
  std::int32_t paddleX;         // 100 at start, never reset
  std::int32_t score;           // current score
  std::int32_t lastBreakMs;     // GetTickMs of the last break, target hit or bomb
  std::int32_t spawnerCount;    // 0..5, shared by every spawner for the whole run
  std::int32_t clearCount;      // cells counted as cleared in the current tile pass
  std::int32_t clearSoundPlayed;
};

// ---- Shell: scenes, input, title, select, name entry, staff roll -------------------------------------
inline constexpr int kRollLines = 100;
inline constexpr int kRollLineBytes = 3 * 80;  // 80 Shift-JIS bytes of text, held as UTF-8
inline constexpr int kNameBufferBytes = kInputTextBufferSize + 4;  // typed name + ".dat"
inline constexpr int kStagePathBytes = 64 + kNameBufferBytes;

struct Shell {
  std::int32_t scene;          // SceneId
  std::int32_t fade;           // fade-in brightness
  std::int32_t musicFlag;      // 0: the stage select starts its music
  std::int32_t saveRequest;
  KeyHoldCounters keys;
  BouncingPicture title;
  BouncingPicture selectBalls[kBuiltInStages];
  char nameBuffer[kNameBufferBytes];
  char stagePath[kStagePathBytes];
  EditorStageFile stageFile;   // the editor stage last read (StageParams of scene -9)
  char rollText[kRollLines][kRollLineBytes];
  std::int32_t rollY[kRollLines];
};

extern Assets g_assets;
extern PlayField g_play;
extern Shell g_shell;
extern SaveData g_save;

// Puts every struct back to its state at program start (tests call it between cases).
void ResetGameState();

// ---- Program ----------------------------------------------------------------------------------------
// The whole game: start-up, frame loop, end. Returns the exit code.
int GameMain();

// ---- Play field (play.cpp, balls.cpp, tile_pass.cpp, stage_end.cpp) -----------------------------------
void ResetBallPool();
std::int32_t FindFreeBall();  // lowest free slot, or kNoFreeBall
void MoveBall(int slot, std::int32_t speed);
void UpdatePaddleAndBalls(std::int32_t paddleIndex, std::int32_t speed);
void RunTilePass();
void RunClearStep();
void CheckOutOfShots(std::int32_t frameTime);
void FadeInStep();
void RunPlayFrame(int background, std::int32_t paddleIndex, std::int32_t speed);
// One frame of whichever play scene is current, with its StageParams.
void RunCurrentPlayScene();

// ---- Shell (shell.cpp, save.cpp, staff_roll.cpp) ------------------------------------------------------
void RunTitleScene();
void RunStageSelectScene();
void StartStage(int n);
void StartEditorStage();
void LoadEditorStage();
void RunStaffRoll();
void FillStaffRoll();
void ReadSaveFile();
void InitSaveFile();
void WriteSaveFile();

// ---- Built-in maps (stage_maps.cpp) -------------------------------------------------------------------
inline constexpr int kStageMapCount = 28;
extern const TileCode kStageMaps[kStageMapCount][kGridCells];
// First catalogue index and number of variants of stage n (1..6).
int FirstMapOfStage(int n);
int MapCountOfStage(int n);
// Draws stage n's variant by its chain of GetRandom calls and copies the map into the play grid.
void ChooseStageMap(int n);

// ---- Replay dump (dump.cpp): the state keys of the replay format, as one JSON object --------------------
void WriteGameDump(std::FILE* out, int frame);

}  // namespace game

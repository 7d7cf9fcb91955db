// The game's program-wide state and the operations of its scenes. One instance of each struct lives for the
// whole run (game_state.cpp); tests set them to a known state and call the operations directly.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/key_counters.h"
#include "common/stage_file.h"
#include "common/tiles.h"
#include "game/maps/stage_maps.h"
#include "game/play/frame_input.h"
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

// A play scene is its stage number negated; the HUD shows the number, so the editor stage reads as 9.
constexpr std::int32_t SceneOfStage(int stage) { return -stage; }
constexpr int StageOfScene(std::int32_t scene) { return -scene; }
constexpr bool IsBuiltInStageScene(std::int32_t scene) {
  return scene <= SceneOfStage(1) && scene >= SceneOfStage(kBuiltInStages);
}

// How a scene change treats the stage-select music flag.
enum class SelectMusic { kKeep, kRestart };

// ---- Motion codes -----------------------------------------------------------------------------------
// One code per axis of a ball or a bouncing picture; forward is growing x or y. The values are those the
// dumps show; any other value (the clear's -1) holds that axis still.
enum Motion : std::int32_t {
  kMotionStill = -1,
  kMotionForward = 0,      // + step
  kMotionForwardFast = 1,  // + (step + 1)
  kMotionBack = 2,         // - step
  kMotionBackFast = 3,     // - (step + 1)
};

// ---- Ball pool --------------------------------------------------------------------------------------
inline constexpr int kBallSlots = 200;
inline constexpr std::int32_t kNoFreeBall = -1;

struct Ball {
  std::int32_t active;  // 1 in play, 0 free (a free slot always has y >= 479)
  std::int32_t x, y;    // top-left of the ball picture
  std::int32_t h, v;    // Motion codes, kept as plain numbers: a dump or a test may hold any value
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
// Handles of a picture sheet. Each starts invalid, so a sheet not (yet) loaded draws nothing; it indexes
// like the array it holds and passes as one to LoadImageSheet.
template <int N>
struct HandleTable {
  int handle[N];
  constexpr HandleTable() : handle() {
    for (int& h : handle) h = kInvalidHandle;
  }
  int& operator[](int i) { return handle[i]; }
  const int& operator[](int i) const { return handle[i]; }
  operator int*() { return handle; }
  operator const int*() const { return handle; }
};

inline constexpr int kStageBackgrounds = kBuiltInStages + 1;  // stages 1..6, then the editor stage
inline constexpr int kEditorStageBackground = kBuiltInStages;
inline constexpr int kPaddleSheetCells = 8;  // 0..6 paddles by index, 7 the ball
inline constexpr int kBallPictureCell = 7;

struct Assets {
  int titleBackground = kInvalidHandle;
  int selectBackground = kInvalidHandle;
  int entryBackground = kInvalidHandle;
  HandleTable<kStageBackgrounds> stageBackground;
  int titlePicture = kInvalidHandle;
  HandleTable<64> ballSheet;
  HandleTable<kTileSheetCells> tileSheet;
  HandleTable<kPaddleSheetCells> paddleSheet;
  HandleTable<2> endPictures;  // 0 clear, 1 game over
  int startupSound = kInvalidHandle;
  int bounceSound = kInvalidHandle;
  int stageStartSound = kInvalidHandle;
  int breakSound = kInvalidHandle;
  int clearSound = kInvalidHandle;
  int titleConfirmSound = kInvalidHandle;
  int selectMusic = kInvalidHandle;
  Color white = 0, red = 0, blue = 0;
};

// ---- Play field: everything a stage changes while it is played ---------------------------------------
struct PlayField {
  StageGrid grid;               // the play grid, row by row
  BallPool balls;
  std::int32_t paddleX = 100;   // never reset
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
  play::FrameInput input;      // read once at the start of each frame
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

// ---- Play field (play_frame.cpp, balls.cpp, paddle.cpp, tile_pass.cpp, stage_end.cpp) ----------------
void ResetBallPool();
std::int32_t FindFreeBall();  // lowest free slot, or kNoFreeBall
void MoveBall(int slot, std::int32_t speed);
void UpdatePaddleAndBalls(std::int32_t paddleIndex, std::int32_t speed);
void RunTilePass();
void RunClearStep();
void CheckOutOfShots(std::int32_t frameTime);
void FadeInStep();
void RunPlayFrame(int background, std::int32_t paddleIndex, std::int32_t speed);
// The bounce sound from its start, in the background: walls, the paddle's catch, solid blocks.
void PlayBounce();
// One frame of whichever play scene is current, with its StageParams.
void RunCurrentPlayScene();

// ---- Shell (shell.cpp, save.cpp, staff_roll.cpp) ------------------------------------------------------
// Every scene change goes through here: `scene` runs from the next frame on (the rest of this frame runs
// as it would have), fading in from black; kRestart clears the stage-select music flag so that the select
// starts its music again.
void ChangeScene(std::int32_t scene, SelectMusic music);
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

// ---- Built-in maps (the catalogue in game/maps/, the choice in map_choice.cpp) --------------------------
// Draws stage n's variant by its chain of GetRandom calls and copies the map into the play grid.
void ChooseStageMap(int n);

// ---- Replay dump (dump.cpp): the state keys of the replay format, as one JSON object --------------------
void WriteGameDump(std::FILE* out, int frame);

}  // namespace game

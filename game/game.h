// The game's program-wide state and the operations of its scenes. One instance of each struct lives for the
// whole run (game_state.cpp); tests set them to a known state and call the operations directly.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/key_counters.h"
#include "common/stage_file.h"
#include "common/tiles.h"
#include "common/working_folder.h"
#include "game/maps/stage_maps.h"
#include "game/play/play.h"
#include "game/play/stand_still.h"
#include "game/play/worded_picture.h"
#include "game/sets.h"
#include "platform/platform.h"
#include "ui/dialog.h"

namespace game {

// ---- Scenes -----------------------------------------------------------------------------------------
// SceneId: 0 title, 2 stage select, -1..-6 built-in stages 1..6, -7 staff roll, -8 name entry, -9 editor stage;
// the stage sets' scenes -10 set list, -11 a set's stage, -12 the set's roll, -13 the step to a set's next stage.
inline constexpr std::int32_t kSceneTitle = 0;
inline constexpr std::int32_t kSceneSelect = 2;
inline constexpr std::int32_t kSceneLastStage = -6;
inline constexpr std::int32_t kSceneStaffRoll = -7;
inline constexpr std::int32_t kSceneNameEntry = -8;
inline constexpr std::int32_t kSceneEditorStage = -9;
inline constexpr std::int32_t kSceneSetList = -10;
inline constexpr std::int32_t kSceneSetStage = -11;
inline constexpr std::int32_t kSceneSetRoll = -12;
inline constexpr std::int32_t kSceneSetNext = -13;

// A play scene is its stage number negated; the HUD shows the number, so the editor stage reads as 9.
constexpr std::int32_t SceneOfStage(int stage) { return -stage; }
constexpr int StageOfScene(std::int32_t scene) { return -scene; }
constexpr bool IsBuiltInStageScene(std::int32_t scene) {
  return scene <= SceneOfStage(1) && scene >= SceneOfStage(kBuiltInStages);
}

// How a scene change treats the stage-select music flag.
enum class SelectMusic { kKeep, kRestart };

// ---- Play field (game/play/, shared with the editor) ----------------------------------------------
// Its names as the game, its tools and its tests use them.
using play::Ball;
using play::kBallSlots;
using play::kNoFreeBall;
using play::PlayField;

// ---- Save record ------------------------------------------------------------------------------------
inline constexpr int kSaveFileBytes = 16;
using ::kSaveFileName;

struct SaveData {
  std::int32_t shotsLeft;
  std::int32_t stagesUnlocked;
  std::int32_t highScore;
  std::int32_t controlMode;  // play::kControlMouse or play::kControlKeyboard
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

struct Assets {
  int titleBackground = kInvalidHandle;
  int selectBackground = kInvalidHandle;
  int entryBackground = kInvalidHandle;
  HandleTable<kStageBackgrounds> stageBackground;
  int titlePicture = kInvalidHandle;
  HandleTable<64> ballSheet;
  int selectRing = kInvalidHandle;  // around the select ball the pad highlights
  HandleTable<kTileSheetCells> tileSheet;
  HandleTable<play::kPaddleSheetCells> paddleSheet;  // paddles 0..6 by index, then the ball
  HandleTable<play::kEndPictureCells> endPictures;    // 0 clear, 1 game over
  // The English pictures of those with words (invalid where en/ has none), drawn while English is in use.
  struct English {
    int titleBackground = kInvalidHandle;
    int selectBackground = kInvalidHandle;
    int entryBackground = kInvalidHandle;
    HandleTable<kStageBackgrounds> stageBackground;
    int titlePicture = kInvalidHandle;
    HandleTable<play::kEndPictureCells> endPictures;
  } english;
  int startupSound = kInvalidHandle;
  int bounceSound = kInvalidHandle;
  int stageStartSound = kInvalidHandle;
  int breakSound = kInvalidHandle;
  int clearSound = kInvalidHandle;
  int titleConfirmSound = kInvalidHandle;
  int selectMusic = kInvalidHandle;
  Color white = 0, red = 0, blue = 0;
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
  SaveData stored;             // the save record as last read from or written to the file
  play::FrameInput input;      // read once at the start of each frame
  play::StandStill still;      // the pause, the help screen and the sound indicator
  BouncingPicture title;
  BouncingPicture selectBalls[kBuiltInStages];
  std::int32_t selectCursor;   // the stage the pad highlights on the select: 1..6, 9 the editor stage, 0 none yet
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
// Called by GameMain before the loop (and by tests): every asset into g_assets from イメージパック in the
// working folder or its archive, in a fixed order, the English pictures after the rest; a missing file leaves an
// invalid handle that draws or plays nothing.
void LoadAssets();

// ---- Play scenes (play_scene.cpp) --------------------------------------------------------------------
// The host the game lends the play field in the current scene: the given stage, the HUD's stage number,
// the save record's shots, high score and control mode, the shell's fade, the loaded assets, and the hooks
// that change the scene on Space, at the end of a clear and after a game over.
// backgroundEnglish: the same background in English, drawn while English is in use.
play::PlayHost MakePlayHost(int background, std::int32_t paddleIndex, std::int32_t speed,
                            int backgroundEnglish = kInvalidHandle);
// One frame of play on g_play with that host and the frame's input record.
void RunPlayFrame(int background, std::int32_t paddleIndex, std::int32_t speed,
                  int backgroundEnglish = kInvalidHandle);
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
// The staff roll's lines again in the language in use, where they stand (the language switched).
void FillStaffRollText();
// Score, clear count and clear sound of a stage about to start (every stage start).
void ResetStageCounters();
// The select music from its beginning when the music flag is clear (the stage select and the set list).
void StartSelectMusicOnce();
// One frame of a roll (the staff roll, a set's roll): the first line rises a pixel, each next one follows
// once the one before reaches followY; lines are drawn white. True when line `lastLine` has left the screen.
bool AdvanceRoll(char (*text)[kRollLineBytes], std::int32_t* y, int lines, int lastLine, std::int32_t followY);
// Where a roll's lines wait before they rise.
inline constexpr std::int32_t kRollStartY = kScreenHeight;
void ReadSaveFile();
void InitSaveFile();
void WriteSaveFile();
// Called by the frame loop and the dump: the record in memory differs from the one last read or written, so
// ending now would lose progress.
bool HasUnsavedProgress();
// Called by the frame loop before it ends: the record in memory is ahead of the saved one in something the
// player would want kept (more stages unlocked, a higher high score, another control mode). Shots refilled or
// a stage locked again by a game over are no reason to ask.
bool HasProgressWorthKeeping();
// Called by the frame loop before it ends with progress worth keeping: asks whether to save first. はい saves
// as F3 does (its message, or exit code 1 when the file cannot be written), but never less than the file
// held (stages unlocked and high score each the higher of the two); いいえ saves nothing; both return true
// (end). キャンセル returns false: the game goes on. Without such progress it asks nothing and returns true.
bool ConfirmQuit();

// ---- Standing still (help_pages.cpp) -----------------------------------------------------------------
// What P and H do in a scene: play scenes pause, the title and the stage select show help, others neither.
play::PauseScope PauseScopeOf(std::int32_t scene);
// The help screen of a scene (the title's for scenes without one of their own).
const ui::HelpPage& HelpPageOf(std::int32_t scene);

// ---- Built-in maps (the catalogue in game/maps/, the choice in map_choice.cpp) --------------------------
// Draws stage n's variant by its chain of GetRandom calls and copies the map into the play grid.
void ChooseStageMap(int n);

// ---- Replay dump (dump.cpp): the state keys of the replay format, as one JSON object --------------------
void WriteGameDump(std::FILE* out, int frame);

// ---- Files opened on the command line or dropped on the window (open_file.cpp) -----------------------
// Called by the frame loop before a scene runs: each file waiting (TakeDroppedFile) is checked and copied
// into the stage folder (ui/file_import.h); a set opened on the title, the stage select or the set list
// opens the set list on it, elsewhere a box says where it went, as for a stage file.
void OpenDroppedFiles();
// The set list's highlight on the listed set of that file name (without ".set"); unchanged when not listed.
void HighlightListedSet(const char* fileName);

}  // namespace game

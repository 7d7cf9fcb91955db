// The play field: one stage being played (ball pool and motion, paddle and HUD, tile pass, stage end,
// fade), as one piece of code that both programs link.
//
// Its state is a PlayField. Everything the host program decides comes in through a PlayHost: the stage's
// background, paddle and speed, the HUD's stage line, the shots, the high score, the control mode, the
// pictures and sounds, and three hooks through which the play field hands control back in the middle of a
// frame (Space, the end of a clear, a game over). A hook may change the host's scene at once; the rest of
// the frame still runs, as it always has. The play field knows nothing of scenes or save files.
// Nothing here allocates; the platform's operations come from the backend the executable links (headless:
// drawing into the in-memory picture, sounds and the clock as the script gives them).
#pragma once

#include <cstdint>

#include "common/stage_file.h"
#include "common/tiles.h"
#include "game/play/frame_input.h"
#include "platform/platform.h"

namespace play {

// ---- Motion codes -----------------------------------------------------------------------------------
// One code per axis of a ball (or of a bouncing picture of the game's title and select); forward is
// growing x or y. The values are those the dumps show; any other value (the clear's -1) holds that axis still.
enum Motion : std::int32_t {
  kMotionStill = -1,
  kMotionForward = 0,      // + step
  kMotionForwardFast = 1,  // + (step + 1)
  kMotionBack = 2,         // - step
  kMotionBackFast = 3,     // - (step + 1)
};

// Control modes of the paddle, as the save record stores them; any other value leaves the paddle still.
inline constexpr std::int32_t kControlMouse = 0;
inline constexpr std::int32_t kControlKeyboard = 1;

// ---- State ------------------------------------------------------------------------------------------
inline constexpr int kBallSlots = 200;
inline constexpr std::int32_t kNoFreeBall = -1;

struct Ball {
  std::int32_t active;  // 1 in play, 0 free (a free slot always has y >= 479)
  std::int32_t x, y;    // top-left of the ball picture, window pixels
  std::int32_t h, v;    // Motion codes, kept as plain numbers: a dump or a test may hold any value
};

struct BallPool {
  Ball slot[kBallSlots];
};

// Everything a stage changes while it is played. All zero (an all-0 grid, every slot free) but the
// paddle's place at start; the host fills the grid and resets the pool when a stage starts.
struct PlayField {
  StageGrid grid = {};              // the play grid, row by row
  BallPool balls = {};
  std::int32_t paddleX = 100;       // kept from one stage to the next
  std::int32_t score = 0;           // current score; the host sets it to 0 at a stage start
  std::int32_t lastBreakMs = 0;     // GetTickMs of the last break, target hit or bomb
  std::int32_t spawnerCount = 0;    // 0..5, shared by every spawner for the whole run
  std::int32_t clearCount = 0;      // cells counted as cleared in the current tile pass
  std::int32_t clearSoundPlayed = 0;
  // In mouse mode the pad moves the paddle too: once it has, the paddle stays where the pad left it until
  // the pointer moves away from where it was then, so a mouse lying still never snaps the paddle back.
  std::int32_t padMovedPaddle = 0;  // 1: the pad moved the paddle last
  std::int32_t padPointerX = 0;     // the pointer when it did
  std::int32_t padPointerY = 0;
};

// ---- What the host lends the play field ----------------------------------------------------------
inline constexpr int kPaddleSheetCells = 8;  // paddles 0..6 by index, then the ball
inline constexpr int kBallPictureCell = 7;
inline constexpr int kEndPictureCells = 2;   // the clear picture, the game-over picture

// Picture tables and sounds, loaded by the host before its loop. A null table draws nothing.
struct PlayAssets {
  const int* tileSheet = nullptr;    // kTileSheetCells handles: cell k shows tile code k
  const int* paddleSheet = nullptr;  // kPaddleSheetCells handles
  const int* endPictures = nullptr;  // kEndPictureCells handles
  const int* endPicturesEnglish = nullptr;  // the same in English, drawn while English is in use
  int bounceSound = kInvalidHandle;
  int breakSound = kInvalidHandle;
  int clearSound = kInvalidHandle;
  Color blue = 0;                    // the HUD's colour
};

struct PlayHost;
// Called by the play field in the middle of a frame; the host may change its own state and the PlayHost
// for the rest of the frame.
using PlayHook = void (*)(PlayHost& host);

// The host's side of one frame, made by the host before it. Read where it is used, so what a hook changes
// holds for the rest of the frame.
struct PlayHost {
  int background = kInvalidHandle;  // drawn at (0, 0) before anything else of the frame
  int backgroundEnglish = kInvalidHandle;  // drawn instead while English is in use, when loaded
  // The stage's paddle (0..6) and ball speed (1..4 pixels a frame). Others, as a bad stage file may give,
  // play as the nearest that exists: UpdatePaddleAndBalls limits the index and MoveBall the speed, the
  // only places that read them.
  std::int32_t paddleIndex = kStagePaddleMin;
  std::int32_t ballSpeed = kStageSpeedMin;
  std::int32_t controlMode = kControlMouse;
  std::int32_t stageNumber = 0;      // the HUD's stage line, "ステージ　%d"
  const char* stageLabel = nullptr;  // when set, the HUD's stage line shows this text instead
  const char* spaceLabel = nullptr;  // when set, what Space goes back to, under "スペースキーで" (the game's
                                     // "選択画面に戻る" otherwise)
  std::int32_t* shotsLeft = nullptr; // the host's count (required): a shot is needed to fire, none left
                                     // with no ball in play loses the stage
  bool shotsSpent = true;            // firing takes a shot and the clear's fall gives one back
  std::int32_t highScore = 0;        // shown by the HUD
  const char* highScoreLabel = nullptr;  // when set, the HUD's heading over it instead of "ハイスコア"
  const char* plateLabel = nullptr;  // when set, drawn on a plate of its own over the background's name plate
                                     // at the HUD's top (fitted to it, ellipsised), for a stage the
                                     // background's plate does not name
  std::int32_t* fade = nullptr;      // the brightness RunPlayFrame's FadeInStep ramps (required there)
  PlayAssets assets;
  PlayHook onSpace = nullptr;     // Space (or the pad's BACK) went down
  PlayHook onClearEnd = nullptr;  // the clear sequence is over: more than 5000 ms since the last break
  PlayHook onGameOver = nullptr;  // the game-over picture's pause is over
};

// ---- Operations -------------------------------------------------------------------------------------
// One frame of play, in this order (later steps draw over earlier ones): FadeInStep, the background,
// UpdatePaddleAndBalls, RunTilePass, then CheckOutOfShots with the clock read just after the pass.
void RunPlayFrame(PlayField& field, PlayHost& host, const FrameInput& input);

// The steps of a frame, for hosts and tests that run them one by one.
// The paddle (drawn, moved by the control mode and the pad), Z and X firing (the pad's X and B), every ball
// moved and caught, Space (the pad's BACK), the HUD.
void UpdatePaddleAndBalls(PlayField& field, PlayHost& host, const FrameInput& input);
// One frame of motion of one active ball, with its wall bounces; draws it.
void MoveBall(PlayField& field, const PlayHost& host, int slot);
// Every cell drawn and applied to every ball, in row order; runs RunClearStep when every cell counts as cleared.
void RunTilePass(PlayField& field, PlayHost& host);
// One frame of the clear: its sound once, then the fall, or onClearEnd once the fall's time is over.
void RunClearStep(PlayField& field, PlayHost& host);
// No shot left and no ball in play: the game-over picture is shown at once (FlipScreen), the frame loop
// stands still for 3000 ms after frameTime (a closed window ends the pause early), then onGameOver.
void CheckOutOfShots(PlayField& field, PlayHost& host, std::int32_t frameTime);

// Every slot free, below the field; positions and codes otherwise kept. Called by the host at a stage start.
void ResetBallPool(PlayField& field);
// The lowest free slot, or kNoFreeBall.
std::int32_t FindFreeBall(const PlayField& field);

// The brightness ramp a scene begins with: brightness 0, 5, 10 ... up to 255 over 52 frames, applied to
// everything drawn after it. Also used by the game's title and stage select.
void FadeInStep(std::int32_t& brightness);

}  // namespace play

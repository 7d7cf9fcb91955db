// Shared fixture of the play-field tests: a fresh game state, the three play sounds, an empty grid and pool.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/game.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/events.h"

namespace playtest {

inline constexpr const char* kBounce = "koukaonn01.wav";
inline constexpr const char* kBreak = "koukaonn04.wav";
inline constexpr const char* kClear = "koukaonn05.wav";

// Number of sound events of this asset in the event log so far.
inline int SoundCount(const char* name) { return CountEvents(HeadlessEvents(), "sound", "name", name); }

inline int ActiveBalls() {
  int count = 0;
  for (const game::Ball& ball : game::g_play.balls.slot) count += ball.active == 1 ? 1 : 0;
  return count;
}

inline void PlaceBall(int slot, std::int32_t x, std::int32_t y, std::int32_t h, std::int32_t v) {
  game::g_play.balls.slot[slot] = game::Ball{1, x, y, h, v};
}

// Every slot in play, parked mid-field where an otherwise empty grid touches nothing.
inline void FillPool(std::int32_t x = 300, std::int32_t y = 300) {
  for (int i = 0; i < game::kBallSlots; ++i) PlaceBall(i, x, y, -1, -1);
}

inline void FillGrid(TileCode code) {
  for (TileCode& cell : game::g_play.grid.cell) cell = code;
}

inline TileCode& Cell(int column, int row) { return game::g_play.grid.cell[GridIndex(column, row)]; }

// Names the cases of a parameterized table by their `name` field.
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& p) const {
    return p.param.name;
  }
};

inline void Press(int scanCode) { game::g_shell.input.keys.count[scanCode] = 1; }

// The play field's steps as the game runs them: on the game's field, with the host the game makes for the
// current scene, so the hooks change the game's scene and save record.
inline play::PlayHost GameHost(std::int32_t paddleIndex = 0, std::int32_t speed = 1) {
  return game::MakePlayHost(kInvalidHandle, paddleIndex, speed);
}
inline void ResetBallPool() { play::ResetBallPool(game::g_play); }
inline std::int32_t FindFreeBall() { return play::FindFreeBall(game::g_play); }
inline void MoveBall(int slot, std::int32_t speed) {
  const play::PlayHost host = GameHost(0, speed);
  play::MoveBall(game::g_play, host, slot);
}
inline void UpdatePaddleAndBalls(std::int32_t paddleIndex, std::int32_t speed) {
  play::PlayHost host = GameHost(paddleIndex, speed);
  play::UpdatePaddleAndBalls(game::g_play, host, game::g_shell.input);
}
inline void RunTilePass() {
  play::PlayHost host = GameHost();
  play::RunTilePass(game::g_play, host);
}
inline void RunClearStep() {
  play::PlayHost host = GameHost();
  play::RunClearStep(game::g_play, host);
}
inline void CheckOutOfShots(std::int32_t frameTime) {
  play::PlayHost host = GameHost();
  play::CheckOutOfShots(game::g_play, host, frameTime);
}
inline void FadeInStep() { play::FadeInStep(game::g_shell.fade); }

// The frame loop's input step: what the headless platform holds now (HeadlessSetKey, HeadlessSetMouse)
// into the frame's input record, which the play field reads.
inline void ReadInput() { play::ReadFrameInput(game::g_shell.input); }

// The platform and the pictures are set up once per test program (pictures stay until PlatformEnd);
// HeadlessReset drops the sounds, so every test loads them again.
struct LoadedAssets {
  int platformInit;
  int tileSheetResult;
  int tileSheet[kTileSheetCells];
};

inline const LoadedAssets& Assets() {
  static const LoadedAssets loaded = [] {
    LoadedAssets a{};
    a.platformInit = PlatformInit();
    a.tileSheetResult = LoadImageSheet("イメージパック\\burokku01.png", kTileSheetCells, 10, 10, 25, 25, a.tileSheet, 0);
    return a;
  }();
  return loaded;
}

// Pictures stay unloaded (nothing drawn) unless a test asks for them; sounds are always there.
class PlayFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const LoadedAssets& a = Assets();
    ASSERT_EQ(a.platformInit, 0);
    game::ResetGameState();
    HeadlessReset();
    game::g_assets.bounceSound = LoadSound("イメージパック\\koukaonn01.wav", 3, -1);
    game::g_assets.breakSound = LoadSound("イメージパック\\koukaonn04.wav", 3, -1);
    game::g_assets.clearSound = LoadSound("イメージパック\\koukaonn05.wav", 3, -1);
    // Without the sounds a test that expects silence would pass for the wrong reason.
    ASSERT_NE(game::g_assets.bounceSound, kInvalidHandle);
    ASSERT_NE(game::g_assets.breakSound, kInvalidHandle);
    ASSERT_NE(game::g_assets.clearSound, kInvalidHandle);
    ResetBallPool();
    FillGrid(kTileEmpty);
    game::g_shell.scene = -1;
    game::g_shell.fade = 300;
    game::g_save.shotsLeft = 10;
    game::g_save.stagesUnlocked = 1;
    game::g_save.controlMode = 1;  // keyboard: with no key down the paddle stays at 100
  }

  static void UseTileSheet() {
    ASSERT_EQ(Assets().tileSheetResult, 0);
    for (int i = 0; i < kTileSheetCells; ++i) game::g_assets.tileSheet[i] = Assets().tileSheet[i];
  }
};

}  // namespace playtest

// Common ground of the shell's unit tests: a fresh working folder per test, the headless platform started
// once with the shell's sounds loaded, and queries over the event log.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/replay_harness.h"

// The handles the shell plays and draws, loaded once for the whole test program (the platform keeps them
// across HeadlessReset); every test starts from ResetGameState with these handles put back.
const game::Assets& ShellTestAssets();
// HeadlessReset, with the shell's sounds and music loaded again into g_assets (the reset releases them).
void ResetPlatform();

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A key's hold counter as the frame loop would have left it.
  static void SetKeyCount(int scanCode, std::int32_t count) { game::g_shell.input.keys.count[scanCode] = count; }
  static void PressOnly(std::initializer_list<int> scanCodes);

  std::string dir_;  // the test's working folder, with an empty stage folder

 private:
  std::string oldDir_;
};

// The logged events of one type since the last HeadlessReset, parsed.
std::vector<nlohmann::json> LoggedEvents(const std::string& type);
int CountLogged(const std::string& type, const std::string& name);

// A 1452-byte stage file: cells in the file's order (column by column), then speed and paddle.
std::vector<unsigned char> StageFileBytes(const std::vector<std::int32_t>& words);
// The words of a stage file whose cell at file index i holds `first + i`, then speed and paddle.
std::vector<std::int32_t> NumberedStageWords(std::int32_t first, std::int32_t speed, std::int32_t paddle);

std::vector<unsigned char> SaveBytes(std::int32_t shots, std::int32_t unlocked, std::int32_t high,
                                     std::int32_t mode);

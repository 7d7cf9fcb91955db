// The play field on its own, as another host than the game would run it: no game shell is linked, the
// field, the host record, the input and the hooks are this test's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/ui_text.h"

#include "game/play/play.h"
#include "game/play/worded_picture.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/events.h"

namespace {

// What the hooks saw: how often each was called, and the host's shots at that moment.
struct HookLog {
  int space = 0;
  int clearEnd = 0;
  int gameOver = 0;
  std::int32_t shotsAtClearEnd = -1;
};
HookLog g_hooks;

int SoundEvents(const char* name) { return CountEvents(HeadlessEvents(), "sound", "name", name); }

class PlayFieldAlone : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    static const int platform = PlatformInit();
    ASSERT_EQ(platform, 0);
    HeadlessReset();
    g_hooks = HookLog{};
    for (TileCode& cell : field_.grid.cell) cell = kTileEmpty;
    play::ResetBallPool(field_);
    host_.background = kInvalidHandle;
    host_.paddleIndex = 0;
    host_.ballSpeed = 1;
    host_.controlMode = play::kControlKeyboard;  // no key held: the paddle stays at 100
    host_.stageLabel = "テストプレイ";
    host_.shotsLeft = &shots_;
    host_.fade = &fade_;
    host_.assets.bounceSound = LoadSound("イメージパック\\koukaonn01.wav", 3, -1);
    host_.assets.breakSound = LoadSound("イメージパック\\koukaonn04.wav", 3, -1);
    host_.assets.clearSound = LoadSound("イメージパック\\koukaonn05.wav", 3, -1);
    ASSERT_NE(host_.assets.clearSound, kInvalidHandle);
    host_.onSpace = [](play::PlayHost&) { ++g_hooks.space; };
    host_.onClearEnd = [](play::PlayHost& host) {
      ++g_hooks.clearEnd;
      g_hooks.shotsAtClearEnd = *host.shotsLeft;
    };
    host_.onGameOver = [](play::PlayHost&) { ++g_hooks.gameOver; };
  }

  void Frame() { play::RunPlayFrame(field_, host_, input_); }

  play::PlayField field_;
  play::PlayHost host_;
  play::FrameInput input_;
  std::int32_t shots_ = 3;
  std::int32_t fade_ = 0;
};

// Z fires from (110, 427) heading left; caught at once, it climbs 2 pixels and moves 1 left a frame and
// reaches the bottom face of the block at column 1, row 10 in its 77th frame.
TEST_P(PlayFieldAlone, OneBlockFiredAtBrokenAndTheClearHandedBackThroughTheHook) {
  const bool spent = GetParam();
  host_.shotsSpent = spent;
  field_.grid.cell[GridIndex(1, 10)] = 3;

  input_.keys.count[Key::kZ] = 1;
  Frame();
  input_.keys.count[Key::kZ] = 2;
  EXPECT_EQ(shots_, spent ? 2 : 3);
  int frames = 1;
  while (field_.score == 0 && frames < 200) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 77);
  EXPECT_EQ(field_.score, 53);
  EXPECT_EQ(field_.grid.cell[GridIndex(1, 10)], kTileEmpty);
  EXPECT_EQ(SoundEvents("koukaonn04.wav"), 1);
  // The grid counts as cleared in the same pass: the clear sound, and the fall begins.
  EXPECT_EQ(SoundEvents("koukaonn05.wav"), 1);
  EXPECT_EQ(g_hooks.clearEnd, 0);

  // The ball falls out within the 5000 ms and gives its shot back where firing took it.
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(field_.balls.slot[0].active, 0);
  EXPECT_EQ(shots_, 3);
  EXPECT_EQ(g_hooks.clearEnd, 0);

  HeadlessSetClock(field_.lastBreakMs + 5001);
  Frame();
  EXPECT_EQ(g_hooks.clearEnd, 1);
  EXPECT_EQ(g_hooks.shotsAtClearEnd, 3);
  EXPECT_EQ(SoundEvents("koukaonn05.wav"), 1) << "once per clear";
  EXPECT_EQ(g_hooks.space + g_hooks.gameOver, 0);
}

INSTANTIATE_TEST_SUITE_P(ShotsSpentOrNot, PlayFieldAlone, ::testing::Bool());

using PlayFieldHooks = PlayFieldAlone;

// Space hands back control at once and the frame runs on: the tile pass after it still scores.
TEST_F(PlayFieldHooks, SpaceCallsTheHookAndTheFrameRunsOn) {
  field_.grid.cell[GridIndex(8, 8)] = 30;  // a target whose touch box holds the ball
  field_.balls.slot[0] = play::Ball{1, 200, 200, play::kMotionStill, play::kMotionStill};
  input_.keys.count[Key::kSpace] = 1;
  Frame();
  EXPECT_EQ(g_hooks.space, 1);
  EXPECT_EQ(field_.score, 34);
  EXPECT_EQ(g_hooks.gameOver, 0);
}

// No shot and no ball: the game-over pause, then the hook; without a hook the frame simply ends.
TEST_F(PlayFieldHooks, OutOfShotsCallsTheGameOverHookAfterThePause) {
  field_.grid.cell[GridIndex(4, 4)] = 0;  // something left to break, so no clear
  shots_ = 0;
  HeadlessSetClock(1000);
  Frame();
  EXPECT_EQ(g_hooks.gameOver, 1);
  EXPECT_GT(GetTickMs(), 1000 + 3000);

  host_.onGameOver = nullptr;
  Frame();
  EXPECT_EQ(g_hooks.gameOver, 1);
}

// The stage's background and the clear picture are drawn in the language in use; a host that lends no English
// ones draws the Japanese ones in English too.
TEST_F(PlayFieldHooks, TheBackgroundAndTheClearPictureFollowTheLanguageInUse) {
  int end[play::kEndPictureCells], endEnglish[play::kEndPictureCells];
  host_.background = LoadImage("イメージパック\\senntou01.png", 0);
  const int backgroundEnglish = play::LoadEnglishImage("イメージパック\\senntou01.png", host_.background);
  ASSERT_EQ(LoadImageSheet("イメージパック\\kuria.png", 2, 1, 2, 640, 200, end, 0), 0);
  ASSERT_EQ(play::LoadEnglishImageSheet("イメージパック\\kuria.png", end[0], 2, 1, 2, 640, 200, endEnglish), 0);
  ASSERT_NE(backgroundEnglish, kInvalidHandle);
  host_.assets.endPictures = end;
  // Nothing left to break and a break just now: the clear picture over the stage, in the first frame.
  const auto clearFrame = [this](const char* language, int english, const int* endInEnglish) {
    EXPECT_TRUE(ui::SetLanguage(language));
    host_.backgroundEnglish = english;
    host_.assets.endPicturesEnglish = endInEnglish;
    fade_ = 1000;
    HeadlessSetClock(1000);
    field_.lastBreakMs = 1000;
    ClearScreen();
    Frame();
    const std::uint32_t* picture = HeadlessDrawingPicture();
    return std::vector<std::uint32_t>(picture, picture + kScreenWidth * kScreenHeight);
  };
  const auto header = [](const std::vector<std::uint32_t>& frame) {
    std::vector<std::uint32_t> area;
    for (int y = 0; y < 50; ++y) area.insert(area.end(), &frame[y * kScreenWidth + 425], &frame[y * kScreenWidth + 640]);
    return area;
  };
  const std::vector<std::uint32_t> japanese = clearFrame("ja", backgroundEnglish, endEnglish);
  const std::vector<std::uint32_t> english = clearFrame("en", backgroundEnglish, endEnglish);
  const std::vector<std::uint32_t> englishBackgroundOnly = clearFrame("en", backgroundEnglish, nullptr);
  const std::vector<std::uint32_t> nothingLent = clearFrame("en", kInvalidHandle, nullptr);
  ui::SetLanguage("ja");
  // The field itself: the side panel's words are in the language in use.
  const auto field = [](const std::vector<std::uint32_t>& frame) {
    std::vector<std::uint32_t> area;
    for (int y = 0; y < kScreenHeight; ++y) area.insert(area.end(), &frame[y * kScreenWidth], &frame[y * kScreenWidth + 425]);
    return area;
  };
  EXPECT_EQ(field(nothingLent), field(japanese));
  EXPECT_NE(header(english), header(japanese));
  EXPECT_EQ(header(english), header(englishBackgroundOnly));
  EXPECT_NE(english, englishBackgroundOnly) << "the clear picture stayed Japanese";
  EXPECT_EQ(g_hooks.clearEnd, 0);
}

// The HUD's stage line shows the host's label in place of the stage number.
TEST_F(PlayFieldHooks, TheStageLineIsTheHostsLabel) {
  host_.assets.blue = MakeColor(0, 0, 255);
  SetDrawBrightness(255, 255, 255);
  auto stageLine = [this] {
    ClearScreen();
    play::UpdatePaddleAndBalls(field_, host_, input_);
    std::string line;
    const std::uint32_t* picture = HeadlessDrawingPicture();
    for (int y = 60; y < 80; ++y) {
      for (int x = 460; x < kScreenWidth; ++x) line += (picture[y * kScreenWidth + x] & 0xFFFFFFu) != 0 ? '#' : '.';
    }
    return line;
  };
  const std::string label = stageLine();
  host_.stageLabel = nullptr;
  host_.stageNumber = 9;
  const std::string number = stageLine();
  EXPECT_NE(label.find('#'), std::string::npos);
  EXPECT_NE(number.find('#'), std::string::npos);
  EXPECT_NE(label, number);
}

// The line under "スペースキーで" says where Space goes: the host's text (the editor's test play), else the
// stage select.
TEST_F(PlayFieldHooks, TheSpaceLineIsTheHostsLabel) {
  host_.assets.blue = MakeColor(0, 0, 255);
  SetDrawBrightness(255, 255, 255);
  auto spaceLine = [this](const char* drawnAlone) {
    ClearScreen();
    if (drawnAlone != nullptr) {
      DrawText(460, 400, drawnAlone, host_.assets.blue, 0);
    } else {
      play::UpdatePaddleAndBalls(field_, host_, input_);
    }
    std::string line;
    const std::uint32_t* picture = HeadlessDrawingPicture();
    for (int y = 400; y < 418; ++y) {
      for (int x = 460; x < kScreenWidth; ++x) line += (picture[y * kScreenWidth + x] & 0xFFFFFFu) != 0 ? '#' : '.';
    }
    return line;
  };
  host_.spaceLabel = "エディタに戻る";
  EXPECT_EQ(spaceLine(nullptr), spaceLine("エディタに戻る"));
  host_.spaceLabel = nullptr;
  EXPECT_EQ(spaceLine(nullptr), spaceLine("選択画面に戻る"));
  EXPECT_NE(spaceLine("選択画面に戻る"), spaceLine("エディタに戻る"));
}

}  // namespace

// Pictures with words: both languages loaded before the loop, the one of the language in use drawn, and a
// missing English picture no fault at all.
#include <filesystem>
#include <string>
#include <vector>

#include "common/asset_file.h"
#include "platform/shared/shared.h"
#include "tests/game_shell/shell_fixture.h"
#include "ui/asset_report.h"
#include "ui/ui_text.h"

namespace {

namespace fs = std::filesystem;

class WordedPicturesTest : public ShellTest {
 protected:
  void TearDown() override {
    ui::SetLanguage("ja");
    ShellTest::TearDown();
  }
};

struct Area {
  int x, y, w, h;
};
// The title's lowest rows, the band with the start hint, which the title picture at (0, 0) does not reach.
constexpr Area kHintBand{170, 441, 380, 39};  // between the language key and the help key on their line
// The select's lower left, with the screen's name: no text of the select and no ball far up right reach it.
constexpr Area kSelectName{30, 325, 370, 75};

std::vector<std::uint32_t> Shown(const Area& r) {
  const std::uint32_t* canvas = CanvasPixels();
  std::vector<std::uint32_t> pixels;
  for (int y = r.y; y < r.y + r.h; ++y) pixels.insert(pixels.end(), canvas + y * 640 + r.x, canvas + y * 640 + r.x + r.w);
  return pixels;
}

// The area of a background drawn alone.
std::vector<std::uint32_t> AreaOf(int handle, const Area& r) {
  ClearScreen();
  DrawImage(0, 0, handle, 0);
  return Shown(r);
}

TEST_F(WordedPicturesTest, TheTitleShowsThePictureOfTheLanguageInUse) {
  struct Case {
    const char* name;
    const char* language;
    bool archive;         // the shipped form: イメージパック.pack alone
    bool englishRemoved;  // en/haikei01.png missing
    bool englishDrawn;
  };
  const Case cases[] = {
      {"Japanese", "ja", false, false, false},
      {"English", "en", false, false, true},
      {"English from the archive", "en", true, false, true},
      {"English picture missing", "en", false, true, false},
  };
  const fs::path run = fs::u8path(NUBERA_RUN_DIR), pack = fs::u8path("イメージパック");
  SetArchiveExtension("pack");  // as the game starts
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetPlatform();
    CloseAllAssetArchives();  // an archive read before stays open otherwise
    fs::remove_all(pack);
    fs::remove(fs::u8path("イメージパック.pack"));
    if (c.archive) {
      fs::copy_file(run / fs::u8path("イメージパック.pack"), fs::u8path("イメージパック.pack"));
    } else {
      fs::copy(run / pack, pack, fs::copy_options::recursive);
    }
    if (c.englishRemoved) {
      ASSERT_TRUE(fs::remove(pack / "en" / "haikei01.png"));
    }

    ResetAssetFailures();
    testing::internal::CaptureStderr();
    game::LoadAssets();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(TakeAssetFailureBox(), nullptr);
    const game::Assets& a = game::g_assets;
    ASSERT_NE(a.titleBackground, kInvalidHandle);
    EXPECT_EQ(a.english.titleBackground == kInvalidHandle, c.englishRemoved);
    EXPECT_NE(a.english.titlePicture, kInvalidHandle);

    ASSERT_TRUE(ui::SetLanguage(c.language));
    game::g_shell.title = game::BouncingPicture{0, 0, 0, 0};
    game::g_shell.fade = 1000;  // past the fade-in: full brightness
    PressOnly({});
    ClearScreen();
    game::RunTitleScene();
    const std::vector<std::uint32_t> shown = Shown(kHintBand);
    EXPECT_EQ(shown, AreaOf(c.englishDrawn ? a.english.titleBackground : a.titleBackground, kHintBand));
    if (!c.englishRemoved) {
      EXPECT_NE(AreaOf(a.english.titleBackground, kHintBand), AreaOf(a.titleBackground, kHintBand));
    }
  }
}

// A switch mid-run loads nothing: the next frame simply draws the other picture.
TEST_F(WordedPicturesTest, ASwitchBetweenFramesTakesEffectAtOnce) {
  fs::copy(fs::u8path(NUBERA_RUN_DIR) / fs::u8path("イメージパック"), fs::u8path("イメージパック"),
           fs::copy_options::recursive);
  game::LoadAssets();
  const game::Assets& a = game::g_assets;
  ASSERT_NE(a.english.selectBackground, kInvalidHandle);
  game::g_shell.fade = 1000;
  for (game::BouncingPicture& ball : game::g_shell.selectBalls) ball = game::BouncingPicture{540, 0, 0, 0};
  std::vector<std::vector<std::uint32_t>> frames;
  for (const char* language : {"ja", "en", "ja"}) {
    ASSERT_TRUE(ui::SetLanguage(language));
    EXPECT_STREQ(ui::CurrentLanguage(), language);
    PressOnly({});
    ClearScreen();
    game::RunStageSelectScene();
    frames.push_back(Shown(kSelectName));
  }
  EXPECT_EQ(frames[0], AreaOf(a.selectBackground, kSelectName));
  EXPECT_EQ(frames[1], AreaOf(a.english.selectBackground, kSelectName));
  EXPECT_NE(frames[0], frames[1]);
  EXPECT_EQ(frames[0], frames[2]);
}

}  // namespace

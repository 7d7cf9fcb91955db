// Names at their byte limit keep to their places in the set panel and its import list, in every language: the
// editor's frame driven on the headless platform, the picture it shows read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/stage_set.h"
#include "editor/editor.h"
#include "game/play/set_look.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "ui/ui_text.h"

namespace {

namespace fs = std::filesystem;
using editor::g_set;

// Names of 40 Shift-JIS bytes, the most a title, author or name may hold: wide Latin ones and double-byte ones.
constexpr const char* kLongTitle = "The Extremely Long Title Of My Stage Set";
constexpr const char* kLongAuthor = "Wolfgang Amadeus Mozart-Beethovenstrasse";
constexpr const char* kLongJapanese = "とてもながいステージセットのだいめいです";
constexpr const char* kWideLatin = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";

// Pixels of the shown picture inside the rectangle (bounds included) that are none of the allowed colours.
int Foreign(int left, int top, int right, int bottom, std::uint32_t allowed, std::uint32_t alsoAllowed) {
  const std::uint32_t* picture = HeadlessShownPicture();
  int count = 0;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const std::uint32_t p = picture[y * kScreenWidth + x] & 0xFFFFFF;
      if (p != allowed && p != alsoAllowed) ++count;
    }
  }
  return count;
}

void Put(char (&field)[kSetTextBytes], const char* text) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, text, std::strlen(text));
}

class EditorFitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platformReady_ = PlatformInit() == 0; }
  static void TearDownTestSuite() {
    PlatformEnd();
    ui::SetLanguage("ja");
  }

  void SetUp() override {
    ASSERT_TRUE(platformReady_) << "the headless platform could not start (font?)";
    previous_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "editor-fit-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directory(dir_ / "エディタデータ");
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // The editor as it starts, the set panel open with two stages and these names.
  static void OpenPanel(const char* title, const char* author, const char* stageName, const char* fileName) {
    HeadlessReset();
    editor::ResetEditorState();
    StageSet& set = g_set.set;
    Put(set.title, title);
    Put(set.author, author);
    set.count = 2;
    for (int i = 0; i < set.count; ++i) {
      Put(set.stages[i].name, stageName);
      SetAllCellsEmpty(set.stages[i].record);
      set.stages[i].record.ballSpeed = 1;
      set.stages[i].record.paddleIndex = 0;
    }
    std::memcpy(g_set.fileName, fileName, std::strlen(fileName));
    g_set.open = true;
  }

  static inline bool platformReady_ = false;
  fs::path previous_;
  fs::path dir_;
};

struct Names {
  const char* title;
  const char* author;
  const char* stage;
  const char* file;
};
constexpr Names kNames[] = {
    {kLongTitle, kLongAuthor, kLongTitle, kLongAuthor},
    {kLongJapanese, kLongJapanese, kLongJapanese, kLongJapanese},
    {kWideLatin, kWideLatin, kWideLatin, kWideLatin},
};

// The title and author end before the count and file column, a stage's name before its speed, the file name
// before the panel's edge.
TEST_F(EditorFitTest, LongNamesKeepToTheirPlacesInTheSetPanel) {
  for (const char* language : {"ja", "en"}) {
    for (const Names& n : kNames) {
      SCOPED_TRACE(std::string(language) + " " + n.title);
      ASSERT_TRUE(ui::SetLanguage(language));
      OpenPanel(n.title, n.author, n.stage, n.file);
      ASSERT_TRUE(editor::RunEditorFrame());
      constexpr std::uint32_t panel = play::kSetPanelColor;
      constexpr std::uint32_t chosen = play::kSetHighlightColor;
      EXPECT_EQ(Foreign(320, 61, 329, 100, panel, panel), 0) << "title or author runs into the right column";
      EXPECT_EQ(Foreign(390, 115, 399, 156, panel, chosen), 0) << "a stage's name runs into its speed";
      EXPECT_EQ(Foreign(615, 81, 626, 100, panel, panel), 0) << "the file name runs past the panel";
      EXPECT_GT(Foreign(26, 61, 317, 100, panel, panel), 0) << "the names are drawn";
    }
  }
}

// The stage's file name under its label ends before the window's edge (the editor's own background is not
// loaded here: what is not text is black).
TEST_F(EditorFitTest, ALongFileNameEndsBeforeTheWindowsEdge) {
  for (const char* language : {"ja", "en"}) {
    for (const Names& n : kNames) {
      SCOPED_TRACE(std::string(language) + " " + n.file);
      ASSERT_TRUE(ui::SetLanguage(language));
      OpenPanel("", "", "s", "");
      g_set.open = false;
      editor::g_editor.white = MakeColor(255, 255, 255);
      std::snprintf(editor::g_file.fileName, sizeof editor::g_file.fileName, "%s.dat", n.file);
      ASSERT_TRUE(editor::RunEditorFrame());
      EXPECT_EQ(Foreign(637, 455, 639, 474, 0, 0), 0) << "the name runs to the edge";
      EXPECT_GT(Foreign(455, 455, 600, 474, 0, 0), 0) << "the name is drawn";
    }
  }
}

// The import list's rows (file name; title, author and count) stay inside the list's box.
TEST_F(EditorFitTest, LongNamesStayInsideTheImportList) {
  for (const char* language : {"ja", "en"}) {
    for (const Names& n : kNames) {
      SCOPED_TRACE(std::string(language) + " " + n.title);
      ASSERT_TRUE(ui::SetLanguage(language));
      OpenPanel("", "", "s", "");
      StageSet one = g_set.set;
      Put(one.title, n.title);
      Put(one.author, n.author);
      one.count = 1;
      char path[256];
      ASSERT_TRUE(MakeSetPath(n.file, path, sizeof path));
      ASSERT_TRUE(WriteStageSetFile(path, one));
      g_set.set.count = 0;  // nothing to ask about before the import
      std::memset(g_set.set.stages, 0, sizeof g_set.set.stages);
      editor::ResetSetPanel();
      g_set.open = true;
      HeadlessQueueText(n.file);
      HeadlessSetKey(Key::kI, true);
      ASSERT_TRUE(editor::RunEditorFrame());
      HeadlessSetKey(Key::kI, false);
      ASSERT_EQ(g_set.set.count, 1) << "imported";
      // The list's box ends at x 594; beyond it only the panel shows.
      EXPECT_EQ(Foreign(596, 132, 626, 376, play::kSetPanelColor, play::kSetPanelColor), 0);
      fs::remove(path);
    }
  }
}

}  // namespace

// Every text of every table fits the box it is drawn in, measured with the programs' own glyphs: a
// translation too long for its place fails here, naming the language, the text and by how much.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/shared/shared.h"
#include "ui/fit_text.h"
#include "ui/ui_text.h"

namespace {

using ui::TextId;

// The widest a text may be where it is drawn (pixels): from its left edge to what stands beside it or to
// the edge of its panel. Texts wrapped into a message box are not listed (WrapText fits those).
struct Box {
  TextId id;
  int width;
};

constexpr int kScreen = 640;
constexpr int kHud = kScreen - 460;                     // the play field's side panel
constexpr int kHelpKeys = 200 - 40 - 8;                 // the help's key column, up to its second column
constexpr int kHelpWhat = kScreen - 200 - 8;            // the help's second column
constexpr int kLegend = kScreen - (40 + 2 * 25 + 10);   // a legend line beside its two tiles
constexpr int kSetPanel = 629 - 10 - 2 * 16;            // a line of the editor's set panel
constexpr int kSetList = 619 - 20 - 2 * 20;             // a line of the game's set list

constexpr Box kBoxes[] = {
    {TextId::kPauseBand, kScreen},
    {TextId::kResumeHint, kScreen},
    {TextId::kVolumeMuted, 160},
    {TextId::kHudStage, kHud},
    {TextId::kHudShotsLeft, kHud},
    {TextId::kHudScore, kHud},
    {TextId::kHudHighScore, kHud},
    {TextId::kHudFireLeft, kHud},
    {TextId::kHudFireRight, kHud},
    {TextId::kHudMove, kHud},
    {TextId::kHudBack1, kHud},
    {TextId::kHudBack2, kHud},
    {TextId::kHudBackToEditor, kHud},
    {TextId::kTestPlayLabel, kHud},
    {TextId::kLegendBlock, kLegend},
    {TextId::kLegendSolid, kLegend},
    {TextId::kLegendTurn, kLegend},
    {TextId::kLegendSplit, kLegend},
    {TextId::kLegendHard, kLegend},
    {TextId::kLegendTarget, kLegend},
    {TextId::kLegendBomb, kLegend},
    {TextId::kLegendHidden, kLegend},
    {TextId::kHelpTiles, kScreen - 40},
    {TextId::kHelpClose, kScreen - 40},
    {TextId::kMouseModeNow, kHud},
    {TextId::kKeyboardModeNow, kHud},
    {TextId::kSelectedLabel, 525 - 455 - 2},  // the chosen tile is drawn at x = 525
    {TextId::kModeAdd, kScreen - 455},
    {TextId::kModeErase, kScreen - 455},
    {TextId::kTestButton, 404 - 335 - 11 - 2},  // inside the test button
    {TextId::kFileNameLabel, 120},
    {TextId::kStageListTitle, 420 - 16},
    {TextId::kStageListEmpty, 420 - 16},
    {TextId::kSelectHeading, kScreen - 100},
    {TextId::kSelectBallNote, kScreen - 110},
    {TextId::kSelectStage1, 460 - 50},
    {TextId::kSelectStage2, 460 - 50},
    {TextId::kSelectStage3, 460 - 50},
    {TextId::kSelectStage4, 460 - 50},
    {TextId::kSelectStage5, 460 - 50},
    {TextId::kSelectStageLast, 460 - 50},
    {TextId::kSelectEditorStage, 460 - 50},
    {TextId::kSelectEditorNote1, 460 - 50},
    {TextId::kSelectEditorNote2, 460 - 50},
    {TextId::kSelectSaveKey, kHud},
    {TextId::kSelectMouseKey, kHud},
    {TextId::kSelectKeyboardKey, kHud},
    {TextId::kSelectSetsKey, 460 - 40},
    {TextId::kLanguageSwitch, kScreen - 8},
    {TextId::kSpeedSlow, kScreen - 545},
    {TextId::kSpeedNormal, kScreen - 545},
    {TextId::kSpeedQuick, kScreen - 545},
    {TextId::kSpeedFast, kScreen - 545},
    {TextId::kStageSets, kSetList},
    {TextId::kSetNoTitle, kSetList},
    {TextId::kSetListEmpty1, kSetList},
    {TextId::kSetListEmpty2, kSetList},
    {TextId::kSetListKeys, kSetList},
    {TextId::kHudSetBest, kHud},
    {TextId::kHudBackToSets, kHud},
    {TextId::kHelpKeyHint, 120},  // the title's line end and the set list's heading end
    {TextId::kPanelHeading, kSetPanel},
    {TextId::kPanelEmpty, kSetPanel},
    {TextId::kPanelKeys1, kSetPanel},
    {TextId::kPanelKeys2, kSetPanel},
    {TextId::kPanelKeys3, kSetPanel},
    {TextId::kPromptCancelHint, kSetPanel},
    {TextId::kPanelAddPrompt, kSetPanel},
    {TextId::kPanelRenamePrompt, kSetPanel},
    {TextId::kPanelExportPrompt, kSetPanel},
    {TextId::kPanelImportPrompt, kSetPanel},
    {TextId::kPanelTitlePrompt, kSetPanel},
    {TextId::kPanelAuthorPrompt, kSetPanel},
    {TextId::kRollThanks1, kScreen - 20},
    {TextId::kRollThanks2, kScreen - 20},
    {TextId::kRollThanks3, kScreen - 20},
    {TextId::kRollMore1, kScreen - 20},
    {TextId::kRollMore2, kScreen - 20},
    {TextId::kRollEnd1, kScreen - 20},
    {TextId::kRollEnd2, kScreen - 20},
    {TextId::kRollUpdated, kScreen - 20},
    {TextId::kSetRollThanks, kScreen - 20},
};

// The key lines of every help page, and what they do.
constexpr TextId kHelpKeyTexts[] = {
    TextId::kKeyReturn,    TextId::kKeyH,           TextId::kKeyM,         TextId::kKeyVolume,   TextId::kKeyF11,
    TextId::kKeyEsc,       TextId::kKeyStages,      TextId::kKeyG,         TextId::kKeyS,        TextId::kKeyModes,
    TextId::kKeyF3,        TextId::kKeySound,       TextId::kKeyUpDown,    TextId::kKeySpace,    TextId::kKeyP,
    TextId::kKeyFire,      TextId::kKeyMousePaddle, TextId::kKeyLeftRight, TextId::kKeyLeftClick,
    TextId::kKeyRightClick, TextId::kKeyPalette,    TextId::kKeyAddErase,  TextId::kKeyTopButtons,
    TextId::kKeyUndoRedo,  TextId::kKeyF6,          TextId::kKeyEditorSound, TextId::kKeySpaceEsc,
};
constexpr TextId kHelpWhatTexts[] = {
    TextId::kHelpToSelect,    TextId::kHelpOpenHelp,     TextId::kHelpMute,        TextId::kHelpVolume,
    TextId::kHelpFullScreenAlt, TextId::kHelpQuitGame,   TextId::kHelpPlayStages,  TextId::kHelpPlayEditorStage,
    TextId::kHelpPlaySets,    TextId::kHelpModes,        TextId::kHelpSave,        TextId::kHelpSound,
    TextId::kHelpFullScreen,  TextId::kHelpChooseSet,    TextId::kHelpPlaySet,     TextId::kHelpBackToSelect,
    TextId::kHelpFire,        TextId::kHelpMovePaddle,   TextId::kHelpSteer,       TextId::kHelpPause,
    TextId::kHelpOpenHelpPaused, TextId::kHelpPaint,     TextId::kHelpPick,        TextId::kHelpPalette,
    TextId::kHelpAddErase,    TextId::kHelpButtons,      TextId::kHelpUndo,        TextId::kHelpSets,
    TextId::kHelpEditorSound, TextId::kHelpQuitEditor,   TextId::kHelpSetPage,     TextId::kHelpBackToSets,
};
constexpr TextId kHelpScenes[] = {TextId::kHelpSceneTitle, TextId::kHelpSceneSelect, TextId::kStageSets,
                                  TextId::kHelpScenePlay, TextId::kHelpSceneEditor};

class StringsFit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char error[256] = {};
    ASSERT_TRUE(SharedInit(error, sizeof error)) << error;
    SetFontThickness(9);  // the programs' weight
  }
  static void TearDownTestSuite() {
    SharedEnd();
    ui::SetLanguage("ja");
  }

  // Every language: `text` (already formatted) at most `width` pixels wide.
  static void ExpectFits(const char* what, const std::string& text, int width) {
    const int w = GetTextWidth(text.c_str());
    EXPECT_LE(w, width) << ui::CurrentLanguage() << " " << what << " \"" << text << "\" is " << w - width
                        << " pixels too wide";
  }
};

TEST_F(StringsFit, EveryPlacedTextFitsItsBoxInEveryLanguage) {
  for (int language = 0; language < ui::LanguageCount(); ++language) {
    ASSERT_TRUE(ui::SetLanguage(ui::LanguageCode(language)));
    for (const Box& box : kBoxes) ExpectFits("text", ui::Text(box.id), box.width);
    for (TextId id : kHelpKeyTexts) ExpectFits("help key", ui::Text(id), kHelpKeys);
    for (TextId id : kHelpWhatTexts) ExpectFits("help line", ui::Text(id), kHelpWhat);
    char line[256];
    for (TextId scene : kHelpScenes) {
      std::snprintf(line, sizeof line, ui::Text(TextId::kHelpTitle), ui::Text(scene));
      ExpectFits("help title", line, kScreen - 40 - GetTextWidth(ui::Text(TextId::kLanguageSwitch)) - 16);
    }
    // The formatted lines with their largest numbers.
    std::snprintf(line, sizeof line, ui::Text(TextId::kVolumeLevel), 100);
    ExpectFits("volume", line, 160);
    std::snprintf(line, sizeof line, ui::Text(TextId::kHudStage), 99);
    ExpectFits("stage", line, kHud);
    std::snprintf(line, sizeof line, ui::Text(TextId::kHudSetStage), 32, 32);
    ExpectFits("set stage", line, kHud);
    // The set list's heading: its name, the place "4096/4096" beside it, the help key at its right end.
    std::snprintf(line, sizeof line, ui::Text(TextId::kSetListPosition), 4096, 4096);
    ExpectFits("set list heading", std::string(ui::Text(TextId::kStageSets)) + "    " + line + "    " +
                   ui::Text(TextId::kHelpKeyHint), kSetList);
    std::snprintf(line, sizeof line, ui::Text(TextId::kSetRowDetail), "Author", 99, 99, 99, 99999999);
    ExpectFits("set row", line, kSetList - 42);
    std::snprintf(line, sizeof line, ui::Text(TextId::kSetListMore), 999);
    ExpectFits("set list", line, kSetList - 42);
    std::snprintf(line, sizeof line, ui::Text(TextId::kSetListUnreadable), 999);
    ExpectFits("set list", line, kSetList - 42);
    std::snprintf(line, sizeof line, ui::Text(TextId::kPanelSpeedPaddle), ui::Text(TextId::kSpeedNormal), 8);
    ExpectFits("set panel row", line, 629 - 12 - 400);
    std::snprintf(line, sizeof line, ui::Text(TextId::kPanelCount), 99, 99);
    ExpectFits("set panel count", line, 629 - 330 - 16);
    std::snprintf(line, sizeof line, ui::Text(TextId::kSetRollScore), 99999999);
    ExpectFits("set roll", line, kScreen - 20);
    std::snprintf(line, sizeof line, ui::Text(TextId::kSetRollCleared), 99);
    ExpectFits("set roll", line, kScreen - 20);
  }
}

// Names at their byte limit (40 Shift-JIS bytes: wide Latin, Latin words, double-byte) in the editor's set panel,
// shortened as the panel shortens them, in every language: the labels beside them leave room for the ellipsis.
TEST_F(StringsFit, NamesAtTheirByteLimitFitTheSetPanel) {
  const char* names[] = {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "The Extremely Long Title Of My Stage Set",
                         "Wolfgang Amadeus Mozart-Beethovenstrasse", "ＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷ"};
  struct Place {
    TextId format;
    int width;  // from the line's left edge to where the name must end
  };
  const Place places[] = {{TextId::kPanelTitle, 330 - 12 - 26},
                          {TextId::kPanelAuthor, 330 - 12 - 26},
                          {TextId::kPanelFile, 629 - 16 - 330},
                          {TextId::kPanelRow, 400 - 12 - 30}};
  for (int language = 0; language < ui::LanguageCount(); ++language) {
    ASSERT_TRUE(ui::SetLanguage(ui::LanguageCode(language)));
    for (const Place& place : places) {
      char label[256];
      if (place.format == TextId::kPanelRow) {
        std::snprintf(label, sizeof label, ui::Text(place.format), 32, "");
      } else {
        std::snprintf(label, sizeof label, ui::Text(place.format), "", "");
      }
      const int room = place.width - GetTextWidth(label);
      EXPECT_GE(room, 4 * GetTextWidth(ui::Text(TextId::kEllipsis))) << "room for a name beside \"" << label << "\"";
      for (const char* name : names) {
        char fitted[160];
        ui::FitText(name, room, GetTextWidth, fitted, sizeof fitted);
        ExpectFits("name", fitted, room);
        EXPECT_GT(std::strlen(fitted), std::strlen(ui::Text(TextId::kEllipsis))) << "more than the ellipsis shows";
      }
    }
  }
}

// FitText: a text that fits is kept whole; one that does not is its longest start of whole characters with
// the ellipsis, never wider than asked, without spaces before the ellipsis; no room keeps nothing.
TEST_F(StringsFit, FitTextShortensAtWholeCharactersWithAnEllipsis) {
  ASSERT_TRUE(ui::SetLanguage("ja"));
  const std::string ellipsis = ui::Text(TextId::kEllipsis);
  char out[128];
  const std::string name = "The Extremely Long Title Of My Stage Set";
  EXPECT_EQ(ui::FitText(name.c_str(), GetTextWidth(name.c_str()), GetTextWidth, out, sizeof out), name);
  for (int width = GetTextWidth(name.c_str()) - 1; width > 0; width -= 7) {
    ui::FitText(name.c_str(), width, GetTextWidth, out, sizeof out);
    const std::string fitted = out;
    if (fitted.empty()) {
      EXPECT_LT(width, GetTextWidth(ellipsis.c_str())) << "nothing only when not even the ellipsis fits";
      continue;
    }
    EXPECT_LE(GetTextWidth(out), width);
    ASSERT_GE(fitted.size(), ellipsis.size());
    ASSERT_EQ(fitted.substr(fitted.size() - ellipsis.size()), ellipsis) << fitted;
    const std::string start = fitted.substr(0, fitted.size() - ellipsis.size());
    EXPECT_EQ(name.compare(0, start.size(), start), 0) << fitted;
    EXPECT_TRUE(start.empty() || start.back() != ' ') << fitted;
    // One character more would not have fitted (spaces aside, which are dropped).
    std::size_t next = start.size();
    while (next < name.size() && name[next] == ' ') ++next;
    const std::string longer = name.substr(0, next + 1) + ellipsis;
    EXPECT_GT(GetTextWidth(longer.c_str()), width) << fitted;
  }
  // Double-byte characters are never split, and the output's size is kept to.
  const std::string japanese = "とてもながいステージセットのだいめいです";
  ui::FitText(japanese.c_str(), 100, GetTextWidth, out, sizeof out);
  const std::string fitted = out;
  EXPECT_EQ((fitted.size() - ellipsis.size()) % 3, 0u) << fitted;
  ui::FitText(japanese.c_str(), 10000, GetTextWidth, out, 10);
  EXPECT_LE(std::strlen(out), 9u);
  EXPECT_EQ(std::string(out).substr(std::strlen(out) - ellipsis.size()), ellipsis);
}

// The check itself: a text one pixel wider than its box is caught.
TEST_F(StringsFit, ATooWideTextIsCaught) {
  ASSERT_TRUE(ui::SetLanguage("en"));
  const char* text = ui::Text(TextId::kHudScore);
  const int w = GetTextWidth(text);
  ASSERT_GT(w, 0);
  EXPECT_NONFATAL_FAILURE(ExpectFits("text", text, w - 1), "1 pixels too wide");
}

}  // namespace

// The game's help screens: the keys of the title, the stage select and the play scenes.
#include "game/game.h"

namespace game {

namespace {

constexpr play::HelpLine kTitleLines[] = {
    {"Return", "ステージ選択画面へ進むよ"},
    {"H", "このヘルプを開くよ"},
    {"M", "音を消す・元にもどす"},
    {"－　＝", "音量を下げる・上げる（テンキーの－＋でも）"},
    {"F11", "全画面表示を切り替えるよ（Alt+Returnでも）"},
    {"Esc", "ゲームを終わるよ"},
};

constexpr play::HelpLine kSelectLines[] = {
    {"Ａ～Ｆ", "ステージ１～ラストで遊ぶよ"},
    {"Ｇ", "エディタで作ったステージで遊ぶよ"},
    {"Ｓ", "ステージセット（ステージのまとまり）を選んで遊ぶよ"},
    {"F1　F2", "マウスモード・キーボードモードにするよ"},
    {"F3", "ここまでの記録をセーブするよ"},
    {"H", "このヘルプを開くよ"},
    {"M　－　＝", "音を消す・音量を下げる・上げる"},
    {"F11", "全画面表示を切り替えるよ"},
    {"Esc", "ゲームを終わるよ"},
};

constexpr play::HelpLine kSetListLines[] = {
    {"↑　↓", "ステージセットを選ぶよ"},
    {"Return", "選んだセットを最初のステージから遊ぶよ"},
    {"Space", "ステージ選択画面にもどるよ"},
    {"H", "このヘルプを開くよ"},
    {"M　－　＝", "音を消す・音量を下げる・上げる"},
    {"Esc", "ゲームを終わるよ"},
};

constexpr play::HelpLine kPlayLines[] = {
    {"Ｚ　Ｘ", "左上・右上にボールを発射するよ（弾を１つ使うよ）"},
    {"マウス　←　→", "パドルを動かすよ（左Shiftでゆっくり）"},
    {"←　→", "パドルで受けたボールの向きを変えるよ"},
    {"Space", "ステージ選択画面にもどるよ"},
    {"P", "一時停止・再開"},
    {"H", "このヘルプを開くよ（一時停止するよ）"},
    {"M　－　＝", "音を消す・音量を下げる・上げる"},
    {"Esc", "ゲームを終わるよ"},
};

template <int N>
constexpr play::HelpPage Page(const char* scene, const play::HelpLine (&lines)[N]) {
  static_assert(N <= play::kHelpLinesMax);
  return play::HelpPage{scene, lines, N};
}

constexpr play::HelpPage kTitlePage = Page("タイトル画面", kTitleLines);
constexpr play::HelpPage kSelectPage = Page("ステージ選択画面", kSelectLines);
constexpr play::HelpPage kSetListPage = Page("ステージセット", kSetListLines);
constexpr play::HelpPage kPlayPage = Page("プレイ中", kPlayLines);

bool IsPlayScene(std::int32_t scene) {
  return IsBuiltInStageScene(scene) || scene == kSceneEditorStage || scene == kSceneSetStage;
}

}  // namespace

play::PauseScope PauseScopeOf(std::int32_t scene) {
  if (IsPlayScene(scene)) return play::PauseScope::kPlay;
  if (scene == kSceneTitle || scene == kSceneSelect || scene == kSceneSetList) return play::PauseScope::kHelp;
  return play::PauseScope::kNone;
}

const play::HelpPage& HelpPageOf(std::int32_t scene) {
  if (IsPlayScene(scene)) return kPlayPage;
  if (scene == kSceneSelect) return kSelectPage;
  if (scene == kSceneSetList) return kSetListPage;
  return kTitlePage;
}

}  // namespace game

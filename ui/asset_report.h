// The start-up asset report both programs show.
#pragma once

// The text of the start-up error box listing every asset that could not be loaded so far, or nullptr when none
// was; from then on nullptr (TakeAssetFailures). Called by ShowAssetReport and the tests.
const char* TakeAssetFailureBox();

namespace ui {

// Called by both programs' start-up right before their frame loop: when assets could not be loaded, one error
// box ("エラー") lists them (headless: a `messagebox` event of frame 0). Later failures go to stderr only.
void ShowAssetReport();

}  // namespace ui

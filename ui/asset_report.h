// The start-up asset report both programs show.
#pragma once

namespace ui {

// Called by both programs' start-up right before their frame loop: when assets could not be loaded, one error
// box ("エラー") lists them (headless: a `messagebox` event of frame 0). Later failures go to stderr only.
void ShowAssetReport();

}  // namespace ui

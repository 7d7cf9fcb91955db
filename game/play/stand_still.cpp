// Standing still (pause, help, the window away) and the sound level keys, for both programs' frame loops.
#include "game/play/stand_still.h"

#include "game/play/play_internal.h"
#include "ui/sound_level.h"
#include "ui/still.h"
#include "ui/ui_text.h"

namespace play {

namespace {

// Decides once a frame whether a host's scene runs or stands still, and draws what stands in for
// it. StepHelpEscape goes first, so StepStandStill never sees an Escape already used; the view
// that StepStandStill returns then picks the picture in DrawStillView. Both work on the host's one
// StandStill and edit the frame's input, so a key or click used here does not reach the scene too.
constexpr Color kHintColor = 0xFFFFFF;
constexpr Color kHintEdge = 0x101010;
constexpr int kResumeHintY = 272;

// A key or a pad button went down in this frame; L, the page's language key, is not one that closes it.
bool AnyKeyClosesHelp(const FrameInput& input) {
  for (int k = 0; k < kKeyCount; ++k) {
    if (k != Key::kL && KeyPressed(input.keys, k)) return true;
  }
  for (int b = 0; b < PadButton::kCount; ++b) {
    if (PadPressed(input, b)) return true;
  }
  return false;
}

// HoldTime is called only when the wanted state differs from the recorded one, so hosts may ask
// every frame.
void SetHolding(StandStill& state, bool hold) {
  if ((state.holding != 0) == hold) return;
  state.holding = hold ? 1 : 0;
  HoldTime(hold ? 1 : 0);
}

// M mutes and unmutes; - and = (and the keypad's - and +) step the volume by 10 within 0..100.
void StepSoundKeys(StandStill& state, const FrameInput& input) {
  int volume = kVolumeMax;
  int muted = 0;
  GetSoundLevel(&volume, &muted);
  bool changed = false;
  if (KeyPressed(input.keys, Key::kM)) {
    muted = muted != 0 ? 0 : 1;
    changed = true;
  }
  // Minus is applied and clamped before plus: with both pressed at volume 0, the result is 10. A
  // key pressed at a limit still shows the indicator.
  if (KeyPressed(input.keys, Key::kMinus) || KeyPressed(input.keys, Key::kKeypadMinus)) {
    volume = volume - kVolumeStep < 0 ? 0 : volume - kVolumeStep;
    changed = true;
  }
  if (KeyPressed(input.keys, Key::kEquals) || KeyPressed(input.keys, Key::kKeypadPlus)) {
    volume = volume + kVolumeStep > kVolumeMax ? kVolumeMax : volume + kVolumeStep;
    changed = true;
  }
  if (!changed) return;
  SetSoundLevel(volume, muted);
  state.indicatorFrames = kIndicatorFrames;
}

}  // namespace

FrameView StepStandStill(StandStill& state, FrameInput& input, PauseScope scope) {
  // Taken before the left button is masked below. Remembering the masked value would make a button
  // still held look like a new click in each frame.
  const std::int32_t buttons = input.mouseButtons;
  const bool clicked = (buttons & ~state.lastButtons) != 0;
  state.lastButtons = buttons;
  if (state.buttonSwallowed != 0) {
    if (LeftButtonDown(input)) {
      input.mouseButtons &= ~1;
    } else {
      state.buttonSwallowed = 0;
    }
  }
  // A scene with no pause has none left over, nor a help screen where it has none.
  if (scope != PauseScope::kPlay) state.paused = 0;
  if (scope == PauseScope::kNone) state.help = 0;

  FrameView view = FrameView::kScene;
  // The window being away comes first: no key is read, and pause and help stay as they were for
  // the return.
  if (IsWindowActive() == 0) {
    view = FrameView::kAway;
  } else if (state.help != 0) {
    // The key or click that closes the help does nothing else: this frame still shows the help.
    if (AnyKeyClosesHelp(input) || clicked) {
      state.help = 0;
      if (LeftButtonDown(input)) {
        state.buttonSwallowed = 1;
        input.mouseButtons &= ~1;
      }
    }
    view = FrameView::kHelp;
  } else if (scope != PauseScope::kNone && KeyPressed(input.keys, Key::kH)) {
    state.help = 1;
    // The pause outlives the help, so closing it leads to kPaused and the player resumes with P.
    if (scope == PauseScope::kPlay) state.paused = 1;
    view = FrameView::kHelp;
  } else {
    if (scope == PauseScope::kPlay && PausePressed(input)) TogglePause(state);
    if (state.paused != 0) view = FrameView::kPaused;
  }
  // M, - and = close the help like other keys, so they must not change the sound there.
  if (view == FrameView::kScene || view == FrameView::kPaused) StepSoundKeys(state, input);
  // In the frame that closes the help, state.help is already 0 but the view is still kHelp;
  // testing the view keeps the hold until the next frame.
  SetHolding(state, state.paused != 0 || state.help != 0 || view == FrameView::kHelp);
  return view;
}

bool StepHelpEscape(StandStill& state, FrameInput& input) {
  bool closed = false;
  if (state.help != 0 && IsWindowActive() != 0 && KeyPressed(input.keys, Key::kEscape)) {
    state.help = 0;
    state.escapeSwallowed = 1;
    closed = true;
  }
  // Runs in the closing frame too, so the same Escape is hidden from the host's quit test at once.
  if (state.escapeSwallowed != 0) {
    if (KeyHeld(input.keys, Key::kEscape)) {
      input.keys.count[Key::kEscape] = 0;
    } else {
      state.escapeSwallowed = 0;
    }
  }
  return closed;
}

void SwallowEscape(StandStill& state, FrameInput& input) {
  // With the key up there is nothing to swallow, and setting the flag could eat the next fresh
  // press.
  if (!KeyHeld(input.keys, Key::kEscape)) return;
  state.escapeSwallowed = 1;
  input.keys.count[Key::kEscape] = 0;
}

bool StepLanguageKey(const FrameInput& input, ui::TextId title) {
  if (!KeyPressed(input.keys, Key::kL)) return false;
  const int count = ui::LanguageCount();
  const int next = (ui::FindLanguage(ui::CurrentLanguage()) + 1) % (count > 0 ? count : 1);
  const char* code = ui::LanguageCode(next);
  if (code == nullptr || !ui::SetLanguage(code)) return false;
  RememberLanguage(code);
  // Looked up after SetLanguage, so the title is in the new language.
  SetWindowTitle(ui::Text(title));
  return true;
}

void TogglePause(StandStill& state) { state.paused = state.paused != 0 ? 0 : 1; }

void DrawStillView(FrameView view, const ui::HelpPage& help, const int* tileSheet) {
  switch (view) {
    case FrameView::kScene:
      return;
    case FrameView::kAway:
      DrawStandingStill(1);
      return;
    case FrameView::kPaused:
      DrawStandingStill(1);
      UseFullBrightness();
      DrawText((kScreenWidth - GetTextWidth(ui::Text(ui::TextId::kResumeHint))) / 2, kResumeHintY,
               ui::Text(ui::TextId::kResumeHint), kHintColor, kHintEdge);
      RestoreSceneBrightness();
      return;
    case FrameView::kHelp:
      DrawStandingStill(0);
      UseFullBrightness();
      DrawHelpPage(help, tileSheet);
      RestoreSceneBrightness();
      return;
  }
}

void DrawSoundIndicator(StandStill& state) {
  if (state.indicatorFrames <= 0) return;
  // Counts frames rather than clock time, so the indicator also runs out while the clock is held.
  --state.indicatorFrames;
  int volume = kVolumeMax;
  int muted = 0;
  GetSoundLevel(&volume, &muted);
  UseFullBrightness();
  ui::DrawSoundLevel(volume, muted);
  RestoreSceneBrightness();
}

}  // namespace play

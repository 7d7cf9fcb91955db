// A dialog run frame by frame: one frame's changes of keys, buttons and pad as the events the window sends,
// the same in the runner (`dialogs live`) and in a window that records.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// What the dialog has seen of the input so far: each frame's changes to it become its events.
struct ModalSeen {
  std::uint8_t keys[256];
  int buttons;  // bit 0 left, bit 1 right
  std::uint8_t pad[PadButton::kCount];
};

// One frame's input as the program reads it at the frame's start.
struct ModalFrame {
  const std::uint8_t* keys;  // 256, by the platform's scan code
  int mouseX, mouseY;        // picture pixels
  int buttons;
  const std::uint8_t* pad;  // PadButton::kCount
};

// Every key and its character, both buttons, every pad button, and the frame's typed texts.
constexpr int kMaxModalFrameTexts = 64;
constexpr int kMaxModalFrameEvents = 2 * 256 + 2 + PadButton::kCount + kMaxModalFrameTexts;

struct ModalFrameEvents {
  ModalEvent events[kMaxModalFrameEvents];
  char keyText[kMaxModalFrameEvents][2];  // the characters keys typed, pointed to by their events
  int count;
};

// Takes `now` as seen without events: what is held as a dialog opens was pressed before it.
void TakeModalSeen(ModalSeen& seen, const ModalFrame& now);

// The events of what changed from `seen` to `now`, in the order the window sends them: keys (each key down
// followed by the character a US keyboard without an input method types with it, when textInput and no Ctrl
// is held; a recording's window and `keys type nothing` pass false, their text comes whole), then the mouse
// buttons, then the pad. `out` starts empty; `now` becomes seen.
void CollectModalFrameEvents(ModalSeen& seen, const ModalFrame& now, bool textInput, ModalFrameEvents& out);

// Adds text handed over in the frame (an input method's, a script's `type`) after the frame's other events.
// `text` must stay valid while the events are read. False when the frame holds no more.
bool AppendModalFrameText(ModalFrameEvents& out, const ModalFrame& now, const char* text);

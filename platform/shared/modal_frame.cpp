// A frame's input changes made into dialog events, for both backends.
#include "platform/shared/modal_frame.h"

#include <cstring>

namespace {

// The character a key types on a US keyboard, plain and with Shift.
struct KeyCharacters {
  int key;
  char plain, shifted;
};
// A key without a row, such as 0x01, still gives its down and up events but no text.
constexpr KeyCharacters kKeyCharacters[] = {
    {0x02, '1', '!'}, {0x03, '2', '@'}, {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'}, {0x07, '6', '^'},
    {0x08, '7', '&'}, {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'}, {0x0C, '-', '_'}, {0x0D, '=', '+'},
    {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'}, {0x13, 'r', 'R'}, {0x14, 't', 'T'}, {0x15, 'y', 'Y'},
    {0x16, 'u', 'U'}, {0x17, 'i', 'I'}, {0x18, 'o', 'O'}, {0x19, 'p', 'P'}, {0x1A, '[', '{'}, {0x1B, ']', '}'},
    {0x1E, 'a', 'A'}, {0x1F, 's', 'S'}, {0x20, 'd', 'D'}, {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'}, {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'}, {0x29, '`', '~'},
    {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'}, {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},
    {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'}, {0x34, '.', '>'}, {0x35, '/', '?'}, {0x39, ' ', ' '},
};

bool Shifted(const ModalFrame& now) { return now.keys[Key::kLeftShift] != 0 || now.keys[Key::kRightShift] != 0; }

// Appends one event and returns it for the caller to complete, or nullptr when `out` is full.
// Position and Shift are the frame's, so all its events carry the same ones.
ModalEvent* Push(ModalFrameEvents& out, const ModalFrame& now, ModalEventKind kind, int code) {
  if (out.count >= kMaxModalFrameEvents) return nullptr;
  ModalEvent& e = out.events[out.count++];
  // Clears what an earlier frame left in this slot, such as a stale `text` pointer.
  e = ModalEvent{};
  e.kind = kind;
  e.code = code;
  e.x = now.mouseX;
  e.y = now.mouseY;
  e.shift = Shifted(now);
  return &e;
}

}  // namespace

void TakeModalSeen(ModalSeen& seen, const ModalFrame& now) {
  // `now.keys` is a pointer, so the size has to come from the array in `seen`.
  std::memcpy(seen.keys, now.keys, sizeof seen.keys);
  seen.buttons = now.buttons;
  std::memcpy(seen.pad, now.pad, sizeof seen.pad);
}

void CollectModalFrameEvents(ModalSeen& seen, const ModalFrame& now, bool textInput, ModalFrameEvents& out) {
  out.count = 0;
  const bool ctrl = now.keys[Key::kLeftCtrl] != 0 || now.keys[Key::kRightCtrl] != 0;
  for (int key = 1; key < 256; ++key) {
    // Raw bytes are compared: a held key must keep one nonzero value, as 1 turning into 2 would
    // count as another press.
    if (now.keys[key] == seen.keys[key]) continue;
    const bool down = now.keys[key] != 0;
    if (Push(out, now, down ? ModalEventKind::kKeyDown : ModalEventKind::kKeyUp, key) == nullptr) break;
    if (!down || !textInput || ctrl) continue;
    for (const KeyCharacters& k : kKeyCharacters) {
      if (k.key != key) continue;
      // Read before Push raises the count, so the text row and its event share one index.
      const int slot = out.count;
      ModalEvent* e = Push(out, now, ModalEventKind::kText, 0);
      if (e == nullptr) break;
      out.keyText[slot][0] = Shifted(now) ? k.shifted : k.plain;
      out.keyText[slot][1] = '\0';
      // Points into `out` itself: a copy of `out` would still refer to the original's characters.
      e->text = out.keyText[slot];
    }
  }
  // `bit` is a mask, and also the event's code: with 1 seen and 3 now, only a kMouseDown with code
  // 2 is sent.
  for (int bit = 1; bit <= 2; ++bit) {
    if ((now.buttons & bit) == (seen.buttons & bit)) continue;
    Push(out, now, (now.buttons & bit) != 0 ? ModalEventKind::kMouseDown : ModalEventKind::kMouseUp, bit);
  }
  for (int b = 0; b < PadButton::kCount; ++b) {
    if (now.pad[b] == seen.pad[b]) continue;
    Push(out, now, now.pad[b] != 0 ? ModalEventKind::kPadDown : ModalEventKind::kPadUp, b);
  }
  // Comes last because the loops above still compare against the old state.
  TakeModalSeen(seen, now);
}

bool AppendModalFrameText(ModalFrameEvents& out, const ModalFrame& now, const char* text) {
  // Goes after CollectModalFrameEvents, which sets the count back to 0 and would drop text
  // appended earlier.
  ModalEvent* e = Push(out, now, ModalEventKind::kText, 0);
  if (e == nullptr) return false;
  e->text = text;
  return true;
}

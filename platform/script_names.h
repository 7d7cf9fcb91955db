// The names of keys and pad buttons in replay scripts: one table, which the runner reads scripts with, the
// recorder writes them with, and the tests check both against. Header only, so both floors reach it without
// linking anything.
#pragma once

#include <cstdio>
#include <string_view>

#include "platform/platform.h"

struct ScriptKeyName {
  const char* name;
  int scanCode;
};

// Every named key. Any other scan code is written as its number (two digits at least, so that it never reads as
// a digit key: "01" is scan code 1).
inline constexpr ScriptKeyName kScriptKeyNames[] = {
    {"ESCAPE", Key::kEscape}, {"RETURN", Key::kReturn}, {"SPACE", Key::kSpace},
    {"LSHIFT", Key::kLeftShift}, {"RSHIFT", Key::kRightShift}, {"LCTRL", Key::kLeftCtrl},
    {"RCTRL", Key::kRightCtrl}, {"LALT", Key::kLeftAlt}, {"RALT", Key::kRightAlt},
    {"BACKSPACE", Key::kBackspace}, {"TAB", Key::kTab}, {"LEFT", Key::kLeft}, {"RIGHT", Key::kRight},
    {"UP", Key::kUp}, {"DOWN", Key::kDown},
    {"F1", Key::kF1}, {"F2", Key::kF2}, {"F3", Key::kF3}, {"F4", Key::kF4}, {"F5", Key::kF5}, {"F6", Key::kF6},
    {"F7", Key::kF7}, {"F8", Key::kF8}, {"F9", Key::kF9}, {"F10", Key::kF10}, {"F11", Key::kF11},
    {"F12", Key::kF12},
    {"A", Key::kA}, {"B", Key::kB}, {"C", Key::kC}, {"D", Key::kD}, {"E", Key::kE}, {"F", Key::kF},
    {"G", Key::kG}, {"H", Key::kH}, {"I", Key::kI}, {"J", Key::kJ}, {"K", Key::kK}, {"L", Key::kL},
    {"M", Key::kM}, {"N", Key::kN}, {"O", Key::kO}, {"P", Key::kP}, {"Q", Key::kQ}, {"R", Key::kR},
    {"S", Key::kS}, {"T", Key::kT}, {"U", Key::kU}, {"V", Key::kV}, {"W", Key::kW}, {"X", Key::kX},
    {"Y", Key::kY}, {"Z", Key::kZ},
    {"1", Key::k1}, {"2", Key::k1 + 1}, {"3", Key::k1 + 2}, {"4", Key::k1 + 3}, {"5", Key::k1 + 4},
    {"6", Key::k1 + 5}, {"7", Key::k1 + 6}, {"8", Key::k1 + 7}, {"9", Key::k1 + 8}, {"0", Key::k0},
};

struct ScriptPadName {
  const char* name;
  int button;
};

// The pad's buttons, in PadButton order (kScriptPadNames[b].button == b).
inline constexpr ScriptPadName kScriptPadNames[PadButton::kCount] = {
    {"A", PadButton::kA}, {"B", PadButton::kB}, {"X", PadButton::kX}, {"Y", PadButton::kY},
    {"BACK", PadButton::kBack}, {"START", PadButton::kStart}, {"LEFTSHOULDER", PadButton::kLeftShoulder},
    {"RIGHTSHOULDER", PadButton::kRightShoulder}, {"DPUP", PadButton::kUp}, {"DPDOWN", PadButton::kDown},
    {"DPLEFT", PadButton::kLeft}, {"DPRIGHT", PadButton::kRight},
};

// Called by the script reader: the scan code a key word names (a name of the table, or a number of two or more
// digits from 0 to 255); -1 when it names none.
inline int ScriptKeyCode(std::string_view word) {
  for (const ScriptKeyName& k : kScriptKeyNames) {
    if (word == k.name) return k.scanCode;
  }
  if (word.size() < 2) return -1;
  int code = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return -1;
    code = code * 10 + (c - '0');
    if (code > 255) return -1;
  }
  return code;
}

// Called by the recorder: the word for a scan code (0 to 255, clamped), the table's name or the number written
// into `buf`.
inline const char* ScriptKeyWord(int scanCode, char buf[8]) {
  for (const ScriptKeyName& k : kScriptKeyNames) {
    if (k.scanCode == scanCode) return k.name;
  }
  std::snprintf(buf, 8, "%02d", scanCode < 0 ? 0 : (scanCode > 255 ? 255 : scanCode));
  return buf;
}

// Called by the script reader: the PadButton a word names; -1 when none.
inline int ScriptPadButton(std::string_view word) {
  for (const ScriptPadName& b : kScriptPadNames) {
    if (word == b.name) return b.button;
  }
  return -1;
}

// A small program on the real SDL backend for the window tests and the idle benchmark: draws a test picture
// and reports on stdout what reaches it (keys, clicks and releases, dialog results, frame count).
//
// Usage: nubera-sdl-probe [--animate] [--frames N] [--message]
//   Escape ends it (exit code 0); M opens a message box, I a line input, at any time.
#include <cstdio>
#include <cstring>
#include <cstdlib>

#include "platform/platform.h"
#include "ui/dialog.h"
#include "platform/shared/shared.h"

namespace {

// An 8-pixel checkerboard the window tests look for in the window's icon property.
constexpr int kIconSize = 64;
std::uint32_t g_icon[kIconSize * kIconSize];

void MakeIcon() {
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      g_icon[y * kIconSize + x] = ((x / 8 + y / 8) % 2 != 0) ? 0xFF2060E0u : 0xFFF0C020u;
    }
  }
}

constexpr const char* kMessageText =
    "データが開けません。ファイル名の入力を誤ったか、ファイルが存在しません。ステージ選択画面にもどります。";

void Report(const char* line) {
  std::fputs(line, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void DrawTestPicture(int frame, bool animate, int mouseX, int mouseY) {
  static const std::uint32_t kBars[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF, 0x808080};
  for (int i = 0; i < 8; ++i) FillCanvasRect(i * 80, 0, 80, 120, kBars[i]);
  FillCanvasRect(0, 120, kScreenWidth, 360, 0x203040);
  // One-pixel white stripes on every even column of rows 420..439: how evenly a scaled window spreads columns.
  for (int x = 0; x < kScreenWidth; x += 2) FillCanvasRect(x, 420, 1, 20, 0xFFFFFF);
  DrawText(40, 160, "ヌベラシューター バックエンド試験", MakeColor(255, 255, 255), 0);
  // A still probe shows the same picture every frame: the idle benchmark's still case.
  if (animate) DrawTextFormat(40, 190, MakeColor(255, 255, 0), "フレーム %d", frame);
  const int boxX = animate ? (frame * 4) % (kScreenWidth - 40) : 300;
  FillCanvasRect(boxX, 300, 40, 40, 0xF08020);
  FillCanvasRect(mouseX - 3, mouseY, 7, 1, 0xFFFFFF);
  FillCanvasRect(mouseX, mouseY - 3, 1, 7, 0xFFFFFF);
}

}  // namespace

int main(int argc, char** argv) {
  bool animate = false;
  bool messageAtStart = false;
  long frameLimit = -1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--animate") == 0) {
      animate = true;
    } else if (std::strcmp(argv[i], "--message") == 0) {
      messageAtStart = true;
    } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frameLimit = std::strtol(argv[++i], nullptr, 10);
    } else {
      std::fprintf(stderr, "usage: %s [--animate] [--frames N] [--message]\n", argv[0]);
      return 2;
    }
  }
  MakeIcon();
  SetProgramIcon(g_icon, kIconSize);
  ChangeWindowMode(1);
  SetLogOutput(0);
  if (PlatformInit() == -1) return -1;
  if (SetDrawTarget(kDrawTargetBackBuffer) != 0) return -1;
  SetArchiveExtension("pack");
  SetWindowTitle("ヌベラ試験");
  SetWindowIcon(101);

  std::uint8_t previous[256] = {};
  std::uint8_t keys[256] = {};
  int previousButtons = 0;
  long frame = 0;
  int firstTick = 0;
  char line[512];
  while (ProcessMessage() == 0) {
    ClearScreen();
    ReadKeyboard(keys);
    int mx = 0;
    int my = 0;
    GetMousePosition(&mx, &my);
    const int buttons = GetMouseButtons();
    for (int k = 0; k < 256; ++k) {
      if (keys[k] != 0 && previous[k] == 0) {
        std::snprintf(line, sizeof line, "key %d", k);
        Report(line);
      }
    }
    if ((buttons & 1) != 0 && (previousButtons & 1) == 0) {
      std::snprintf(line, sizeof line, "click %d %d", mx, my);
      Report(line);
    } else if ((buttons & 1) == 0 && (previousButtons & 1) != 0) {
      std::snprintf(line, sizeof line, "release %d %d", mx, my);
      Report(line);
    }
    previousButtons = buttons;
    if (keys[Key::kEscape] != 0) break;
    DrawTestPicture(static_cast<int>(frame), animate, mx, my);
    FlipScreen();
    if (frame == 0) {
      firstTick = GetTickMs();
      Report("ready");
    }
    ++frame;
    if (messageAtStart || (keys[Key::kM] != 0 && previous[Key::kM] == 0)) {
      messageAtStart = false;
      Report("message open");
      ShowMessageBox("エラー", kMessageText, MessageIcon::kError);
      Report("message closed");
    }
    if (keys[Key::kN] != 0 && previous[Key::kN] == 0) {
      Report("message open");
      ShowMessageBox("セーブ", "正常にセーブされました。", MessageIcon::kInformation);
      Report("message closed");
    }
    if (keys[Key::kI] != 0 && previous[Key::kI] == 0) {
      char text[kInputTextBufferSize] = "unchanged";
      Report("input open");
      const int result = InputText(110, 305, 40, text, sizeof text, 1);
      std::snprintf(line, sizeof line, "input %d [%s]", result, text);
      Report(line);
    }
    std::memcpy(previous, keys, sizeof previous);
    if (frameLimit >= 0 && frame >= frameLimit) break;
  }
  std::snprintf(line, sizeof line, "frames %ld ms %d", frame, GetTickMs() - firstTick);
  Report(line);
  PlatformEnd();
  return 0;
}

// Start-up, end, frame boundaries, the shown picture and the clock of the headless backend.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/asset_file.h"
#include "common/printable_text.h"
#include "common/text_encoding.h"
#include "platform/headless/headless_internal.h"
#include "platform/shared/shared.h"

namespace headless_detail {

Script g_script;
Run g_run;

namespace {

std::uint32_t g_shown[kScreenWidth * kScreenHeight];
std::FILE* g_frameOutput = nullptr;

// The shown picture as PNG, bytes in R, G, B order so no alpha channel can come from the unused byte.
bool WritePng(const char* path) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 24, SDL_PIXELFORMAT_RGB24);
  if (surface == nullptr) return false;
  for (int y = 0; y < kScreenHeight; ++y) {
    std::uint8_t* row = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::uint32_t p = g_shown[y * kScreenWidth + x];
      row[3 * x] = static_cast<std::uint8_t>(p >> 16);
      row[3 * x + 1] = static_cast<std::uint8_t>(p >> 8);
      row[3 * x + 2] = static_cast<std::uint8_t>(p);
    }
  }
  std::FILE* file = OpenOutputFile(path);
  SDL_RWops* out = file != nullptr ? SDL_RWFromFP(file, SDL_TRUE) : nullptr;
  if (out == nullptr && file != nullptr) std::fclose(file);
  const bool ok = out != nullptr && IMG_SavePNG_RW(surface, out, 1) == 0;
  SDL_FreeSurface(surface);
  return ok;
}

void WriteDump(const FrameOutput& out, int frame) {
  std::FILE* f = OpenOutputFile(out.path.c_str());
  if (f == nullptr) {
    std::fprintf(stderr, "nubera-replay: cannot write the dump %s\n",
                 PrintableText(out.path.data(), out.path.size()).c_str());
    return;
  }
  if (g_run.dumpWriter != nullptr) {
    g_run.dumpWriter(f, frame);
  } else {
    std::fprintf(f, "{\"frame\":%d}\n", frame);
  }
  std::fclose(f);
}

}  // namespace

void ResetAll() {
  CloseEventFile();
  ReleaseSounds();
  ResetAssetFailures();
  ClearEventMemory();
  g_script.seed = 1;
  g_script.clockMs = 0;
  g_script.rands.clear();
  g_script.inputs.clear();
  g_script.answers.clear();
  g_script.questionAnswers.clear();
  g_script.typed.clear();
  g_script.dialogsLiveFrame = -1;
  g_script.keysTypeNothing = false;
  g_script.language = "ja";
  g_script.ticks.clear();
  g_script.drops.clear();
  ClearDroppedFiles();
  g_script.shots.clear();
  g_script.dumps.clear();
  g_script.eventsPath.clear();
  g_script.closeFrame = -1;
  g_script.laterCloses.clear();
  g_script.nextLaterClose = 0;
  g_script.signalCloses.clear();
  const DumpWriter writer = g_run.dumpWriter;
  g_run = Run{};
  g_run.dumpWriter = writer;
  std::memset(g_shown, 0, sizeof g_shown);
  SeedRandom(1);
}

void ApplyDueInput() {
  while (g_run.nextInput < g_script.inputs.size() && g_script.inputs[g_run.nextInput].frame <= g_run.frame) {
    const InputChange& c = g_script.inputs[g_run.nextInput];
    switch (c.kind) {
      case InputKind::kKey:
        g_run.keys[c.a] = static_cast<std::uint8_t>(c.b);
        break;
      case InputKind::kMouse:
        g_run.mouseX = c.a;
        g_run.mouseY = c.b;
        break;
      case InputKind::kButton:
        g_run.mouseButtons = c.a != 0 ? (g_run.mouseButtons | c.b) : (g_run.mouseButtons & ~c.b);
        break;
      case InputKind::kFocus:
        g_run.away = c.a == 0;
        UpdateStandingStill();
        break;
      case InputKind::kPadAttach:
        SetPadAttached(c.a != 0);
        break;
      case InputKind::kPadButton:
        SetPadButton(c.a, c.b != 0);
        break;
      case InputKind::kPadAxis:
        SetPadAxis(c.a, c.b);
        break;
    }
    ++g_run.nextInput;
  }
  HandOverDueDrops();
}

void WriteFrameOutputs(int frame) {
  // A frame ends twice only when the program stayed after a close (KeepWindowOpen): its outputs are taken once.
  for (FrameOutput& shot : g_script.shots) {
    if (shot.frame != frame || shot.written) continue;
    if (!WritePng(shot.path.c_str()))
      std::fprintf(stderr, "nubera-replay: cannot write the screenshot %s\n",
                   PrintableText(shot.path.data(), shot.path.size()).c_str());
    shot.written = true;  // reached; a failed write has been reported above
  }
  for (FrameOutput& dump : g_script.dumps) {
    if (dump.frame != frame || dump.written) continue;
    WriteDump(dump, frame);
    dump.written = true;
  }
}

void RunnerError(const char* message) {
  std::fprintf(stderr, "nubera-replay: %s\n", message);
  std::fflush(stderr);
  std::exit(HeadlessFinish(kRunnerErrorExitCode));
}

void UpdateStandingStill() {
  const bool hold = g_run.away || g_run.programHold;
  if (hold && !g_run.timeHeld) HoldPicture(g_shown);
  g_run.timeHeld = hold;
}

void KeepShownPicture(const std::uint32_t* pixels) { std::memcpy(g_shown, pixels, sizeof g_shown); }

void AddWaitMs(std::int64_t add) {
  // Bounded far below overflow: one wait is at most a day, and a run cannot make 2^40 of them.
  if (add < 0) return;
  if (add > 86400000) add = 86400000;
  g_run.waitMs += add;
}

}  // namespace headless_detail

using namespace headless_detail;

int ChangeWindowMode(int) { return 0; }
int SetLogOutput(int) { return 0; }

int PlatformInit() {
  ResetAssetFailures();
  char error[256];
  if (!SharedInit(error, static_cast<int>(sizeof error))) {
    std::fprintf(stderr, "nubera: %s\n", error);
    return -1;
  }
  SeedRandom(g_script.seed);
  // Japanese whatever the environment or the player's settings say, unless the script chose another.
  if (!UseLanguage(g_script.language.c_str()) && g_script.language != "ja") {
    const std::string message = "the script's language " + g_script.language + " has no texts";
    RunnerError(message.c_str());
  }
  // The line input counts Shift-JIS bytes; opening the converter now keeps that allocation out of the loop.
  char warm[8] = "\xE3\x81\x82";
  TruncateToShiftJisBytes(warm, 2);
  return 0;
}

int PlatformEnd() {
  ReleaseSounds();
  SharedEnd();
  CloseAllAssetArchives();
  return 0;
}

int SetDrawTarget(int target) { return target == kDrawTargetBackBuffer ? 0 : -1; }

int SetArchiveExtension(const char* extension) {
  if (extension == nullptr) return -1;
  SetAssetArchiveExtension(extension);
  return 0;
}

int SetWindowTitle(const char*) { return 0; }
void RememberLanguage(const char*) {}
int SetWindowIcon(int) { return 0; }
int SetProgramIcon(const std::uint32_t* argb, int size) {
  return argb != nullptr && size >= 1 && size <= kMaxProgramIconSize ? 0 : -1;
}

void ExitProgram(int code) {
  HeadlessFinish(code);
  std::fflush(nullptr);
  std::exit(code);
}

int ProcessMessage() {
  if (g_run.closed) return 1;
  PrepareTextForLoop();
  CloseAssetFailures();
  // The first call ends start-up (frame 0), every later one the frame being run.
  const int ended = g_run.frame;
  WriteFrameOutputs(ended);
  if (g_script.closeFrame >= 0 && ended >= g_script.closeFrame) {
    g_run.closed = true;
    return 1;
  }
  // A close past the cap does not lift it: no script runs for ever.
  if (ended >= g_limits.frameCap) {
    if (g_script.closeFrame < 0 && g_run.withdrawnClose >= 0) {
      std::fprintf(stderr,
                   "nubera-replay: the close of frame %d was answered cancel (the program stayed) and no later close "
                   "came; the program still runs after frame %d\n",
                   g_run.withdrawnClose, ended);
    } else if (g_script.closeFrame < 0) {
      std::fprintf(stderr, "nubera-replay: no close line and the program still runs after frame %d\n", ended);
    } else {
      std::fprintf(stderr, "nubera-replay: the program still runs after frame %d, the most a run may last\n", ended);
    }
    std::fflush(stderr);
    std::exit(HeadlessFinish(kFrameCapExitCode));
  }
  g_run.frame = ended + 1;
  ApplyDueInput();
  return 0;
}

bool KeepWindowOpen() {
  // An end signal is not asked about, as in the window: the program ends.
  for (int frame : g_script.signalCloses) {
    if (frame == g_script.closeFrame) return false;
  }
  // The script's close is spent: the run goes on until its next close, the program's end or the frame cap.
  g_run.closed = false;
  g_run.withdrawnClose = g_script.closeFrame;
  g_script.closeFrame = -1;
  if (g_script.nextLaterClose < g_script.laterCloses.size()) {
    g_script.closeFrame = g_script.laterCloses[g_script.nextLaterClose++];
  }
  return true;
}

int ProcessMessageInWait() {
  AddWaitMs(1);
  return g_run.closed ? 1 : 0;
}

int FlipScreen() {
  const std::uint32_t* canvas = CanvasPixels();
  if (canvas != nullptr) std::memcpy(g_shown, canvas, sizeof g_shown);
  if (!g_run.timeHeld) ++g_run.flips;
  if (g_frameOutput != nullptr &&
      (std::fwrite(g_shown, sizeof g_shown, 1, g_frameOutput) != 1 || std::fflush(g_frameOutput) != 0)) {
    g_frameOutput = nullptr;
    RunnerError("the pictures could not be handed over (--frames): their reader has gone");
  }
  return 0;
}

int GetTickMs() {
  // A recorded session's clock: the frame's `ticks` values in order, then its last one again.
  if (g_run.tickFrame != g_run.frame) {
    // Frames only move forward, so the values of earlier frames are passed over once.
    std::size_t first = g_run.tickFrame < 0 ? 0 : g_run.tickEnd;
    while (first < g_script.ticks.size() && g_script.ticks[first].frame < g_run.frame) ++first;
    std::size_t end = first;
    while (end < g_script.ticks.size() && g_script.ticks[end].frame == g_run.frame) ++end;
    g_run.tickFrame = g_run.frame;
    g_run.tickFirst = first;
    g_run.tickEnd = end;
    g_run.tickCalls = 0;
  }
  if (g_run.tickFirst < g_run.tickEnd) {
    const std::size_t count = g_run.tickEnd - g_run.tickFirst;
    const std::size_t i = g_run.tickCalls < count ? g_run.tickCalls : count - 1;
    ++g_run.tickCalls;
    const std::uint32_t value = g_script.ticks[g_run.tickFirst + i].value;
    if (g_run.tickCalls == count) g_run.tickWaitMark = g_run.waitMs;
    // Past the frame's values the clock stays at the last one, except that waits still move it: a wait
    // polling for a time the values never reach would otherwise hold the run for good.
    if (g_run.tickCalls <= count) return static_cast<int>(value);
    return static_cast<int>(value + static_cast<std::uint32_t>(g_run.waitMs - g_run.tickWaitMark));
  }
  // floor(flips * 1000 / 60): flips stay below 2^40 in any run, so the product cannot overflow.
  const std::int64_t ms = g_run.baseMs + g_run.flips * 1000 / 60 + g_run.waitMs;
  return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms)));
}

void HeadlessSetDumpWriter(DumpWriter writer) { g_run.dumpWriter = writer; }

void HeadlessSetFrameOutput(std::FILE* out) { g_frameOutput = out; }

int HeadlessFinish(int exitCode) {
  if (g_run.finished) return exitCode;
  g_run.finished = true;
  LogExitEvent(exitCode);
  CloseEventFile();
  for (const FrameOutput& shot : g_script.shots) {
    if (!shot.written)
      std::fprintf(stderr, "nubera-replay: screenshot %s not written: the run ended in frame %d\n",
                   PrintableText(shot.path.data(), shot.path.size()).c_str(), g_run.frame);
  }
  for (const FrameOutput& dump : g_script.dumps) {
    if (!dump.written)
      std::fprintf(stderr, "nubera-replay: dump %s not written: the run ended in frame %d\n",
                   PrintableText(dump.path.data(), dump.path.size()).c_str(), g_run.frame);
  }
  return exitCode;
}

const std::uint32_t* HeadlessShownPicture() { return g_shown; }
const std::uint32_t* HeadlessDrawingPicture() { return CanvasPixels(); }

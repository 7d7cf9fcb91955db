// nubera-soakgen: writes a long seeded random replay script that wanders through every scene of the game or the editor.
//   nubera-soakgen game|editor SEED FRAMES [DUMP_EVERY]
// The script ends with Escape held on frame FRAMES, and a close line just after it as a backstop.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A small generator of our own, so a seed gives the same script with every standard library.
std::uint64_t g_state = 0;

std::uint64_t Next() {
  g_state += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = g_state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
bool Chance(int percent) { return Below(100) < percent; }

// Names typed at the prompts: a stage the soak folder holds, one it does not, the longest name the entry
// takes (20 double-byte characters), an empty name and one that would leave the stage folder.
const char* const kNames[] = {"soak", "soak", "nothing", "東西南北春夏秋冬上下左右前後天地山川海空", "", "../soak", "soak2"};

void Answer() {
  if (Chance(20)) {
    std::printf("cancel\n");
  } else {
    std::printf("text \"%s\"\n", kNames[Below(static_cast<int>(sizeof kNames / sizeof kNames[0]))]);
  }
}

// One key pressed at frame f and let go `hold` frames later.
void Tap(int f, const char* key, int hold) {
  std::printf("at %d\nkey %s down\nat %d\nkey %s up\n", f, key, f + hold, key);
}

// The game: the title needs Return, the select takes A..G and F1..F3, a stage takes Z, X, the arrows,
// Shift, the mouse and Space. The script does not know the scene, so it keeps offering all of them.
int GameStep(int f) {
  const int roll = Below(1000);
  if (roll < 40) {
    Tap(f, "RETURN", 1);
  } else if (roll < 140) {
    static const char* const kStageKeys[] = {"A", "B", "C", "D", "E", "F"};
    Tap(f, kStageKeys[Below(6)], 1);
  } else if (roll < 160) {
    Tap(f, "G", 1);
    Answer();
  } else if (roll < 175) {
    Tap(f, Chance(50) ? "F1" : "F2", 1);
  } else if (roll < 178) {
    Tap(f, "F3", 1);
  } else if (roll < 200) {
    Tap(f, "SPACE", 1);
  } else if (roll < 550) {
    Tap(f, Chance(50) ? "Z" : "X", Between(1, 3));
  } else if (roll < 750) {
    static const char* const kArrows[] = {"LEFT", "RIGHT", "UP", "DOWN"};
    const int hold = Between(5, 60);
    if (Chance(25)) std::printf("at %d\nkey LSHIFT down\nat %d\nkey LSHIFT up\n", f, f + hold);
    Tap(f, kArrows[Below(4)], hold);
  } else {
    std::printf("at %d\nmouse %d %d\n", f, Between(-20, 660), Between(-20, 500));
    if (Chance(10)) std::printf("button down\nat %d\nbutton up\n", f + Between(1, 10));
  }
  return f + Between(1, 40);
}

struct Area {
  int left, top, right, bottom;
};

// The editor: paint strokes over the grid, the palette, the paddle and speed choices, Add and Erase, and
// the toolbar; New and Open take an answer. A toolbar press lasts one frame, as one command a frame runs.
int EditorStep(int f) {
  constexpr Area kGrid = {0, 0, 474, 474}, kPalette = {475, 75, 625, 225}, kChoices = {428, 309, 618, 393},
                 kModes = {468, 14, 613, 37};
  const int roll = Below(1000);
  auto Point = [](const Area& a) {
    std::printf("mouse %d %d\n", Between(a.left, a.right), Between(a.top, a.bottom));
  };
  if (roll < 450) {
    std::printf("at %d\n", f);
    Point(kGrid);
    std::printf("button down\n");
    const int steps = Between(0, 8);
    for (int i = 1; i <= steps; ++i) {
      std::printf("at %d\n", f + 2 * i);
      Point(kGrid);
    }
    std::printf("at %d\nbutton up\n", f + 2 * steps + 1);
    return f + 2 * steps + Between(2, 10);
  }
  if (roll < 800) {
    std::printf("at %d\n", f);
    Point(roll < 650 ? kPalette : (roll < 750 ? kChoices : kModes));
    std::printf("button down\nat %d\nbutton up\n", f + Between(1, 3));
    return f + Between(4, 12);
  }
  if (roll < 900) {
    static const int kToolbarX[] = {26, 100, 175, 290};  // New, Save, Open, Clear
    const int which = Below(4);
    std::printf("at %d\nmouse %d %d\nbutton down\nat %d\nbutton up\n", f, kToolbarX[which], Between(0, 26), f + 1);
    if (which == 0 || which == 2) Answer();
    return f + Between(3, 10);
  }
  if (roll < 980) {
    const char* key = Chance(60) ? "Z" : "Y";
    std::printf("at %d\nkey LCTRL down\n", f);
    if (Chance(20)) std::printf("key LSHIFT down\n");
    std::printf("key %s down\nat %d\nkey %s up\nkey LCTRL up\nkey LSHIFT up\n", key, f + 1, key);
    return f + Between(3, 8);
  }
  std::printf("at %d\nmouse %d %d\n", f, Between(-50, 700), Between(-50, 530));
  return f + Between(1, 5);
}

}  // namespace

int main(int argc, char** argv) {
  const bool game = argc >= 4 && std::strcmp(argv[1], "game") == 0;
  const bool editor = argc >= 4 && std::strcmp(argv[1], "editor") == 0;
  if (!game && !editor) {
    std::fprintf(stderr, "usage: nubera-soakgen game|editor SEED FRAMES [DUMP_EVERY]\n");
    return 2;
  }
  g_state = std::strtoull(argv[2], nullptr, 10);
  const int frames = std::atoi(argv[3]);
  const int dumpEvery = argc >= 5 ? std::atoi(argv[4]) : 0;
  if (frames < 10 || dumpEvery < 0) {
    std::fprintf(stderr, "nubera-soakgen: FRAMES must be 10 or more, DUMP_EVERY 0 or more\n");
    return 2;
  }
  std::printf("# soak script: %s, seed %s, %d frames\nseed %s\n", argv[1], argv[2], frames, argv[2]);
  if (dumpEvery > 0) {
    for (int f = dumpEvery; f < frames; f += dumpEvery) std::printf("dump %d dump-%d.json\n", f, f);
  }
  // The game's title waits for Return; start there so the first minute already plays.
  int f = 2;
  if (game) Tap(f, "RETURN", 1), f += 30;
  // Inputs stop well before the end so nothing is still held when Escape comes.
  while (f < frames - 80) f = game ? GameStep(f) : EditorStep(f);
  std::printf("at %d\nkey ESCAPE down\nclose %d\n", frames, frames + 1);
  return 0;
}

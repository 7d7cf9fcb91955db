// The SDL backend's gamepad in a real window under Xvfb, driven through SDL's virtual joystick API: pads
// plugged in and pulled out while the window runs, a pad SDL knows only from SDL_GAMECONTROLLERCONFIG, the
// dialogs, and the game's title passed with A.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "game/game.h"
#include "platform/platform.h"
#include "ui/dialog.h"
#include "platform/sdl/sdl_internal.h"

namespace {

// The unknown pad: a plain joystick whose buttons SDL cannot name; SDL_GAMECONTROLLERCONFIG names them, in
// an order unlike any pad's, so a button read by its raw number would read wrong.
constexpr const char* kUnknownPadName = "nubera test stick";
constexpr const char* kUnknownPadLayout =
    "a:b5,b:b4,x:b3,y:b2,back:b1,start:b0,leftshoulder:b6,rightshoulder:b7,dpup:b8,dpdown:b9,dpleft:b10,"
    "dpright:b11,leftx:a1,lefty:a0,";
constexpr int kUnknownPadButtons = 12;
// The raw button of the unknown pad behind each platform button (PadButton order).
constexpr int kUnknownPadRaw[PadButton::kCount] = {5, 4, 3, 2, 1, 0, 6, 7, 8, 9, 10, 11};

// A virtual pad: a game controller that SDL maps by itself, or the unknown stick.
struct VirtualPad {
  int deviceIndex = -1;
  SDL_Joystick* joystick = nullptr;
};

VirtualPad Attach(bool known, const char* name = "nubera test pad") {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = known ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
  desc.naxes = known ? SDL_CONTROLLER_AXIS_MAX : 2;
  desc.nbuttons = known ? SDL_CONTROLLER_BUTTON_MAX : kUnknownPadButtons;
  desc.name = known ? name : kUnknownPadName;
  VirtualPad pad;
  pad.deviceIndex = SDL_JoystickAttachVirtualEx(&desc);
  if (pad.deviceIndex >= 0) pad.joystick = SDL_JoystickOpen(pad.deviceIndex);
  return pad;
}

void Detach(VirtualPad& pad) {
  const SDL_JoystickID id = SDL_JoystickInstanceID(pad.joystick);
  SDL_JoystickClose(pad.joystick);
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }
  pad.joystick = nullptr;
}

// A known pad's buttons are SDL's controller buttons in SDL's own numbering.
int KnownRaw(int platformButton) {
  constexpr int kRaw[PadButton::kCount] = {
      SDL_CONTROLLER_BUTTON_A,           SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
      SDL_CONTROLLER_BUTTON_Y,           SDL_CONTROLLER_BUTTON_BACK,       SDL_CONTROLLER_BUTTON_START,
      SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_DPAD_UP,
      SDL_CONTROLLER_BUTTON_DPAD_DOWN,   SDL_CONTROLLER_BUTTON_DPAD_LEFT,  SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
  return kRaw[platformButton];
}

struct PadRead {
  int attached;
  std::string buttons;  // PadButton order, '1' down
  int x, y;
};

// One frame boundary, then what the program reads.
PadRead Frame() {
  ProcessMessage();
  std::uint8_t buttons[PadButton::kCount];
  PadRead r{0, "", 0, 0};
  r.attached = ReadGamepad(buttons, &r.x, &r.y);
  for (std::uint8_t b : buttons) r.buttons += b != 0 ? '1' : '0';
  return r;
}

std::string Only(int button) {
  std::string s(PadButton::kCount, '0');
  s[static_cast<std::size_t>(button)] = '1';
  return s;
}

const std::string kNone(PadButton::kCount, '0');

// The unknown stick's GUID, learnt from SDL before the platform starts, so the mapping can be handed to
// SDL the way a player would: in SDL_GAMECONTROLLERCONFIG. Mappings name a pad by its GUID without the
// checksum of its name (hex digits 4 to 7), as SDL's own database does.
std::string UnknownPadGuid() {
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return "";
  VirtualPad pad = Attach(false);
  char guid[64] = "";
  if (pad.deviceIndex >= 0) SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(pad.deviceIndex), guid, sizeof guid);
  if (pad.joystick != nullptr) Detach(pad);
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  std::string text = guid;
  if (text.size() == 32) text.replace(4, 4, "0000");
  return text;
}

class SdlPad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char dir[] = "/tmp/nubera-sdl-pad-test-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    ASSERT_EQ(chdir(dir), 0);
    setenv("XDG_RUNTIME_DIR", dir, 1);
    if (std::getenv("SDL_AUDIODRIVER") == nullptr) setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string guid = UnknownPadGuid();
    ASSERT_FALSE(guid.empty()) << SDL_GetError();
    const std::string mapping = guid + "," + kUnknownPadName + "," + kUnknownPadLayout;
    setenv("SDL_GAMECONTROLLERCONFIG", mapping.c_str(), 1);
    ChangeWindowMode(1);
    ASSERT_EQ(PlatformInit(), 0);
    ASSERT_EQ(SetDrawTarget(kDrawTargetBackBuffer), 0);
  }
  static void TearDownTestSuite() { PlatformEnd(); }

  // Every test starts with no pad attached and nothing pending: the frames read the queue until the pad an
  // earlier test pulled out is gone, within two seconds.
  void SetUp() override {
    const Uint32 deadline = SDL_GetTicks() + 2000;
    int attached = Frame().attached;
    while (attached != 0 && SDL_GetTicks() < deadline) {
      SDL_Delay(10);
      attached = Frame().attached;
    }
    ASSERT_EQ(attached, 0) << "a pad of an earlier test is still attached";
  }
};

TEST_F(SdlPad, APadPluggedInReadsEveryButtonAndTheStickAndHoldsNothingWhenPulledOut) {
  EXPECT_EQ(ReadGamepad(nullptr, nullptr, nullptr), 0);
  VirtualPad pad = Attach(true);
  ASSERT_NE(pad.joystick, nullptr) << SDL_GetError();
  PadRead r = Frame();
  EXPECT_EQ(r.attached, 1);
  EXPECT_EQ(r.buttons, kNone);
  for (int b = 0; b < PadButton::kCount; ++b) {
    SDL_JoystickSetVirtualButton(pad.joystick, KnownRaw(b), SDL_PRESSED);
    EXPECT_EQ(Frame().buttons, Only(b)) << "button " << b;
    EXPECT_EQ(Frame().buttons, Only(b)) << "held " << b;
    SDL_JoystickSetVirtualButton(pad.joystick, KnownRaw(b), SDL_RELEASED);
    EXPECT_EQ(Frame().buttons, kNone) << "button " << b;
  }
  SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_GUIDE, SDL_PRESSED);
  EXPECT_EQ(Frame().buttons, kNone) << "buttons the programs do not use read as nothing";
  SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_GUIDE, SDL_RELEASED);

  SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
  SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_LEFTY, 20000);
  SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_RIGHTX, 30000);
  r = Frame();
  EXPECT_EQ(r.x, -32768);
  EXPECT_EQ(r.y, 20000);

  // Pulled out with a button held and the stick pushed: nothing stays held.
  SDL_JoystickSetVirtualButton(pad.joystick, KnownRaw(PadButton::kRight), SDL_PRESSED);
  EXPECT_EQ(Frame().buttons, Only(PadButton::kRight));
  Detach(pad);
  r = Frame();
  EXPECT_EQ(r.attached, 0);
  EXPECT_EQ(r.buttons, kNone);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 0);
}

TEST_F(SdlPad, APressBetweenTwoFramesReadsAsDownForOneFrame) {
  VirtualPad pad = Attach(true);
  ASSERT_NE(pad.joystick, nullptr);
  Frame();
  SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_X, SDL_PRESSED);
  SDL_JoystickUpdate();  // SDL sees the press ...
  SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_X, SDL_RELEASED);
  SDL_JoystickUpdate();  // ... and the release before the next frame
  EXPECT_EQ(Frame().buttons, Only(PadButton::kX));
  EXPECT_EQ(Frame().buttons, kNone);
  Detach(pad);
  Frame();
}

TEST_F(SdlPad, TheFirstPadAttachedIsUsedAndTheNextTakesOverWhenItIsPulledOut) {
  VirtualPad first = Attach(true, "nubera first pad");
  ASSERT_NE(first.joystick, nullptr);
  Frame();
  VirtualPad second = Attach(true, "nubera second pad");
  ASSERT_NE(second.joystick, nullptr);
  SDL_JoystickSetVirtualButton(second.joystick, SDL_CONTROLLER_BUTTON_B, SDL_PRESSED);
  EXPECT_EQ(Frame().buttons, kNone) << "the second pad is not the one in use";
  SDL_JoystickSetVirtualButton(first.joystick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  EXPECT_EQ(Frame().buttons, Only(PadButton::kA));

  Detach(first);
  PadRead r = Frame();
  EXPECT_EQ(r.attached, 1) << "the second pad took over";
  EXPECT_EQ(r.buttons, kNone) << "nothing of the first stays held";
  SDL_JoystickSetVirtualButton(second.joystick, SDL_CONTROLLER_BUTTON_B, SDL_RELEASED);
  Frame();
  SDL_JoystickSetVirtualButton(second.joystick, SDL_CONTROLLER_BUTTON_Y, SDL_PRESSED);
  EXPECT_EQ(Frame().buttons, Only(PadButton::kY));
  Detach(second);
  EXPECT_EQ(Frame().attached, 0);
}

TEST_F(SdlPad, APadSdlDoesNotKnowIsNamedBySdlGameControllerConfig) {
  VirtualPad pad = Attach(false);
  ASSERT_NE(pad.joystick, nullptr);
  ASSERT_EQ(Frame().attached, 1) << "mapped by SDL_GAMECONTROLLERCONFIG";
  for (int b = 0; b < PadButton::kCount; ++b) {
    SDL_JoystickSetVirtualButton(pad.joystick, kUnknownPadRaw[b], SDL_PRESSED);
    EXPECT_EQ(Frame().buttons, Only(b)) << "raw button " << kUnknownPadRaw[b];
    SDL_JoystickSetVirtualButton(pad.joystick, kUnknownPadRaw[b], SDL_RELEASED);
    Frame();
  }
  SDL_JoystickSetVirtualAxis(pad.joystick, 1, 12345);  // leftx is the stick's axis 1
  EXPECT_EQ(Frame().x, 12345);
  Detach(pad);
  Frame();
}

// ---- Dialogs: a pad-only player must be able to close them -----------------------------------------------

VirtualPad g_dialogPad;
int g_dialogButton = 0;

// Presses the button from SDL's timer thread once the dialog waits, lets go of it a little later.
Uint32 PressLater(Uint32, void*) {
  SDL_JoystickSetVirtualButton(g_dialogPad.joystick, g_dialogButton, SDL_PRESSED);
  return 0;
}
Uint32 ReleaseLater(Uint32, void*) {
  SDL_JoystickSetVirtualButton(g_dialogPad.joystick, g_dialogButton, SDL_RELEASED);
  return 0;
}
// Should the pad fail to close a dialog, Return and Escape close it instead, so the test fails rather than hangs.
Uint32 KeysLater(Uint32, void*) {
  for (SDL_Scancode sc : {SDL_SCANCODE_RETURN, SDL_SCANCODE_ESCAPE}) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.keysym.scancode = sc;
      SDL_PushEvent(&e);
    }
  }
  return 0;
}

TEST_F(SdlPad, TheMessageBoxClosesOnAAndTheLineInputIsCancelledWithB) {
  g_dialogPad = Attach(true);
  ASSERT_NE(g_dialogPad.joystick, nullptr);
  Frame();
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);

  g_dialogButton = SDL_CONTROLLER_BUTTON_A;
  SDL_AddTimer(150, PressLater, nullptr);
  SDL_AddTimer(300, ReleaseLater, nullptr);
  SDL_TimerID fallback = SDL_AddTimer(5000, KeysLater, nullptr);
  Uint32 start = SDL_GetTicks();
  EXPECT_EQ(ShowMessageBox("セーブ", "保存しました。", MessageIcon::kInformation), 0);
  Uint32 took = SDL_GetTicks() - start;
  SDL_RemoveTimer(fallback);
  EXPECT_GE(took, 280u) << "the box closes once A is back up";
  EXPECT_LT(took, 5000u) << "A closed the box";
  EXPECT_EQ(Frame().buttons, kNone) << "the A that closed the box is not read by the program";

  char buffer[kInputTextBufferSize] = "kept";
  g_dialogButton = SDL_CONTROLLER_BUTTON_B;
  SDL_AddTimer(150, PressLater, nullptr);
  SDL_AddTimer(300, ReleaseLater, nullptr);
  fallback = SDL_AddTimer(5000, KeysLater, nullptr);
  start = SDL_GetTicks();
  EXPECT_EQ(InputText(110, 305, 40, buffer, sizeof buffer, 1), 0);
  took = SDL_GetTicks() - start;
  SDL_RemoveTimer(fallback);
  EXPECT_GE(took, 280u) << "the input is cancelled once B is back up";
  EXPECT_LT(took, 5000u) << "B cancelled the input";
  EXPECT_STREQ(buffer, "kept");
  EXPECT_EQ(Frame().buttons, kNone);
  Detach(g_dialogPad);
  Frame();
}

// ---- The game: A on the title reaches the stage select ------------------------------------------------------

TEST_F(SdlPad, AOnTheGamesTitleReachesTheStageSelect) {
  game::ResetGameState();
  // The frame loop's steps around the title scene, on this window.
  const auto titleFrame = [] {
    ProcessMessage();
    ClearScreen();
    play::ReadFrameInput(game::g_shell.input);
    game::RunTitleScene();
    FlipScreen();
  };
  titleFrame();
  VirtualPad pad = Attach(true);  // plugged in while the title runs
  ASSERT_NE(pad.joystick, nullptr);
  for (int i = 0; i < 3; ++i) titleFrame();
  EXPECT_EQ(game::g_shell.scene, game::kSceneTitle);
  EXPECT_EQ(game::g_shell.input.pad.attached, 1);
  SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  titleFrame();
  EXPECT_EQ(game::g_shell.scene, game::kSceneSelect);
  SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
  Detach(pad);
  Frame();
}

}  // namespace

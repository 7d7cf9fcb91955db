// The recorder's own pieces: what it writes reads back through the replay runner's script reader as the
// session it saw, a file that cannot be written is said once, and recording frames allocates nothing.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/game.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_internal.h"
#include "program/recorder.h"
#include "tests/support/alloc_counter.h"
#include "ui/ui_text.h"

namespace fs = std::filesystem;
using headless_detail::g_script;
using headless_detail::InputKind;

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string TempPath(const char* name) {
  const fs::path dir = fs::path(NUBERA_TEST_WORK_ROOT) / "recorder";
  fs::create_directories(dir);
  return (dir / name).string();
}

// A dump of two keys that change at known frames: "a" every frame, "b" from frame 3 on.
void SmallDump(std::FILE* out, int frame) {
  std::fprintf(out, "{\"frame\":%d,\n\"a\":[%d,{\"s\":\"x,}]\\\"\"}],\n\"b\":%d}\n", frame, frame, frame >= 3 ? 1 : 0);
}

TEST(Recorder, SplitsTheTopLevelMembersOfADump) {
  struct Case {
    const char* json;
    int members;  // -1: refused
    const char* lastValue;
  };
  const Case cases[] = {
      {"{}", 0, nullptr},
      {"{\"frame\":7}", 1, "7"},
      {"{\"a\":1,\n\"b\":[1,[2,3],{\"c\":4}]}\n", 2, "[1,[2,3],{\"c\":4}]"},
      {"{\"s\":\"a,b}\\\"]\",\"n\":null}", 2, "null"},
      {" { \"x\" : { \"y\" : \"}\" } } ", 1, "{ \"y\" : \"}\" }"},
      {"[1,2]", -1, nullptr},
      {"{\"a\":1", -1, nullptr},
      {"{\"a\":\"open}", -1, nullptr},
      {"{\"a\":}", -1, nullptr},
  };
  for (const Case& c : cases) {
    recording::Member m[8];
    const int n = recording::SplitMembers(c.json, static_cast<int>(std::strlen(c.json)), m, 8);
    EXPECT_EQ(n, c.members) << c.json;
    if (n > 0 && c.lastValue != nullptr) {
      EXPECT_EQ(std::string(c.json + m[n - 1].valueStart, static_cast<std::size_t>(m[n - 1].valueLength)),
                c.lastValue)
          << c.json;
    }
  }
}

// Everything the recorder writes is read by the runner as what was recorded: every key name, the pointer,
// both buttons, the pad, the focus, clock values past one line's worth, answers with quotes and backslashes.
TEST(Recorder, WritesAScriptTheRunnerReadsBackAsRecorded) {
  const std::string path = TempPath("session.rec");
  ASSERT_TRUE(recording::Start(path.c_str(), "game", 18446744073709551615ull, -5, SmallDump));
  recording::EndFrame(0);
  recording::InputState in = recording::StartingInput();
  for (int k = 1; k < 256; ++k) in.keys[k] = 1;
  in.mouseX = -12;
  in.mouseY = 700;
  in.buttons = 3;
  in.padAttached = 1;
  in.pad[PadButton::kStart] = 1;
  in.padX = -32768;
  recording::Input(1, in);
  recording::EndFrame(1);
  for (int k = 1; k < 256; ++k) in.keys[k] = 0;
  in.active = 0;
  in.buttons = 2;
  in.padAttached = 0;  // pulled out: the runner lets go of its buttons itself
  in.pad[PadButton::kStart] = 0;
  in.padX = 0;
  recording::Input(2, in);
  for (int v = 0; v < 600; ++v) recording::ClockRead(v == 599 ? -1 : 1000 + v);
  recording::LineInput(true, "a \"quoted\" \\ name ステージ");
  recording::LineInput(false, nullptr);
  recording::Question(QuestionAnswer::kCancel);
  recording::EndFrame(2);
  recording::Input(3, in);  // nothing changed: no lines
  recording::EndFrame(3);
  recording::Close(3);
  recording::Close(3);  // one close line only
  recording::Finish();

  char error[512];
  ASSERT_TRUE(HeadlessLoadScript(path.c_str(), error, sizeof error)) << error << "\n" << ReadText(path);
  EXPECT_EQ(g_script.seed, 18446744073709551615ull);
  EXPECT_EQ(g_script.clockMs, -5);
  EXPECT_EQ(g_script.closeFrame, 3);
  int keysDown = 0, keysUp = 0, focusLost = 0, padAttach = 0, padDetach = 0, padStart = 0, axis = 0;
  for (const auto& c : g_script.inputs) {
    switch (c.kind) {
      case InputKind::kKey:
        EXPECT_EQ(c.frame, c.b == 1 ? 1 : 2);
        (c.b == 1 ? keysDown : keysUp) += c.a;
        break;
      case InputKind::kMouse:
        EXPECT_EQ(c.frame, 1);
        EXPECT_EQ(c.a, -12);
        EXPECT_EQ(c.b, 700);
        break;
      case InputKind::kFocus:
        focusLost += c.frame == 2 && c.a == 0;
        break;
      case InputKind::kPadAttach:
        (c.a == 1 ? padAttach : padDetach) += c.frame;
        break;
      case InputKind::kPadButton:
        padStart += c.frame == 1 && c.a == PadButton::kStart && c.b == 1;
        break;
      case InputKind::kPadAxis:
        axis += c.frame == 1 && c.b == -32768;
        break;
      case InputKind::kButton:
        break;
    }
  }
  EXPECT_EQ(keysDown, 255 * 256 / 2) << "every scan code 1..255 named so that it reads back as itself";
  EXPECT_EQ(keysUp, 255 * 256 / 2);
  EXPECT_EQ(focusLost, 1);
  EXPECT_EQ(padAttach, 1);
  EXPECT_EQ(padDetach, 2);
  EXPECT_EQ(padStart, 1);
  EXPECT_EQ(axis, 1);
  ASSERT_EQ(g_script.ticks.size(), 600u);
  for (int v = 0; v < 600; ++v) {
    EXPECT_EQ(g_script.ticks[v].frame, 2);
    EXPECT_EQ(static_cast<int>(g_script.ticks[v].value), v == 599 ? -1 : 1000 + v);
  }
  ASSERT_EQ(g_script.answers.size(), 2u);
  EXPECT_EQ(g_script.answers[0].text, "a \"quoted\" \\ name ステージ");
  EXPECT_FALSE(g_script.answers[0].cancel);
  EXPECT_TRUE(g_script.answers[1].cancel);
  ASSERT_EQ(g_script.questionAnswers.size(), 1u);
  EXPECT_EQ(g_script.questionAnswers[0], QuestionAnswer::kCancel);

  // The last dump, and the trail of what changed: all keys at 0, "a" every frame, "b" at 3.
  std::string last;
  {
    char text[256];
    std::FILE* f = fmemopen(text, sizeof text, "w");
    SmallDump(f, 3);
    std::fclose(f);
    last = text;
  }
  EXPECT_EQ(ReadText(path + ".json"), last);
  const std::string trail = ReadText(path + ".trail");
  char a0[16], a1[16], a2[16], a3[16];
  EXPECT_EQ(std::sscanf(trail.c_str(), "0 a=%8s b=%*8s\n1 a=%8s\n2 a=%8s\n3 a=%8s b=", a0, a1, a2, a3), 4) << trail;
  EXPECT_NE(std::string(a0), std::string(a1));
}

// A recording runs its dialogs live and its keys type nothing: the script says both before any input, text the
// window typed (a key's in any layout, an input method's) is a `type` line of its frame (beside the frame's key lines), a close withdrawn is followed by the next one, and
// a close by an end signal says so. The script's text is checked too: the runner refuses a second close that
// does not say `again`.
TEST(Recorder, RecordsDialogsLiveWithTypedTextAndEveryClose) {
  const std::string path = TempPath("live.rec");
  ASSERT_TRUE(recording::Start(path.c_str(), "editor", 1, 0, SmallDump));
  recording::EndFrame(0);
  recording::InputState in = recording::StartingInput();
  in.keys[Key::kA] = 1;
  recording::Input(1, in);
  recording::Typed(1, "日本 \"語\"");
  recording::EndFrame(1);
  recording::Typed(2, "");  // nothing: no line
  recording::EndFrame(2);
  recording::Close(2);
  recording::Close(2);  // the same close, read again by the frame that asks about it
  recording::EndFrame(2);
  in.keys[Key::kA] = 0;
  recording::Input(3, in);
  recording::Typed(4, "x");
  recording::EndFrame(3);
  recording::Close(6, true);
  recording::Finish();

  char error[512];
  ASSERT_TRUE(HeadlessLoadScript(path.c_str(), error, sizeof error)) << error << "\n" << ReadText(path);
  EXPECT_EQ(g_script.dialogsLiveFrame, 0);
  EXPECT_TRUE(g_script.keysTypeNothing) << ReadText(path);
  ASSERT_EQ(g_script.typed.size(), 2u) << ReadText(path);
  EXPECT_EQ(g_script.typed[0].frame, 1);
  EXPECT_EQ(g_script.typed[0].text, "日本 \"語\"");
  EXPECT_EQ(g_script.typed[1].frame, 4);
  ASSERT_EQ(g_script.inputs.size(), 2u);
  EXPECT_EQ(g_script.inputs[0].frame, 1);
  EXPECT_EQ(g_script.inputs[1].frame, 3);
  EXPECT_TRUE(g_script.answers.empty());
  EXPECT_EQ(g_script.closeFrame, 2);
  EXPECT_EQ(g_script.laterCloses, std::vector<int>{6});
  EXPECT_EQ(g_script.signalCloses, std::vector<int>{6}) << "an end signal, never asked about";
  const std::string text = ReadText(path);
  EXPECT_NE(text.find("\nclose 2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nclose 6 again signal\n"), std::string::npos) << text;
}

// A session in another language says so, so that its replay (Japanese unless told) shows what the window
// showed; a Japanese one says nothing, as recordings always did.
TEST(Recorder, NamesTheLanguageOfASessionThatIsNotJapanese) {
  struct Case {
    const char* inUse;
    const char* replayed;
    bool lineWritten;
  };
  for (const Case& c : {Case{"en", "en", true}, Case{"ja", "ja", false}}) {
    ASSERT_TRUE(ui::SetLanguage(c.inUse));
    const std::string path = TempPath("language.rec");
    fs::remove(path);
    ASSERT_TRUE(recording::Start(path.c_str(), "game", 1, 0, SmallDump));
    recording::EndFrame(0);
    recording::Close(1);
    recording::Finish();
    ui::SetLanguage("ja");
    char error[512];
    ASSERT_TRUE(HeadlessLoadScript(path.c_str(), error, sizeof error)) << error << "\n" << ReadText(path);
    EXPECT_EQ(g_script.language, c.replayed) << c.inUse;
    EXPECT_EQ(ReadText(path).find("\nlanguage ") != std::string::npos, c.lineWritten) << ReadText(path);
  }
}

// A recording that cannot be written says so once on stderr and stops; the program is not stopped.
TEST(Recorder, AFileThatCannotBeWrittenIsSaidOnce) {
  struct Case {
    const char* path;
    bool starts;  // the file opens; the writes fail later
  };
  // A link to /dev/full as the script: a link is never written through, so the recording does not start. (A
  // full disk met while recording: AWriteThatFailsMarksTheRecordingIncomplete.)
  const std::string full = TempPath("full.rec");
  fs::remove(full);
  fs::create_symlink("/dev/full", full);
  const Case cases[] = {{"/nonexistent-folder/session.rec", false}, {full.c_str(), false}};
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    const bool started = recording::Start(c.path, "editor", 1, 0, SmallDump);
    for (int f = 0; f < 50; ++f) {
      recording::ClockRead(f);
      recording::EndFrame(f);
      recording::Input(f + 1, recording::StartingInput());
    }
    recording::Finish();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(started, c.starts) << c.path;
    EXPECT_FALSE(recording::Active());
    EXPECT_NE(err.find("recording stopped"), std::string::npos) << err;
    EXPECT_NE(err.find(c.path), std::string::npos) << err;
    EXPECT_EQ(err.find("recording stopped"), err.rfind("recording stopped")) << "said more than once: " << err;
  }
}

// What is already at FILE, FILE.trail or FILE.json must be a regular file: a link (another user's, in /tmp), a
// FIFO (it would hold the program at its end) or a device is refused with one message, and nothing is made.
TEST(Recorder, ALinkAFifoOrADeviceIsNeverWritten) {
  const std::string victim = TempPath("victim.txt");
  struct Case {
    const char* what;
    std::string path;
    std::function<void(const std::string&)> plant;
  };
  const auto base = [](const char* name) {
    const std::string path = TempPath(name);
    for (const char* suffix : {"", ".trail", ".json", ".incomplete"}) fs::remove(path + suffix);
    return path;
  };
  const Case cases[] = {
      {"a link as FILE.trail", base("link.rec"), [&](const std::string& p) { fs::create_symlink(victim, p + ".trail"); }},
      {"a link as FILE", base("link2.rec"), [&](const std::string& p) { fs::create_symlink(victim, p); }},
      {"a FIFO as FILE.json", base("fifo.rec"), [](const std::string& p) { mkfifo((p + ".json").c_str(), 0600); }},
      {"a device", "/dev/full", [](const std::string&) {}},
  };
  for (const Case& c : cases) {
    std::ofstream(victim, std::ios::trunc) << "the player's own\n";
    c.plant(c.path);
    const bool trailWasThere = fs::exists(fs::symlink_status(c.path + ".trail"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(recording::Start(c.path.c_str(), "game", 1, 0, SmallDump)) << c.what;
    recording::EndFrame(0);
    recording::Finish();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadText(victim), "the player's own\n") << c.what;
    EXPECT_EQ(err.find("recording stopped"), err.rfind("recording stopped")) << c.what << ": " << err;
    EXPECT_NE(err.find("recording stopped"), std::string::npos) << c.what;
    EXPECT_EQ(fs::exists(fs::symlink_status(c.path + ".trail")), trailWasThere) << c.what << ": a trail was made";
  }
}

// The recording's files are made anew, never written into: another name of the file at FILE (a hard link) keeps
// what it held, and a file of another user at FILE, FILE.trail or FILE.json (planted, world-writable, in a shared
// folder) refuses the recording with one message and stays as it was.
TEST(Recorder, AFileAlreadyThereIsReplacedNeverWrittenInto) {
  const auto base = [](const char* name) {
    const std::string path = TempPath(name);
    for (const char* suffix : {"", ".trail", ".json", ".incomplete"}) fs::remove(path + suffix);
    return path;
  };
  const std::string linked = base("linked.rec");
  const std::string other = TempPath("other-name.txt");
  std::ofstream(other, std::ios::trunc) << "the player's own\n";
  fs::create_hard_link(other, linked);
  ASSERT_TRUE(recording::Start(linked.c_str(), "game", 1, 0, SmallDump));
  recording::EndFrame(0);
  recording::Finish();
  EXPECT_EQ(ReadText(other), "the player's own\n") << "the recording went into another name of the file";
  EXPECT_NE(ReadText(linked).find("\nseed 1\n"), std::string::npos) << ReadText(linked);
  EXPECT_TRUE(fs::exists(linked + ".json"));

  if (geteuid() != 0) GTEST_SKIP() << "planting another user's file needs root";
  for (const char* planted : {"", ".trail", ".json"}) {
    const std::string path = base("planted.rec");
    const std::string victim = path + planted;
    std::ofstream(victim, std::ios::trunc) << "another user's\n";
    ASSERT_EQ(chown(victim.c_str(), 4242, 4242), 0);
    ASSERT_EQ(chmod(victim.c_str(), 0666), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(recording::Start(path.c_str(), "game", 1, 0, SmallDump)) << planted;
    recording::EndFrame(0);
    recording::Finish();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadText(victim), "another user's\n") << "FILE" << planted << " was written";
    struct stat st {};
    ASSERT_EQ(stat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4242u) << "FILE" << planted << " was replaced";
    EXPECT_NE(err.find("another user's file"), std::string::npos) << err;
    EXPECT_EQ(err.find("recording stopped"), err.rfind("recording stopped")) << err;
    for (const char* suffix : {"", ".trail", ".json"}) {
      if (std::strcmp(suffix, planted) != 0) {
        EXPECT_FALSE(fs::exists(path + suffix)) << "FILE" << suffix << " was made";
      }
    }
  }
}

// A write that fails in the middle (a full disk; here the file size limit) leaves no script that looks whole:
// what was written is kept as FILE.incomplete, and the message says so.
TEST(Recorder, AWriteThatFailsMarksTheRecordingIncomplete) {
  const std::string path = TempPath("cut.rec");
  for (const char* suffix : {"", ".trail", ".json", ".incomplete"}) fs::remove(path + suffix);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_TRUE(recording::Start(path.c_str(), "game", 1, 0, SmallDump));
  rlimit small = saved;
  small.rlim_cur = 2000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  testing::internal::CaptureStderr();
  for (int f = 0; f < 400 && recording::Active(); ++f) {
    for (int t = 0; t < 5; ++t) recording::ClockRead(1000000 + f * 17 + t);
    recording::EndFrame(f);
  }
  recording::Finish();
  const std::string err = testing::internal::GetCapturedStderr();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(fs::exists(path)) << "a cut script is left under the recording's name";
  ASSERT_TRUE(fs::exists(path + ".incomplete")) << err;
  EXPECT_GT(fs::file_size(path + ".incomplete"), 0u);
  EXPECT_NE(err.find("incomplete"), std::string::npos) << err;
  EXPECT_EQ(err.find("recording stopped"), err.rfind("recording stopped")) << err;
}

// Frames of a recording allocate nothing once it has started, with the game's own dump of a full field.
TEST(Recorder, RecordingFramesAllocatesNothing) {
  game::ResetGameState();
  for (int i = 0; i < game::kBallSlots; ++i) {
    game::g_play.balls.slot[i].active = 1;
    game::g_play.balls.slot[i].x = i;
  }
  const std::string path = TempPath("noalloc.rec");
  ASSERT_TRUE(recording::Start(path.c_str(), "game", 1, 0, game::WriteGameDump));
  recording::EndFrame(0);
  recording::InputState in = recording::StartingInput();
  StartCountingAllocations();
  for (int f = 1; f <= 2000; ++f) {
    in.keys[Key::kLeft] = (f / 7) % 2;
    in.mouseX = f;
    game::g_play.balls.slot[f % game::kBallSlots].y = f;
    recording::Input(f, in);
    for (int k = 0; k < 1 + f % 5; ++k) recording::ClockRead(16 * f + k);
    if (f % 500 == 0) recording::LineInput(true, "name");
    recording::EndFrame(f);
  }
  const long long allocations = StopCountingAllocations();
  recording::Finish();
  EXPECT_EQ(allocations, 0) << "(the stacks of the first ones on stderr)";
  if (allocations > 0) PrintCountedAllocationStacks(stderr);
  // The counter sees what it is meant to count, or the zero above would prove nothing.
  StartCountingAllocations();
  char* volatile probe = static_cast<char*>(std::malloc(64));
  const long long counted = StopCountingAllocations();
  std::free(probe);
  EXPECT_EQ(counted, 1);
  EXPECT_NE(ReadText(path + ".json").find("\"frame\":2000"), std::string::npos);
}

}  // namespace

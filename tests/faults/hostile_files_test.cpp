// Both programs against a hostile file or a careless machine, end to end through nubera-replay: broken tunes,
// oversized claims under a memory limit, files the player cannot read or write, kills in the middle of a
// save or a set export, a file size limit, planted links, a stranger's archive above the working folder, a
// named pipe as the start-up music, an unknown control mode, missing assets and scripted answers the line
// input refuses.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/archive.h"
#include "common/stage_file.h"
#include "tests/support/replay_harness.h"
#include "tools/pack/archive_writer.h"

namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

const std::string kSave = "セーブデータ.pack";
const std::string kStages = "エディタデータ";
const std::string kAssets = "イメージパック";
const char* const kEditorSaveError =
    "データのファイル名が見つからないため、データが書き込めません。一度新規作成をしてください。";
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
// The memory limit, in bytes (ulimit -v 1200000).
constexpr rlim_t kAddressLimit = 1200000ull * 1024;

std::vector<unsigned char> SaveBytes(int shots, int unlocked, int high, int mode) {
  std::vector<unsigned char> b;
  for (int v : {shots, unlocked, high, mode}) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(static_cast<unsigned>(v) >> (8 * i)));
  }
  return b;
}

std::vector<unsigned char> StageBytes(int code, int speed) {
  EditorStageFile stage;
  for (int i = 0; i < kGridCells; ++i) stage.cells[i] = i % 7 == 0 ? code : -1;
  stage.ballSpeed = speed;
  stage.paddleIndex = 2;
  std::vector<unsigned char> bytes(kStageFileBytes);
  EncodeStageFile(stage, bytes.data());
  return bytes;
}

// How the runner is started: as the unprivileged user, and under an address-space limit.
struct Conditions {
  bool asNobody = false;
  rlim_t addressSpace = RLIM_INFINITY;
  rlim_t fileSize = RLIM_INFINITY;  // ulimit -f, in bytes
};

std::string NobodyUnavailable() {
  if (geteuid() != 0) return "not root: cannot run the programs as another user";
  return "";
}

// nubera-replay in `dir` under the conditions; the harness's conventions (events.jsonl, output.txt).
ReplayRun RunUnder(const std::string& program, const std::string& script, const std::string& dir,
                   const Conditions& c) {
  ReplayRun run;
  run.workDir = dir;
  {
    std::ofstream out(dir + "/script.txt", std::ios::binary | std::ios::trunc);
    out << script << "events events.jsonl\n";
  }
  std::error_code ec;
  fs::remove(dir + "/events.jsonl", ec);
  const std::string outputPath = dir + "/output.txt";
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int fd = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) _exit(127);
    dup2(fd, 1);
    dup2(fd, 2);
    close(fd);
    if (c.addressSpace != RLIM_INFINITY) {
      const rlimit limit{c.addressSpace, c.addressSpace};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    if (c.fileSize != RLIM_INFINITY) {
      const rlimit limit{c.fileSize, c.fileSize};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    if (c.asNobody && (setgroups(0, nullptr) != 0 || setgid(kNogroup) != 0 || setuid(kNobody) != 0)) _exit(126);
    execl(NUBERA_REPLAY_BIN, NUBERA_REPLAY_BIN, program.c_str(), "script.txt", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.exitCode = WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : 128 + WTERMSIG(status);
  std::ifstream output(outputPath, std::ios::binary);
  run.output.assign(std::istreambuf_iterator<char>(output), std::istreambuf_iterator<char>());
  run.events = ReadEventLog(dir + "/events.jsonl");
  return run;
}

// A working folder the unprivileged user owns, with the assets linked in.
std::string NobodysWorkDir() {
  const std::string dir = MakeWorkDir(true, true);
  chown(dir.c_str(), kNobody, kNogroup);
  chown((dir + "/" + kStages).c_str(), kNobody, kNogroup);
  return dir;
}

std::vector<std::string> Boxes(const ReplayRun& run) {
  std::vector<std::string> out;
  for (const nlohmann::json& e : EventsOfType(run, "messagebox")) {
    out.push_back(e.value("caption", std::string()) + "|" + e.value("text", std::string()));
  }
  return out;
}

// The working folder with its own copy of the assets, one of them replaced.
std::string WorkDirWithAsset(const std::string& name, const std::vector<unsigned char>* bytes) {
  const std::string dir = MakeWorkDir(false, true);
  fs::copy(fs::path(NUBERA_RUN_DIR) / kAssets, fs::path(dir) / kAssets, fs::copy_options::recursive);
  const std::string path = dir + "/" + kAssets + "/" + name;
  fs::remove(path);
  if (bytes != nullptr) WriteBytes(path, *bytes);
  return dir;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// A PNG of w x h black pixels, every row deflated for real: a decoder given it would build the whole picture.
std::vector<unsigned char> BlackPng(std::uint32_t w, std::uint32_t h) {
  std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto be32 = [](std::vector<unsigned char>& b, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  const auto chunk = [&](const char* type, const std::vector<unsigned char>& data) {
    be32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<unsigned char> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    be32(out, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
  };
  std::vector<unsigned char> header;
  be32(header, w);
  be32(header, h);
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  chunk("IHDR", header);
  z_stream z{};
  deflateInit(&z, 9);
  const std::vector<unsigned char> row(1 + 3 * static_cast<std::size_t>(w), 0);
  std::vector<unsigned char> packed;
  unsigned char buffer[65536];
  for (std::uint32_t y = 0; y < h; ++y) {
    z.next_in = const_cast<unsigned char*>(row.data());
    z.avail_in = static_cast<uInt>(row.size());
    const int flush = y + 1 == h ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = buffer;
      z.avail_out = sizeof buffer;
      deflate(&z, flush);
      packed.insert(packed.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return out;
}

// Title -> select (Return at 2), then the script's own lines.
std::string FromSelect(const std::string& rest) { return "key RETURN down\nat 3\nkey RETURN up\n" + rest; }

// ---- 1. Tunes the synthesizer cannot play ---------------------------------------------------------------

TEST(BrokenTunes, AreRefusedWhenLoadedAndTheGamePlaysOnSilent) {
  const std::vector<unsigned char> real = ReadBytes(std::string(NUBERA_RUN_DIR) + "/" + kAssets + "/onngaku01.mid");
  const std::vector<unsigned char> noNotes = {'M', 'T', 'h', 'd', 0, 0, 0, 6,    0,    0, 0, 1, 0x01, 0xE0,
                                              'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00};
  const std::vector<unsigned char> half(real.begin(), real.begin() + static_cast<long>(real.size() / 2));
  struct Case {
    const char* what;
    const std::vector<unsigned char>* bytes;  // nullptr: a named pipe
    const char* why;                          // nullptr: the tune plays
  } cases[] = {{"the real tune", &real, nullptr},
               {"no notes", &noNotes, "not a playable MIDI tune"},
               {"cut in half", &half, "not a playable MIDI tune"},
               {"a named pipe", nullptr, "not a regular file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = WorkDirWithAsset("onngaku01.mid", c.bytes);
    if (c.bytes == nullptr) {
      ASSERT_EQ(mkfifo((dir + "/" + kAssets + "/onngaku01.mid").c_str(), 0644), 0);
    }
    WriteBytes(dir + "/" + kSave, SaveBytes(10, 1, 0, 0));
    const ReplayRun run = RunReplay("game", FromSelect("at 30\nkey A down\nat 31\nkey A up\nclose 60\n"), dir);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    int tunes = 0;
    for (const nlohmann::json& e : EventsOfType(run, "music")) tunes += e.value("name", "") == "onngaku01.mid";
    const std::vector<std::string> boxes = Boxes(run);
    if (c.why == nullptr) {
      EXPECT_EQ(tunes, 1) << "the select music starts";
      EXPECT_TRUE(boxes.empty());
      continue;
    }
    EXPECT_EQ(tunes, 0);
    EXPECT_EQ(EventsOfType(run, "sound").size(), 3u) << "the start-up, title-confirm and stage-start sounds play";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("onngaku01.mid"), std::string::npos) << boxes[0];
    EXPECT_EQ(EventsOfType(run, "messagebox")[0].value("frame", -1), 0);
    EXPECT_NE(run.output.find("cannot load " + kAssets + "\\onngaku01.mid: " + c.why), std::string::npos) << run.output;
  }
}

// ---- 2. Claims that would drive an allocation -----------------------------------------------------------

TEST(OversizedClaims, APictureLargerThanAnyScreenIsMissingNotAnAbort) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
  const std::vector<unsigned char> png = BlackPng(12000, 12000);
  ASSERT_LT(png.size(), 1000000u) << "small on disk, 432 MB of pixels when decoded";
  const std::string dir = WorkDirWithAsset("edhaikei01.png", &png);
  const ReplayRun run = RunUnder("editor", "close 3\n", dir, Conditions{false, kAddressLimit});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ASSERT_EQ(Boxes(run).size(), 1u);
  EXPECT_NE(Boxes(run)[0].find("edhaikei01.png"), std::string::npos);
  EXPECT_NE(run.output.find("edhaikei01.png: picture larger than 2048 x 2048"), std::string::npos) << run.output;
}

TEST(OversizedClaims, ASparseArchiveClaimingGigabytesIsNoArchive) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
  const std::string dir = MakeWorkDir(true, true);
  // A header block of almost 4 GiB, all of it "inside the file": the file is sparse and that long.
  ArchiveHeader h{kArchiveSignature, 3, 0xFFFFFF00u, 24, 24, 0, 0};
  std::uint8_t header[kArchiveHeaderBytes];
  EncodeArchiveHeader(h, header);
  std::uint8_t key[kArchiveKeyBytes];
  DefaultArchiveKey(key);
  ScrambleArchiveBytes(header, sizeof header, 0, key);
  const std::string pack = dir + "/" + kAssets + ".pack";
  WriteBytes(pack, std::vector<unsigned char>(header, header + sizeof header));
  fs::resize_file(pack, 24ull + h.blockSize);
  WriteBytes(dir + "/" + kSave, SaveBytes(10, 1, 0, 0));
  const auto start = std::chrono::steady_clock::now();
  const ReplayRun run = RunUnder("game", "dump 0 d.json\nclose 3\n", dir, Conditions{false, kAddressLimit});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(Boxes(run).empty()) << "every asset still comes from the folder";
  EXPECT_LT(seconds, 30.0);
  fs::remove(pack);
}

// ---- 3 and 4. Files the player cannot read or write ------------------------------------------------------

TEST(Permissions, AnUnreadableSaveIsNeverOverwrittenAtStart) {
  const std::string why = NobodyUnavailable();
  if (!why.empty()) GTEST_SKIP() << why;
  struct Case {
    const char* what;
    mode_t mode;
    int exitCode;  // after F3
    bool replaced;
  } cases[] = {{"mode 000: F3 cannot write it either", 0000, 1, false},
               {"write-only: F3 writes it as asked", 0200, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = NobodysWorkDir();
    const std::string save = dir + "/" + kSave;
    const std::vector<unsigned char> progress = SaveBytes(10, 5, 12345, 0);
    WriteBytes(save, progress);
    chown(save.c_str(), kNobody, kNogroup);
    chmod(save.c_str(), c.mode);
    const ReplayRun run = RunUnder(
        "game", FromSelect("dump 10 before.json\nat 20\nkey F3 down\nat 21\nkey F3 up\nclose 30\n"), dir,
        Conditions{true, RLIM_INFINITY});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    const std::vector<std::string> boxes = Boxes(run);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], "エラー|セーブデータが開けません。データを初期化します。");
    const nlohmann::json before = ReadJsonFile(dir, "before.json");
    EXPECT_EQ(before.value("unlocked", 0), 1) << "the game plays with the starting values";
    EXPECT_EQ(before.value("high", -1), 0);
    EXPECT_EQ(ModeOf(save), c.mode) << "the mode is kept";
    chmod(save.c_str(), 0600);
    if (c.replaced) {
      EXPECT_EQ(ReadBytes(save), SaveBytes(10, 1, 0, 0));
    } else {
      EXPECT_EQ(ReadBytes(save), progress) << "the player's progress is still there";
    }
  }
}

TEST(Permissions, AWriteProtectedStageIsNotReplaced) {
  const std::string why = NobodyUnavailable();
  if (!why.empty()) GTEST_SKIP() << why;
  const std::string dir = NobodysWorkDir();
  const std::string stage = dir + "/" + kStages + "/ro.dat";
  const std::vector<unsigned char> old = StageBytes(14, 2);
  WriteBytes(stage, old);
  chown(stage.c_str(), kNobody, kNogroup);
  chmod(stage.c_str(), 0444);
  // Open "ro", paint a cell, Save.
  const std::string script =
      "text \"ro\"\nat 5\nmouse 175 10\nbutton down\nat 6\nbutton up\nat 10\nmouse 60 60\nbutton down\nat 11\n"
      "button up\nat 15\nmouse 100 10\nbutton down\nat 16\nbutton up\nclose 20\n";
  const ReplayRun run = RunUnder("editor", script, dir, Conditions{true, RLIM_INFINITY});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> boxes = Boxes(run);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], std::string("エラー|") + kEditorSaveError);
  EXPECT_EQ(ReadBytes(stage), old);
  EXPECT_EQ(ModeOf(stage), 0444u);
}

TEST(Permissions, AReplacedFileKeepsItsMode) {
  const std::string dir = MakeWorkDir(true, true);
  const std::string stage = dir + "/" + kStages + "/m.dat";
  WriteBytes(stage, StageBytes(14, 2));
  chmod(stage.c_str(), 0640);
  WriteBytes(dir + "/" + kSave, SaveBytes(10, 1, 0, 0));
  chmod((dir + "/" + kSave).c_str(), 0600);
  const ReplayRun editor = RunReplay(
      "editor", "text \"m\"\nat 5\nmouse 175 10\nbutton down\nat 6\nbutton up\nat 10\nmouse 60 60\nbutton down\n"
                "at 11\nbutton up\nat 15\nmouse 100 10\nbutton down\nat 16\nbutton up\nclose 20\n", dir);
  EXPECT_EQ(editor.exitCode, 0) << editor.output;
  EXPECT_NE(ReadBytes(stage), StageBytes(14, 2)) << "saved";
  EXPECT_EQ(ModeOf(stage), 0640u);
  const ReplayRun game = RunReplay("game", FromSelect("at 20\nkey F2 down\nkey F3 down\nat 21\nkey F2 up\nkey F3 up\nclose 25\n"), dir);
  EXPECT_EQ(game.exitCode, 0) << game.output;
  EXPECT_EQ(ReadBytes(dir + "/" + kSave), SaveBytes(10, 1, 0, 1));
  EXPECT_EQ(ModeOf(dir + "/" + kSave), 0600u);
}

// ---- 5. Kills in the middle of a save --------------------------------------------------------------------

// Names in the folder that a save may have left: anything with ".tmp" in it.
std::vector<std::string> Strays(const std::string& folder) {
  std::vector<std::string> out;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.find(".tmp") != std::string::npos) out.push_back(name);
  }
  return out;
}

// Starts the runner and kills it with SIGKILL, `ms` after the start or, when `oldBytes` is given, `ms` after
// `target` first holds other bytes (so the kill lands among the saves however slow the start-up is); then
// waits for it.
void KillAfter(const std::string& program, const std::string& dir, int ms, const std::string& target = "",
               const std::vector<unsigned char>* oldBytes = nullptr) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int fd = open("output.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    execl(NUBERA_REPLAY_BIN, NUBERA_REPLAY_BIN, program.c_str(), "script.txt", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (oldBytes != nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (ReadBytes(target) == *oldBytes && std::chrono::steady_clock::now() < deadline &&
           waitpid(pid, &status, WNOHANG) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

struct KillCase {
  const char* program;
  std::string target;  // relative to the working folder
  std::vector<unsigned char> oldBytes;
  std::string script;  // saves again and again, different bytes from the old ones
  std::string folder;  // where leftovers would lie
};

TEST(KilledDuringASave, TheFileIsOldOrNewAndNothingStrayStays) {
  std::string f3;  // F2 (keyboard mode: the record changes), then F3 in every other frame
  for (int frame = 10; frame < 20000; frame += 2) {
    f3 += ScriptKeyPress(frame, "F3");
  }
  // Open "k", paint a cell, then hold the button on Save: a save in every frame.
  const std::string held = "text \"k\"\nat 3\nmouse 175 10\nbutton down\nat 4\nbutton up\nat 6\nmouse 60 60\n"
                           "button down\nat 7\nbutton up\nat 9\nmouse 100 10\nbutton down\n";
  const KillCase cases[] = {
      {"game", kSave, SaveBytes(10, 2, 0, 0), FromSelect("at 5\nkey F2 down\nat 6\nkey F2 up\n" + f3), "."},
      {"editor", kStages + "/k.dat", StageBytes(14, 2), held, kStages},
  };
  std::mt19937 random(20240611);
  for (const KillCase& c : cases) {
    SCOPED_TRACE(c.program);
    const std::string dir = MakeWorkDir(true, true);
    const std::string target = dir + "/" + c.target;
    // What a save writes, from a run that is not killed.
    WriteBytes(target, c.oldBytes);
    const ReplayRun whole = RunReplay(c.program, c.script + "close 20\n", dir);
    ASSERT_EQ(whole.exitCode, 0) << whole.output;
    const std::vector<unsigned char> newBytes = ReadBytes(target);
    ASSERT_NE(newBytes, c.oldBytes);
    WriteBytes(target, c.oldBytes);
    {
      std::ofstream out(dir + "/script.txt", std::ios::binary | std::ios::trunc);
      out << c.script;
    }
    std::set<std::vector<unsigned char>> seen;
    int straysSeen = 0;
    // Every fourth kill comes during the start-up, before any save; the others while a save lands every few
    // milliseconds, up to 40 ms after the first one.
    for (int i = 0; i < 24; ++i) {
      WriteBytes(target, c.oldBytes);
      if (i % 4 == 0) {
        KillAfter(c.program, dir, static_cast<int>(random() % 5));
      } else {
        KillAfter(c.program, dir, static_cast<int>(random() % 40), target, &c.oldBytes);
      }
      const std::vector<unsigned char> now = ReadBytes(target);
      ASSERT_TRUE(now == c.oldBytes || now == newBytes) << "kill " << i << " left " << now.size() << " other bytes";
      seen.insert(now);
      straysSeen += static_cast<int>(Strays(dir + "/" + c.folder).size());
    }
    EXPECT_EQ(seen.size(), 2u) << "some kills came after a save, some before";
    // Whatever a kill left, the next start removes.
    const ReplayRun clean = RunReplay(c.program, "close 1\n", dir);
    EXPECT_EQ(clean.exitCode, 0) << clean.output;
    EXPECT_TRUE(Strays(dir + "/" + c.folder).empty()) << straysSeen << " stray names seen during the kills";
  }
}

// Names in the stage folder that a killed set export left: a dead writer's is removed at the editor's start, a
// running one's (this test's own process id) and other files are left alone.
TEST(KilledDuringAnExport, WhatItLeftIsRemovedAtTheNextStart) {
  const std::string dir = MakeWorkDir(true, true);
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::string stages = dir + "/" + kStages + "/";
  const std::vector<unsigned char> bytes(64, 0x41);
  const std::string dead = "みんなのセット.set.tmp" + std::to_string(child) + "-0123456789abcdef";
  const std::string running = "みんなのセット.set.tmp" + std::to_string(getpid()) + "-0123456789abcdef";
  for (const std::string& name : {dead, running, std::string("みんなのセット.set"), std::string("notes.tmp1")}) {
    WriteBytes(stages + name, bytes);
  }
  const ReplayRun run = RunReplay("editor", "close 1\n", dir);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(fs::exists(stages + dead)) << "a dead export's temporary file stays";
  EXPECT_TRUE(fs::exists(stages + running));
  EXPECT_TRUE(fs::exists(stages + "みんなのセット.set"));
  EXPECT_TRUE(fs::exists(stages + "notes.tmp1"));
}

// ---- 5. A file size limit (ulimit -f) ---------------------------------------------------------------------

// Writes past the limit fail as on a full disk: the save and the set export say so in their boxes, nothing cut
// is left under a file's name, and the run goes on to its end instead of dying by SIGXFSZ.
TEST(FileSizeLimit, AFailedWriteIsReportedAndTheRunGoesOn) {
  const std::string dir = MakeWorkDir(true, true);
  const std::vector<unsigned char> stage = StageBytes(3, 2);
  WriteBytes(dir + "/" + kStages + "/s1.dat", stage);
  // Ctrl+S names the new stage "k" (a stage file is 1452 bytes); F6, A adds s1 to a set and E exports it.
  std::string script = "at 2\nkey LCTRL down\nkey S down\nat 3\nkey S up\nkey LCTRL up\n";
  script += "text \"k\"\ntext \"s1\"\ntext \"out\"\n";
  script += ScriptKeyPress(10, "F6") + ScriptKeyPress(13, "A") + ScriptKeyPress(16, "E");
  script += "close 20\n";
  Conditions limited;
  limited.fileSize = 1024;
  const ReplayRun run = RunUnder("editor", script, dir, limited);
  ASSERT_EQ(run.exitCode, 0) << "the runner did not go on to its close: " << run.output;
  const EventLog boxes = EventsOfType(run, "messagebox");
  ASSERT_EQ(boxes.size(), 2u) << run.output;
  for (const nlohmann::json& box : boxes) EXPECT_EQ(box.value("caption", std::string()), "エラー") << box.dump();
  EXPECT_FALSE(fs::exists(dir + "/" + kStages + "/k.dat"));
  EXPECT_FALSE(fs::exists(dir + "/" + kStages + "/out.set"));
  EXPECT_EQ(ReadBytes(dir + "/" + kStages + "/s1.dat"), stage);
  EXPECT_TRUE(Strays(dir + "/" + kStages).empty());
}

// ---- 5. Links planted where a save writes ----------------------------------------------------------------

TEST(PlantedLinks, NoSaveWritesThroughALink) {
  const std::string dir = MakeWorkDir(true, true);
  const std::string outside = dir + "-outside";
  fs::create_directories(outside);
  const std::vector<unsigned char> victim(16, 0x5A);
  WriteBytes(outside + "/victim", victim);
  // The next few hundred process ids: any temporary name an earlier version would have used.
  std::ifstream lastPid("/proc/sys/kernel/ns_last_pid");
  long next = 0;
  lastPid >> next;
  for (const std::string& name : {kSave, kStages + "/k.dat"}) {
    fs::create_symlink(outside + "/victim", dir + "/" + name);
    for (long pid = next; pid < next + 300; ++pid) {
      fs::create_symlink(outside + "/victim", dir + "/" + name + ".tmp" + std::to_string(pid));
    }
  }
  const ReplayRun game = RunReplay("game", FromSelect("at 10\nkey F3 down\nat 11\nkey F3 up\nclose 15\n"), dir);
  EXPECT_EQ(game.exitCode, 0) << game.output;
  const ReplayRun editor = RunReplay(
      "editor", "text \"k\"\nat 3\nmouse 26 10\nbutton down\nat 4\nbutton up\nat 6\nmouse 100 10\nbutton down\nat 7\n"
                "button up\nclose 10\n", dir);
  EXPECT_EQ(editor.exitCode, 0) << editor.output;
  EXPECT_EQ(ReadBytes(outside + "/victim"), victim) << "written through a link";
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir + "/" + kSave)));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir + "/" + kStages + "/k.dat")));
  EXPECT_EQ(ReadBytes(dir + "/" + kStages + "/k.dat").size(), static_cast<std::size_t>(kStageFileBytes));
}

// ---- 6. A stranger's archive above the working folder ---------------------------------------------------

TEST(ArchiveAboveTheWorkingFolder, IsNeverRead) {
  const std::string dir = MakeWorkDir(true, true);
  WriteBytes(dir + "/" + kSave, SaveBytes(10, 1, 0, 0));
  const std::string script = "shot 1 title.png\nclose 1\n";
  const ReplayRun plain = RunReplay("game", script, dir);
  const std::vector<unsigned char> expected = ReadBytes(dir + "/title.png");
  // <dir>.pack beside the working folder: it would cover <dir>/イメージパック/haikei01.png with another picture.
  const std::string src = dir + "-src";
  fs::create_directories(src + "/" + kAssets);
  fs::copy_file(std::string(NUBERA_RUN_DIR) + "/" + kAssets + "/haikei02.png", src + "/" + kAssets + "/haikei01.png");
  std::uint8_t key[kArchiveKeyBytes];
  DefaultArchiveKey(key);
  std::vector<std::uint8_t> archive;
  std::string error;
  ASSERT_TRUE(BuildArchive(src, key, archive, error)) << error;
  WriteBytes(dir + ".pack", std::vector<unsigned char>(archive.begin(), archive.end()));
  const ReplayRun run = RunReplay("game", script, dir);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadBytes(dir + "/title.png"), expected) << "the title picture came from " << dir << ".pack";
  EXPECT_EQ(Boxes(run), Boxes(plain));
  fs::remove(dir + ".pack");
}

// ---- 8. A named pipe as the start-up music ---------------------------------------------------------------

TEST(NamedPipes, AsTheStartUpMusicTheGameStarts) {
  const std::string dir = MakeWorkDir(true, true);
  WriteBytes(dir + "/" + kSave, SaveBytes(10, 1, 0, 0));
  ASSERT_EQ(mkfifo((dir + "/zettai.mid").c_str(), 0644), 0);
  const ReplayRun run = RunReplay("game", FromSelect("dump 10 d.json\nclose 10\n"), dir);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadJsonFile(dir, "d.json").value("scene", -100), 2);
  EXPECT_NE(run.output.find("cannot load zettai.mid: not a regular file"), std::string::npos) << run.output;
}

// ---- 9. A control mode the game does not have ------------------------------------------------------------

TEST(ControlMode, AnUnknownModeMovesThePaddleByMouse) {
  const std::string dir = MakeWorkDir(true, true);
  WriteBytes(dir + "/" + kSave, SaveBytes(10, 1, 0, 5));
  const ReplayRun run = RunReplay("game", FromSelect("at 10\nkey A down\nat 11\nkey A up\nat 70\nmouse 100 400\n"
                                                     "dump 75 left.json\nat 76\nmouse 400 400\ndump 85 right.json\n"
                                                     "close 85\n"),
                                  dir);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const nlohmann::json left = ReadJsonFile(dir, "left.json");
  const nlohmann::json right = ReadJsonFile(dir, "right.json");
  EXPECT_EQ(left.value("controlMode", -1), 0);
  EXPECT_EQ(left.value("scene", 0), -1);
  EXPECT_GT(right.value("paddleX", 0), left.value("paddleX", 0)) << "the paddle follows the mouse";
}

// ---- 10. Missing assets ----------------------------------------------------------------------------------

TEST(MissingAssets, EachIsNamedOnStderrAndOneBoxListsThem) {
  struct Case {
    const char* program;
    std::size_t assets;
  } cases[] = {{"game", 23}, {"editor", 8}};  // the editor loads the test play's pictures and sounds too
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const std::string dir = MakeWorkDir(false, true);
    WriteBytes(dir + "/" + kSave, SaveBytes(10, 1, 0, 0));
    const ReplayRun run = RunReplay(c.program, "close 2\n", dir);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::size_t lines = 0;
    for (std::size_t at = run.output.find(": missing\n"); at != std::string::npos; at = run.output.find(": missing\n", at + 1)) {
      ++lines;
    }
    EXPECT_EQ(lines, c.assets) << run.output;
    const std::vector<nlohmann::json> boxes = EventsOfType(run, "messagebox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].value("frame", -1), 0);
    EXPECT_EQ(boxes[0].value("icon", ""), "error");
    const std::string text = boxes[0].value("text", "");
    EXPECT_NE(text.find("（" + std::to_string(c.assets) + "個）"), std::string::npos) << text;
    EXPECT_NE(text.find("burokku01.png"), std::string::npos) << text;
  }
}

// ---- 12. Scripted answers go through the line input's checks ---------------------------------------------

TEST(LineInput, AScriptedTabIsRefusedLikeATypedOne) {
  const std::string dir = MakeWorkDir(true, true);
  const ReplayRun run = RunReplay(
      "editor", "text \"a\tb\"\nat 3\nmouse 26 10\nbutton down\nat 4\nbutton up\nat 6\nmouse 100 10\nbutton down\n"
                "at 7\nbutton up\ndump 8 d.json\nclose 8\n", dir);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadJsonFile(dir, "d.json").value("fileName", ""), "ab.dat");
  EXPECT_TRUE(fs::is_regular_file(dir + "/" + kStages + "/ab.dat"));
  EXPECT_FALSE(fs::exists(dir + "/" + kStages + "/a\tb.dat"));
  const std::vector<nlohmann::json> inputs = EventsOfType(run, "input");
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].value("text", ""), "ab");
}

}  // namespace

// A replay script written by an attacker, end to end through nubera-replay: outputs named outside the current
// folder or through links, a clock list that runs out inside a wait, terminal escapes in a refused line, a close
// far past the frame cap, and what --frames (the runner of --play) refuses.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/replay_harness.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A folder beside the working folder holding the player's files an output line aims at.
struct Victim {
  std::string dir;
  std::string Path(const std::string& name) const { return dir + "/" + name; }
};

Victim MakeVictim(const std::string& work) {
  Victim v{fs::path(work).parent_path().string() + "/" + fs::path(work).filename().string() + "-victim"};
  fs::remove_all(v.dir);
  fs::create_directories(v.dir);
  for (const char* name : {"a.txt", "b.txt", "c.png"}) WriteText(v.Path(name), "the player's own\n");
  return v;
}

void ExpectUntouched(const Victim& v) {
  for (const char* name : {"a.txt", "b.txt", "c.png"})
    EXPECT_EQ(ReadAll(v.Path(name)), "the player's own\n") << v.Path(name) << " was written";
  EXPECT_EQ(std::distance(fs::directory_iterator(v.dir), fs::directory_iterator()), 3) << "a file was made in " << v.dir;
}

TEST(HostileScripts, OutputsOutsideTheCurrentFolderAreRefused) {
  const std::string work = MakeWorkDir();
  const Victim victim = MakeVictim(work);
  const std::string rel = "../" + fs::path(victim.dir).filename().string();
  const std::string lines[] = {
      "events " + victim.Path("a.txt"),
      "dump 0 " + victim.Path("b.txt"),
      "shot 1 " + rel + "/c.png",
      "dump 0 sub/../../" + fs::path(victim.dir).filename().string() + "/b.txt",
      "shot 1 \"" + victim.Path("c.png") + "\"",
  };
  for (const std::string& line : lines) {
    const ReplayRun run = RunReplayWith({}, "game", "seed 1\nclock 0\n" + line + "\nclose 30\n", work);
    EXPECT_EQ(run.exitCode, 2) << line << "\n" << run.output;
    EXPECT_NE(run.output.find("inside the current folder"), std::string::npos) << run.output;
  }
  ExpectUntouched(victim);
  // The command line may allow it, for a test that keeps an output on another disk.
  const ReplayRun allowed =
      RunReplayWith({"--outputs-anywhere"}, "game", "dump 0 " + victim.Path("b.txt") + "\nclose 1\n", work);
  EXPECT_EQ(allowed.exitCode, 0) << allowed.output;
  EXPECT_NE(ReadAll(victim.Path("b.txt")).find("\"frame\":0"), std::string::npos);
}

TEST(HostileScripts, OutputsAreNeverWrittenThroughALink) {
  const std::string work = MakeWorkDir();
  const Victim victim = MakeVictim(work);
  fs::create_symlink(victim.Path("b.txt"), work + "/out.json");
  fs::create_directory_symlink(victim.dir, work + "/sub");
  mkfifo((work + "/pipe.jsonl").c_str(), 0600);
  const ReplayRun run =
      RunReplayWith({}, "game", "dump 0 out.json\nshot 1 sub/c.png\ndump 1 sub/a.txt\nclose 2\n", work);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("cannot write the dump out.json"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("cannot write the screenshot sub/c.png"), std::string::npos) << run.output;
  ExpectUntouched(victim);
  EXPECT_TRUE(fs::is_symlink(work + "/out.json"));
  // A FIFO as the event log is refused at once rather than waited on.
  const ReplayRun fifo = RunReplayWith({}, "game", "events pipe.jsonl\nclose 1\n", work);
  EXPECT_EQ(fifo.exitCode, 2) << fifo.output;
  EXPECT_NE(fifo.output.find("cannot create the event log"), std::string::npos) << fifo.output;
  // Inside the folder, real subfolders are fine.
  fs::create_directory(work + "/real");
  const ReplayRun inside = RunReplayWith({}, "game", "dump 0 real/d.json\nclose 1\n", work);
  EXPECT_EQ(inside.exitCode, 0) << inside.output;
  EXPECT_TRUE(fs::is_regular_file(work + "/real/d.json"));
}

// The game-over recording with one frame's clock cut to a single value: the three-second wait of that frame
// must still end, by the time its polls take, and the run go on to its close.
TEST(HostileScripts, AClockListThatRunsOutDoesNotStopTime) {
  const std::string recording = ReadAll(std::string(NUBERA_RECORDINGS_DIR) + "/game_over/game.rec");
  ASSERT_FALSE(recording.empty());
  std::istringstream in(recording);
  std::string line, script;
  int cut = 0;
  while (std::getline(in, line)) {
    if (line.rfind("ticks 500 ", 0) == 0) {
      if (cut++ == 0) script += "ticks 500 10074\n";
      continue;
    }
    script += line + "\n";
  }
  ASSERT_GT(cut, 0) << "the recording has no clock values in frame 500";
  const std::string work = MakeWorkDir();
  fs::copy(std::string(NUBERA_RECORDINGS_DIR) + "/game_over/folder", work, fs::copy_options::recursive);
  const ReplayRun run = RunReplay("game", script, work);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ASSERT_FALSE(run.events.empty());
  EXPECT_GT(run.events.back().value("frame", 0), 500) << "the run did not get past the cut frame";
}

TEST(HostileScripts, ARefusedLineIsShownWithoutItsControlBytes) {
  const std::string work = MakeWorkDir();
  const ReplayRun run = RunReplay("game", "\x1b]0;owned\x07\x1b[2J \xc2\x9b" "31m\nclose 1\n", work);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "an escape reached the terminal";
  EXPECT_EQ(run.output.find('\x07'), std::string::npos);
  EXPECT_EQ(run.output.find("\xc2\x9b"), std::string::npos) << "a C1 control reached the terminal";
  EXPECT_NE(run.output.find("\\x1B]0;owned\\x07\\x1B[2J \\xC2\\x9B31m"), std::string::npos) << run.output;
}

TEST(HostileScripts, NoCloseLiftsTheFrameCap) {
  const std::string work = MakeWorkDir();
  const ReplayRun capped = RunReplayWith({"--frame-cap", "40"}, "game", "close 2147483647\n", work);
  EXPECT_EQ(capped.exitCode, 3) << capped.output;
  EXPECT_NE(capped.output.find("after frame 40"), std::string::npos) << capped.output;
  ASSERT_FALSE(capped.events.empty());
  EXPECT_EQ(capped.events.back().value("frame", 0), 40);
  // The runner of --play refuses a recording longer than the cap before its first frame.
  const ReplayRun played = RunReplayWith({"--frames"}, "game", "close 100001\n", work);
  EXPECT_EQ(played.exitCode, 2) << played.output;
  EXPECT_NE(played.output.find("longer than the 100000"), std::string::npos) << played.output;
  // A played recording writes nothing outside its folder, whatever else the command line says.
  const ReplayRun anywhere =
      RunReplayWith({"--outputs-anywhere", "--frames"}, "game", "dump 0 /tmp/nubera-played.json\nclose 1\n", work);
  EXPECT_EQ(anywhere.exitCode, 2) << anywhere.output;
  EXPECT_FALSE(fs::exists("/tmp/nubera-played.json"));
}

// The player's files in the working folder: the save file, the sets' progress, a stage and a set file, the assets.
// An output naming one of them, plainly, through `..` or a link, or by an absolute path (--outputs-anywhere), refuses
// the whole script before anything is written.
TEST(HostileScripts, OutputsNeverReplaceThePlayersFiles) {
  const char* const kept[] = {"セーブデータ.pack", "セット記録.pack", "エディタデータ/mystage.dat",
                              "エディタデータ/はじめてのセット.set", "イメージパック/en/title.png", "イメージパック.pack"};
  const auto plant = [&](const std::string& work) {
    fs::create_directories(work + "/イメージパック/en");  // a folder of its own: no output may reach the build's
    for (const char* name : kept) WriteText(work + "/" + name, "the player's own\n");
    fs::create_directory_symlink(work + "/エディタデータ", work + "/stages");
  };
  const std::string lines[] = {
      "dump 0 セーブデータ.pack",
      "shot 0 エディタデータ/mystage.dat",
      "events エディタデータ/はじめてのセット.set",
      "dump 0 セット記録.pack",
      "shot 0 ./イメージパック/en/title.png",
      "dump 0 イメージパック.pack",
      "dump 0 @/セーブデータ.pack",
      "shot 0 @/エディタデータ/../エディタデータ/mystage.dat",
      "dump 0 @/stages/はじめてのセット.set",
      "events @/イメージパック/en/title.png",
  };
  for (std::string line : lines) {
    const std::string work = MakeWorkDir(false, true);
    plant(work);
    if (const std::size_t at = line.find('@'); at != std::string::npos) line.replace(at, 1, work);
    const ReplayRun run = RunReplay("game", "dump 0 first.json\n" + line + "\nclose 1\n", work);
    EXPECT_EQ(run.exitCode, 2) << line << ": " << run.output;
    EXPECT_NE(run.output.find("never replace"), std::string::npos) << run.output;
    for (const char* name : kept) EXPECT_EQ(ReadAll(work + "/" + name), "the player's own\n") << line << ": " << name;
    EXPECT_FALSE(fs::exists(work + "/first.json")) << line << ": an output was written before the refusal";
  }
  // Beside them, other names of the stage folder and the working folder are outputs like any other.
  const std::string work = MakeWorkDir();
  const ReplayRun run = RunReplay("game", "dump 0 エディタデータ/notes.json\nshot 0 セーブデータ.png\nclose 1\n", work);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(fs::is_regular_file(work + "/エディタデータ/notes.json"));
  EXPECT_TRUE(fs::is_regular_file(work + "/セーブデータ.png"));
}

// The recording of three lines that crashed the runner: `language` without its word is a refused line, exit 2.
TEST(HostileScripts, ACommandWithoutItsWordIsARefusedLine) {
  const std::string work = MakeWorkDir();
  const ReplayRun run = RunReplay("game", "text \"x\"\nrand 6\nlanguage\n", work);
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_NE(run.output.find("script.txt:3: expected: language"), std::string::npos) << run.output;
}

// A close the program withdrew (its question answered キャンセル) with no close after it: at the frame cap the runner
// says so, not that the script had no close line.
TEST(HostileScripts, ACloseAnsweredCancelIsSaidAtTheFrameCap) {
  const std::string work = MakeWorkDir();
  // A painted cell leaves the editor with unsaved changes, so the close asks.
  const ReplayRun run = RunReplayWith({"--frame-cap", "40"}, "editor",
                                      "at 2\nmouse 137 137\nbutton down\nat 3\nbutton up\nanswer cancel\nclose 10\n",
                                      work);
  EXPECT_EQ(run.exitCode, 3) << run.output;
  EXPECT_NE(run.output.find("the close of frame 10 was answered cancel (the program stayed) and no later close came"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("no close line"), std::string::npos) << run.output;
  ASSERT_EQ(EventsOfType(run, "question").size(), 1u);
  EXPECT_EQ(EventsOfType(run, "question")[0]["result"], "cancel");
}

}  // namespace

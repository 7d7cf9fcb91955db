// The whole editor program run through nubera-replay: exit codes, files, dumps, events and a screenshot.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/replay_harness.h"

namespace {

namespace fs = std::filesystem;

const std::string kStageDir = "エディタデータ";

// A replay script of clicks: each click holds the button for one frame and releases it in the next.
struct Script {
  std::string text;
  int frame = 1;

  Script& Click(int x, int y) {
    text += "at " + std::to_string(frame) + "\nmouse " + std::to_string(x) + " " + std::to_string(y) +
            "\nbutton down\nat " + std::to_string(frame + 1) + "\nbutton up\n";
    frame += 2;
    return *this;
  }
  Script& Cell(int column, int row) { return Click(25 * column + 12, 25 * row + 12); }
  Script& Line(const std::string& line) {
    text += line + "\n";
    return *this;
  }
  // Something recorded after the last frame so far.
  Script& After(const std::string& command, const std::string& file) {
    return Line(command + " " + std::to_string(frame - 1) + " " + file);
  }
};

std::vector<std::string> StageFiles(const std::string& workDir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(workDir) / kStageDir)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(EditorReplayTest, EscapeEndsTheEditorWithExitCodeZeroAndWritesNothing) {
  const std::string dir = MakeWorkDir(true, true);
  Script s;
  s.Line("text \"kept\"").Click(20, 10).Cell(3, 3).After("dump", "before.json");
  // Escape goes down while the button presses Save: the frame must end before the toolbar runs.
  s.Line("at " + std::to_string(s.frame)).Line("key ESCAPE down").Line("mouse 100 10").Line("button down");
  const ReplayRun run = RunReplay("editor", s.text, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(StageFiles(dir).empty());
  EXPECT_TRUE(EventsOfType(run, "messagebox").empty());
  ASSERT_FALSE(run.events.empty());
  EXPECT_EQ(run.events.back().at("type"), "exit");
  EXPECT_EQ(run.events.back().at("code"), 0);
  const nlohmann::json before = ReadJsonFile(dir, "before.json");
  EXPECT_EQ(before.at("filePath"), kStageDir + "/kept.dat");
  EXPECT_EQ(before.at("cells").at(3 * 19 + 3), 0);
}

TEST(EditorReplayTest, ClosingTheWindowEndsTheEditorWithExitCodeZero) {
  const std::string dir = MakeWorkDir(false, true);
  const ReplayRun run = RunReplay("editor", "close 5\n", dir);
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST(EditorReplayTest, AStageBuiltOnScreenIsSavedAndDumped) {
  const std::string dir = MakeWorkDir(true, true);
  Script s;
  s.Line("dump 0 start.json");
  s.Line("text \"e2e\"").Click(20, 10);  // New
  s.Click(562, 212);                     // palette: hidden block
  s.Cell(1, 1);
  s.Click(520, 320).Click(600, 380);  // speed 4, paddle 6
  s.Click(100, 10);                   // Save
  s.After("dump", "saved.json");
  s.Line("close " + std::to_string(s.frame));
  const ReplayRun run = RunReplay("editor", s.text, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;

  const nlohmann::json start = ReadJsonFile(dir, "start.json");
  EXPECT_EQ(start.at("frame"), 0);
  EXPECT_EQ(start.at("fileName"), "");
  EXPECT_TRUE(start.at("filePath").is_null());
  EXPECT_EQ(start.at("ballSpeed"), 1);
  EXPECT_EQ(start.at("paddleIndex"), 0);
  EXPECT_EQ(start.at("mode"), "add");

  const nlohmann::json saved = ReadJsonFile(dir, "saved.json");
  ASSERT_EQ(saved.at("cells").size(), 361u);
  EXPECT_EQ(saved.at("cells").at(20), -2);
  EXPECT_EQ(saved.at("ballSpeed"), 4);
  EXPECT_EQ(saved.at("paddleIndex"), 6);
  EXPECT_EQ(saved.at("selectedCode"), -2);
  EXPECT_EQ(saved.at("fileName"), "e2e.dat");
  EXPECT_EQ(saved.at("filePath"), kStageDir + "/e2e.dat");

  const std::vector<unsigned char> bytes = ReadBytes(dir + "/" + kStageDir + "/e2e.dat");
  ASSERT_EQ(bytes.size(), 1452u);
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 80, bytes.begin() + 84),
            (std::vector<unsigned char>{0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 1444, bytes.end()),
            (std::vector<unsigned char>{4, 0, 0, 0, 6, 0, 0, 0}));
  const std::vector<nlohmann::json> boxes = EventsOfType(run, "messagebox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].at("caption"), "保存");
  EXPECT_EQ(boxes[0].at("icon"), "information");
}

TEST(EditorReplayTest, OpenOfAMissingNameShowsTheErrorAndTheName) {
  const std::string dir = MakeWorkDir(true, true);
  Script s;
  s.Cell(5, 5);
  s.Line("text \"missing\"").Click(170, 10);
  s.After("dump", "after.json");
  s.Line("close " + std::to_string(s.frame));
  const ReplayRun run = RunReplay("editor", s.text, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<nlohmann::json> boxes = EventsOfType(run, "messagebox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].at("caption"), "エラー");
  EXPECT_EQ(boxes[0].at("text"), "データが開けません。ファイル名の入力を誤った可能性があるか、ファイルが存在しません。");
  EXPECT_EQ(boxes[0].at("icon"), "error");
  const nlohmann::json after = ReadJsonFile(dir, "after.json");
  EXPECT_EQ(after.at("fileName"), "missing.dat");
  EXPECT_EQ(after.at("cells").at(5 * 19 + 5), 0);
  EXPECT_TRUE(StageFiles(dir).empty());
}

TEST(EditorReplayTest, AQuoteInANameKeepsTheDumpValidJson) {
  const std::string dir = MakeWorkDir(false, true);
  Script s;
  s.Line("text \"a\\\"b\\\\c\"").Click(20, 10).After("dump", "name.json");
  s.Line("close " + std::to_string(s.frame));
  const ReplayRun run = RunReplay("editor", s.text, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadJsonFile(dir, "name.json").at("fileName"), "a\"b\\c.dat");
}

// A painted stage on the generated pictures: the painted cells change the picture of the empty grid.
TEST(EditorReplayTest, APaintedStageScreenshotIsWritten) {
  const std::string dir = MakeWorkDir(true, true);
  Script s;
  s.Line("shot 1 empty.png");
  struct Paint {
    int paletteSlot, column, row;
  };
  // Palette slots (row by row, six a row): 0 code 0, 9 code 13, 16 code 20, 20 code 24, 25 code 30,
  // 32 code 37, 33 the hidden block.
  const Paint paints[] = {{0, 1, 1}, {9, 2, 1}, {20, 3, 1}, {25, 4, 2}, {32, 8, 8}, {33, 16, 17}, {16, 1, 17}};
  for (const Paint& p : paints) {
    s.Click(475 + 25 * (p.paletteSlot % 6) + 12, 75 + 25 * (p.paletteSlot / 6) + 12).Cell(p.column, p.row);
  }
  s.Click(490, 320).Click(552, 380);  // speed 3, paddle 4
  s.Click(630, 470);                  // nothing: the paddle picture changes from this frame on
  s.After("shot", "painted.png");
  s.Line("close " + std::to_string(s.frame));
  const ReplayRun run = RunReplay("editor", s.text, dir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<unsigned char> empty = ReadBytes(dir + "/empty.png");
  const std::vector<unsigned char> painted = ReadBytes(dir + "/painted.png");
  ASSERT_GT(painted.size(), 8u);
  EXPECT_EQ(std::string(painted.begin() + 1, painted.begin() + 4), "PNG");
  EXPECT_NE(painted, empty);
}

}  // namespace

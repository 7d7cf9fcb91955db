// The script reader: which lines it takes, which it refuses, and how it names a refused line.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "ui/dialog.h"
#include "tests/headless/test_files.h"

namespace {

struct LoadResult {
  bool ok;
  std::string error;
};

LoadResult LoadScriptText(const std::string& folder, const std::string& text) {
  const std::string path = folder + "/script.txt";
  WriteTextFile(path, text);
  char error[512];
  const bool ok = HeadlessLoadScript(path.c_str(), error, static_cast<int>(sizeof error));
  return {ok, error};
}

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset();
    folder_ = TestFolder();
  }
  void TearDown() override { HeadlessReset(); }
  std::string folder_;
};

const char* const kGoodLines[] = {
    "seed 7",
    "seed 18446744073709551615",
    "clock 0",
    "clock 4294967295",
    "clock -5",
    "rand 1 2 3",
    "rand -1",
    "at 0",
    "at 20",
    "key Z down",
    "key ESCAPE up",
    "key F12 down",
    "key LSHIFT down",
    "key 0 down",
    "key 255 down",
    "key 01 down",
    "mouse 10 -20",
    "button down",
    "button up",
    "button left down",
    "button right down",
    "button right up",
    "answer yes",
    "answer no",
    "answer cancel",
    "text \"\"",
    "text \"a b # c\"",
    "text \"\xE3\x81\x82\"",
    "text \"a\\\\b\\\"c\"",
    "cancel",
    "keys type nothing",
    "shot 3 a.png",
    "dump 0 d.json",
    "close 9",
    "ticks 0 1",
    "ticks 7 -2147483648 4294967295 0",
    "   # only a comment",
    "",
    "   ",
    "key Z down # pressed",
    "\t seed 3\t",
    "seed 3\r",
};

class GoodLineTest : public ScriptTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(GoodLineTest, IsAccepted) {
  const LoadResult r = LoadScriptText(folder_, std::string("# a script\n") + GetParam() + "\n");
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.error, "");
}

INSTANTIATE_TEST_SUITE_P(Lines, GoodLineTest, ::testing::ValuesIn(kGoodLines));

const char* const kBadLines[] = {
    "bogus",
    "Seed 1",
    "seed",
    "seed -1",
    "seed 1 2",
    "seed x",
    "seed 18446744073709551616",
    "clock",
    "clock 4294967296",
    "clock 12ms",
    "rand",
    "rand 1 x",
    "rand 2147483648",
    "at -1",
    "at",
    "at 1.5",
    "key Q sideways",
    "key ZZ down",
    "key z down",
    "key 256 down",
    "key -1 down",
    "key down",
    "key \"Z\" down",
    "mouse 1",
    "mouse a b",
    "mouse 1 2 3",
    "button left",
    "button",
    "button right",
    "button middle down",
    "button right down now",
    "button \"right\" down",
    "answer",
    "answer maybe",
    "answer yes no",
    "answer YES",
    "text abc",
    "text \"abc",
    "text \"a\\nb\"",
    "text \"a\"b",
    "text \"x\" \"y\"",
    "text",
    "text \"\xFF\"",
    "cancel now",
    "keys",
    "keys type",
    "keys type something",
    "keys type nothing now",
    "keys \"type\" nothing",
    "shot F x.png",
    "shot 3",
    "dump -1 x.json",
    "dump 1",
    "close",
    "close x",
    "close -3",
    "events",
    "\"seed\" 1",
    "se\"ed 1",
    "ticks",
    "ticks 3",
    "ticks -1 5",
    "ticks 2 4294967296",
    "ticks 2 -2147483649",
    "ticks 2 1.5",
};

class BadLineTest : public ScriptTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadLineTest, IsRefusedWithItsLineNamed) {
  const std::string bad = GetParam();
  const LoadResult r = LoadScriptText(folder_, "seed 1\n\n" + bad + "\nclose 3\n");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("script.txt:3: "), std::string::npos) << r.error;
  EXPECT_NE(r.error.find(bad), std::string::npos) << r.error;
}

INSTANTIATE_TEST_SUITE_P(Lines, BadLineTest, ::testing::ValuesIn(kBadLines));

TEST_F(ScriptTest, SingleSettingsGivenTwiceAreRefused) {
  const char* const cases[] = {"seed 1\nseed 2\n", "clock 1\nclock 2\n", "close 1\nclose 2\n",
                               "events a.jsonl\nevents b.jsonl\n"};
  for (const char* text : cases) {
    const LoadResult r = LoadScriptText(folder_, text);
    EXPECT_FALSE(r.ok) << text;
    EXPECT_NE(r.error.find(":2: "), std::string::npos) << r.error;
  }
}

TEST_F(ScriptTest, OverlongLineIsRefused) {
  const LoadResult r = LoadScriptText(folder_, "seed 1\ntext \"" + std::string(5000, 'a') + "\"\n");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find(":2: "), std::string::npos) << r.error.substr(0, 100);
}

TEST_F(ScriptTest, MissingScriptIsRefused) {
  char error[512];
  EXPECT_FALSE(HeadlessLoadScript((folder_ + "/none.txt").c_str(), error, static_cast<int>(sizeof error)));
  EXPECT_NE(std::string(error).find("none.txt"), std::string::npos) << error;
}

TEST_F(ScriptTest, RefusedScriptLeavesNothingQueued) {
  const LoadResult r = LoadScriptText(folder_, "rand 4 5\ntext \"x\"\nbogus\n");
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(HeadlessQueuedRandomCount(), 0);
  char buffer[kInputTextBufferSize] = "kept";
  EXPECT_EQ(InputText(0, 0, 40, buffer, kInputTextBufferSize, 1), 0);
  EXPECT_STREQ(buffer, "kept");
}

TEST_F(ScriptTest, QuotedTextKeepsEscapedQuotesBackslashesAndHashes) {
  const LoadResult r = LoadScriptText(folder_, "text \"a\\\\b\\\"c # d\"  # comment\ntext \"\"\n");
  ASSERT_TRUE(r.ok) << r.error;
  char buffer[kInputTextBufferSize] = "";
  EXPECT_EQ(InputText(0, 0, 40, buffer, kInputTextBufferSize, 1), 1);
  EXPECT_STREQ(buffer, "a\\b\"c # d");
  EXPECT_EQ(InputText(0, 0, 40, buffer, kInputTextBufferSize, 1), 1);
  EXPECT_STREQ(buffer, "");
}

struct KeyCase {
  const char* name;
  int scanCode;
};

const KeyCase kKeyCases[] = {
    {"ESCAPE", Key::kEscape}, {"RETURN", Key::kReturn}, {"SPACE", Key::kSpace}, {"LSHIFT", Key::kLeftShift},
    {"RSHIFT", Key::kRightShift}, {"LCTRL", Key::kLeftCtrl}, {"RCTRL", Key::kRightCtrl}, {"LALT", Key::kLeftAlt},
    {"LEFT", Key::kLeft}, {"RIGHT", Key::kRight}, {"UP", Key::kUp}, {"DOWN", Key::kDown}, {"F1", Key::kF1},
    {"F3", Key::kF3}, {"F10", Key::kF10}, {"F11", Key::kF11}, {"F12", Key::kF12}, {"A", Key::kA},
    {"B", Key::kB}, {"G", Key::kG}, {"M", Key::kM}, {"Q", Key::kQ}, {"X", Key::kX}, {"Z", Key::kZ},
    {"1", Key::k1}, {"9", 10}, {"0", Key::k0}, {"01", 1}, {"44", 44}, {"255", 255},
};

TEST_F(ScriptTest, KeyNamesGiveTheirScanCodes) {
  for (const KeyCase& k : kKeyCases) {
    HeadlessReset();
    const LoadResult r = LoadScriptText(folder_, std::string("at 0\nkey ") + k.name + " down\n");
    ASSERT_TRUE(r.ok) << r.error;
    std::uint8_t keys[256];
    ReadKeyboard(keys);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(keys[i], i == k.scanCode ? 1 : 0) << k.name << " scan code " << i;
  }
}

}  // namespace

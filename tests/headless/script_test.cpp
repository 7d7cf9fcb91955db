// The script reader: which lines it takes, which it refuses, and how it names a refused line.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <utility>

#include "platform/headless/headless.h"
#include "platform/headless/headless_internal.h"
#include "platform/platform.h"
#include "platform/script_names.h"
#include "ui/dialog.h"
#include "tests/headless/test_files.h"

namespace {

struct LoadResult {
  bool ok;
  std::string error;
};

// Each call overwrites the same script.txt in the given folder, so refusals can be matched against
// `script.txt:3: `. The backend is not reset here; that is left to the caller.
LoadResult LoadScriptText(const std::string& folder, const std::string& text) {
  const std::string path = folder + "/script.txt";
  WriteTextFile(path, text);
  // Not initialised, yet turned into a std::string on both outcomes, so the reader has to write a
  // terminated string on success too.
  char error[512];
  const bool ok = HeadlessLoadScript(path.c_str(), error, static_cast<int>(sizeof error));
  return {ok, error};
}

// The backend keeps its state in globals such as g_script, so it is reset on both sides of a test.
class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset();
    folder_ = TestFolder();
  }
  void TearDown() override { HeadlessReset(); }
  std::string folder_;
};

// Accepted forms, many at the edge of a range: 18446744073709551615 is 2^64-1, the largest seed,
// and 4294967295 is 2^32-1, the largest clock and tick value; one more of each stands in
// kBadLines. An entry has to be valid alone, since it is loaded with nothing but a comment before
// it.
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
    "focus lost",
    "focus gained",
    "pad attach",
    "pad detach",
    "pad DPLEFT down",
    "pad RIGHTSHOULDER up",
    "axis LEFTX -32768",
    "axis LEFTY 32767",
    "dialogs live",
    "language en",
    "language ja",
    "type \"\xE3\x81\x82 a\"",
    "shot 3 \"a b.png\"",
    "close 9 signal",
    "ticks 2147483647 0",
    "mouse -100000 100000",
};

class GoodLineTest : public ScriptTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(GoodLineTest, IsAccepted) {
  const LoadResult r = LoadScriptText(folder_, std::string("# a script\n") + GetParam() + "\n");
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.error, "");
}

INSTANTIATE_TEST_SUITE_P(Lines, GoodLineTest, ::testing::ValuesIn(kGoodLines));

// Every command's malformed forms: its words missing, one word too many, each word out of its range or not of its
// kind. A line is checked whole before any of it is used, so none of these may crash the reader.
const char* const kBadLines[] = {
    "bogus",
    "Seed 1",
    "\"seed\" 1",
    "se\"ed 1",
    "seed",
    "seed 1 2",
    "seed -1",
    "seed x",
    "seed 18446744073709551616",
    "seed \"1\"",
    "clock",
    "clock 1 2",
    "clock 4294967296",
    "clock -2147483649",
    "clock 12ms",
    "rand",
    "rand 1 x",
    "rand 2147483648",
    "rand -2147483649",
    "rand 1 \"2\"",
    "ticks",
    "ticks 3",
    "ticks -1 5",
    "ticks 2147483648 5",
    "ticks 2 4294967296",
    "ticks 2 -2147483649",
    "ticks 2 1.5",
    "at",
    "at 1 2",
    "at -1",
    "at 2147483648",
    "at 1.5",
    "key",
    "key Z",
    "key Z down now",
    "key down",
    "key Q sideways",
    "key ZZ down",
    "key z down",
    "key 256 down",
    "key -1 down",
    "key \"Z\" down",
    "key Z \"down\"",
    "mouse",
    "mouse 1",
    "mouse 1 2 3",
    "mouse a b",
    "mouse 100001 0",
    "mouse 0 -100001",
    "button",
    "button left",
    "button right",
    "button left down now",
    "button right down now",
    "button middle down",
    "button \"right\" down",
    "button sideways",
    "answer",
    "answer yes no",
    "answer maybe",
    "answer YES",
    "answer \"yes\"",
    "focus",
    "focus lost now",
    "focus away",
    "pad",
    "pad A",
    "pad A down now",
    "pad attach now",
    "pad Z down",
    "pad a down",
    "pad A sideways",
    "axis",
    "axis LEFTX",
    "axis LEFTX 1 2",
    "axis LEFTX 32768",
    "axis LEFTY -32769",
    "axis RIGHTX 0",
    "text",
    "text abc",
    "text \"abc",
    "text \"a\\nb\"",
    "text \"a\"b",
    "text \"x\" \"y\"",
    "text \"\xFF\"",
    "cancel now",
    "dialogs",
    "dialogs live now",
    "dialogs dead",
    "keys",
    "keys type",
    "keys type something",
    "keys type nothing now",
    "keys \"type\" nothing",
    "language",
    "language ja en",
    "language j",
    "language abcdefghi",
    "language JA",
    "language \"ja\"",
    "language j-a",
    "type",
    "type abc",
    "type \"a\" \"b\"",
    "type \"\xFF\"",
    "drop",
    "drop a.set",
    "drop \"\"",
    "drop \"a.set\" \"b.set\"",
    "drop \"/tmp/a.set\"",
    "drop \"../a.set\"",
    "shot",
    "shot 3",
    "shot 3 a.png b.png",
    "shot F x.png",
    "shot -1 a.png",
    "shot 3 \"\"",
    "dump",
    "dump 1",
    "dump 1 a.json b.json",
    "dump -1 x.json",
    "dump 2147483648 x.json",
    "events",
    "events a.jsonl b.jsonl",
    "events \"\"",
    "close",
    "close x",
    "close -3",
    "close 3 later",
    "close 3 again again",
    "close 3 signal signal",
    "close 3 again signal now",
    "close 2147483648",
    // Outputs that would replace the player's files.
    "dump 0 セーブデータ.pack",
    "dump 0 セット記録.pack",
    "shot 0 エディタデータ/mystage.dat",
    "events エディタデータ/はじめてのセット.set",
    "dump 0 ./エディタデータ//old.DAT",
    "shot 0 イメージパック/en/title.png",
    "dump 0 イメージパック.pack",
};

class BadLineTest : public ScriptTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadLineTest, IsRefusedWithItsLineNamed) {
  const std::string bad = GetParam();
  // The bad line is the third: the empty second line must still be counted for the message to say
  // `:3: `. The valid `close 3` after it must not change which line is blamed.
  const LoadResult r = LoadScriptText(folder_, "seed 1\n\n" + bad + "\nclose 3\n");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("script.txt:3: "), std::string::npos) << r.error;
  // The message repeats the refused line byte for byte, including quotes, UTF-8 and the invalid
  // byte 0xFF, so lines of this length must not be escaped or shortened in it.
  EXPECT_NE(r.error.find(bad), std::string::npos) << r.error;
}

INSTANTIATE_TEST_SUITE_P(Lines, BadLineTest, ::testing::ValuesIn(kBadLines));

// The table above names every command of the reader: missing words (the command alone, which only `cancel` takes)
// and more.
TEST(BadLineTable, NamesEveryCommandsMalformedForms) {
  int commands = 0;
  for (int i = 0; const char* command = HeadlessScriptCommand(i); ++i, ++commands) {
    const std::string name = command;
    int forms = 0;
    bool alone = false;
    for (const char* bad : kBadLines) {
      const std::string line = bad;
      if (line == name) alone = true;
      // The space after the name makes this a match on whole words: `keys type` counts for `keys`
      // but not for `key`. rfind with position 0 can match only at the start, so it serves as a
      // starts-with test.
      if (line == name || line.rfind(name + " ", 0) == 0) ++forms;
    }
    EXPECT_TRUE(alone || name == "cancel") << name << " alone is not in the table";
    // `cancel` takes no words, so a word too many, `cancel now`, is its one malformed form. The
    // others need the bare command and at least two more.
    EXPECT_GE(forms, name == "cancel" ? 1 : 3) << name << " has too few malformed forms in the table";
  }
  EXPECT_GE(commands, 22);  // the commands of the contract, at least
}

// The script fuzz target's dictionary holds every command of the reader and every key and pad name of the shared
// table, so the fuzzer's words follow the reader's.
TEST(ScriptFuzzDictionary, HoldsEveryCommandAndName) {
  std::ifstream in(NUBERA_SCRIPT_DICT);
  ASSERT_TRUE(in) << NUBERA_SCRIPT_DICT;
  std::set<std::string> words;
  for (std::string line; std::getline(in, line);) {
    // Takes a line that is one quoted word: `"seed"` has six characters and yields the four in the
    // middle. Comments and blank lines fall through. The size check comes first because front()
    // and back() need a non-empty string, and because a lone quote would otherwise match as both
    // ends.
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"') words.insert(line.substr(1, line.size() - 2));
  }
  for (int i = 0; const char* command = HeadlessScriptCommand(i); ++i) EXPECT_TRUE(words.count(command)) << command;
  for (const ScriptKeyName& k : kScriptKeyNames) EXPECT_TRUE(words.count(k.name)) << k.name;
  for (const ScriptPadName& b : kScriptPadNames) EXPECT_TRUE(words.count(b.name)) << b.name;
}

// The reading of a command's words never runs ahead of their count: a command without its words, alone as the last
// line of a file (the recording of three lines that crashed the runner), after other lines, or at the file's end
// without a newline.
TEST_F(ScriptTest, ACommandWithoutItsWordsIsRefusedAnywhereInTheFile) {
  for (int i = 0; const char* command = HeadlessScriptCommand(i); ++i) {
    if (std::string(command) == "cancel") continue;
    for (const std::string& text : {std::string("text \"x\"\nrand 6\n") + command + "\n", std::string(command)}) {
      HeadlessReset();
      const LoadResult r = LoadScriptText(folder_, text);
      EXPECT_FALSE(r.ok) << command;
      EXPECT_NE(r.error.find("expected: " + std::string(command)), std::string::npos) << r.error;
    }
  }
}

// The second line is the one blamed, so a repeated setting neither replaces the first value nor is
// passed over. `text`, by contrast, may be repeated, as its answers queue up.
TEST_F(ScriptTest, SingleSettingsGivenTwiceAreRefused) {
  const char* const cases[] = {"seed 1\nseed 2\n", "clock 1\nclock 2\n", "close 1\nclose 2\n",
                               "events a.jsonl\nevents b.jsonl\n"};
  for (const char* text : cases) {
    const LoadResult r = LoadScriptText(folder_, text);
    EXPECT_FALSE(r.ok) << text;
    EXPECT_NE(r.error.find(":2: "), std::string::npos) << r.error;
  }
}

// The line is 5007 bytes, far more than the 512-byte error buffer, so the message has to keep its
// line number even though the text cannot fit.
TEST_F(ScriptTest, OverlongLineIsRefused) {
  const LoadResult r = LoadScriptText(folder_, "seed 1\ntext \"" + std::string(5000, 'a') + "\"\n");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find(":2: "), std::string::npos) << r.error.substr(0, 100);
}

TEST_F(ScriptTest, MissingScriptIsRefused) {
  char error[512];
  // Called directly because LoadScriptText would create the script first. TestFolder hands out an
  // emptied folder, so none.txt is not there.
  EXPECT_FALSE(HeadlessLoadScript((folder_ + "/none.txt").c_str(), error, static_cast<int>(sizeof error)));
  EXPECT_NE(std::string(error).find("none.txt"), std::string::npos) << error;
}

// The first two lines are valid and the refusal comes on the third, so a script must take effect
// as a whole or not at all. With no text queued, InputText returns 0 and leaves the caller's
// buffer as it was.
TEST_F(ScriptTest, RefusedScriptLeavesNothingQueued) {
  const LoadResult r = LoadScriptText(folder_, "rand 4 5\ntext \"x\"\nbogus\n");
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(HeadlessQueuedRandomCount(), 0);
  char buffer[kInputTextBufferSize] = "kept";
  EXPECT_EQ(InputText(0, 0, 40, buffer, kInputTextBufferSize, 1), 0);
  EXPECT_STREQ(buffer, "kept");
}

TEST_F(ScriptTest, QuotedTextKeepsEscapedQuotesBackslashesAndHashes) {
  // In the file the quoted part is `a\\b\"c # d`: two backslashes become one, `\"` becomes a
  // quote, and the first `#` is text because it stands inside the quotes. The second `#`, after
  // the closing quote, starts a comment.
  const LoadResult r = LoadScriptText(folder_, "text \"a\\\\b\\\"c # d\"  # comment\ntext \"\"\n");
  ASSERT_TRUE(r.ok) << r.error;
  char buffer[kInputTextBufferSize] = "";
  EXPECT_EQ(InputText(0, 0, 40, buffer, kInputTextBufferSize, 1), 1);
  EXPECT_STREQ(buffer, "a\\b\"c # d");
  // An empty text is an answer too: the call returns 1 and clears the buffer, unlike the 0 given
  // when nothing is queued. The texts are handed out in the order of the script.
  EXPECT_EQ(InputText(0, 0, 40, buffer, kInputTextBufferSize, 1), 1);
  EXPECT_STREQ(buffer, "");
}

// Every key and pad name of the one table the reader and the recorder share reads back as its code, and every scan
// code the recorder writes (named or by its number) reads back as itself.
TEST_F(ScriptTest, EveryKeyAndPadNameOfTheSharedTableReadsAsItsCode) {
  for (const ScriptKeyName& k : kScriptKeyNames) {
    HeadlessReset();
    const LoadResult r = LoadScriptText(folder_, std::string("at 0\nkey ") + k.name + " down\n");
    ASSERT_TRUE(r.ok) << r.error;
    std::uint8_t keys[256];
    ReadKeyboard(keys);
    // All 256 entries are compared, so a name that pressed a second key as well as its own would
    // fail too.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(keys[i], i == k.scanCode ? 1 : 0) << k.name << " scan code " << i;
  }
  for (int code = 0; code < 256; ++code) {
    char buf[8];
    const std::string word = ScriptKeyWord(code, buf);
    EXPECT_EQ(ScriptKeyCode(word), code) << word;
    HeadlessReset();
    const LoadResult r = LoadScriptText(folder_, "at 0\nkey " + word + " down\n");
    ASSERT_TRUE(r.ok) << r.error;
    std::uint8_t keys[256];
    ReadKeyboard(keys);
    EXPECT_EQ(keys[code], 1) << word;
  }
  for (int b = 0; b < PadButton::kCount; ++b) {
    // The table is indexed by button number here, so its entries must stay in the order of the
    // PadButton values, from 0 to kCount - 1.
    EXPECT_EQ(kScriptPadNames[b].button, b);
    HeadlessReset();
    const LoadResult r = LoadScriptText(folder_, std::string("pad ") + kScriptPadNames[b].name + " down\n");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(headless_detail::g_script.inputs.size(), 1u);
    EXPECT_EQ(headless_detail::g_script.inputs[0].kind, headless_detail::InputKind::kPadButton);
    EXPECT_EQ(headless_detail::g_script.inputs[0].a, b) << kScriptPadNames[b].name;
  }
  // The names a script has always used, written as the documentation gives them.
  const std::pair<const char*, int> documented[] = {{"ESCAPE", Key::kEscape}, {"LALT", Key::kLeftAlt}, {"1", Key::k1},
                                                    {"9", 10}, {"0", Key::k0}, {"01", 1}, {"44", 44}, {"255", 255}};
  // A single digit is the name of a digit key, not a scan code: `9` gives 10, while `01` and `44`
  // are read as the numbers 1 and 44. The leading zero is what lets a script give scan code 1 as a
  // number.
  for (const auto& [name, code] : documented) EXPECT_EQ(ScriptKeyCode(name), code) << name;
}

}  // namespace

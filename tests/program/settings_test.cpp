// The player's settings file: its text parsed and formatted, and on disk what the player wrote in it that the
// programs do not know is kept, and a file that could not be read, or may not be written, is never replaced;
// nothing planted beside it or in its place (a link, a FIFO) is followed or waited on.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "program/settings.h"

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

std::string Merged(const std::string& old, const Settings& s) {
  char out[kMaxSettingsBytes + 1];
  const int n = MergeSettings(old.data(), static_cast<int>(old.size()), s, out, sizeof out);
  return n < 0 ? "(does not fit)" : std::string(out, static_cast<std::size_t>(n));
}

TEST(Settings, ParsesWhatItFormatsAndPassesOverCommentsSectionsAndNewKeys) {
  const Settings written{30, 1, 1, 3};
  char text[512];
  const int size = FormatSettings(written, text, sizeof text);
  ASSERT_GT(size, 0);
  Settings read;
  ASSERT_TRUE(ParseSettings(text, size, read, nullptr)) << text;
  EXPECT_EQ(read.volume, 30);
  EXPECT_EQ(read.muted, 1);
  EXPECT_EQ(read.fullscreen, 1);
  EXPECT_EQ(read.scale, 3);
  EXPECT_EQ(FormatSettings(written, text, 10), -1) << "a buffer too small is said so";

  const std::string handWritten =
      "; kept by hand\r\n[settings]\r\n  volume = 70  \r\n\r\n# later versions:\nfuture=abc\nscale=0";
  Settings s;
  ASSERT_TRUE(ParseSettings(handWritten.data(), static_cast<int>(handWritten.size()), s, nullptr));
  EXPECT_EQ(s.volume, 70);
  EXPECT_EQ(s.muted, 0) << "a key not given keeps its default";
  EXPECT_EQ(s.scale, 0);
  Settings empty;
  EXPECT_TRUE(ParseSettings("", 0, empty, nullptr));
  EXPECT_EQ(empty.volume, kVolumeMax);
}

struct DamagedCase {
  std::string text;
  int badLine;
  int volume;  // after the parse, from 40
};

// A line that cannot be understood is named (the first such) and passed over; every other line still counts.
TEST(Settings, ALineNotUnderstoodIsNamedAndPassedOver) {
  const DamagedCase cases[] = {
      {"volume=101\n", 1, 40},         {"volume=-1\n", 1, 40},      {"volume=\n", 1, 40},   {"volume=5x\n", 1, 40},
      {"[settings]\nmuted=2\n", 2, 40}, {"fullscreen=yes\n", 1, 40}, {"scale=9\n", 1, 40},  {"garbage\n", 1, 40},
      {"=1\n", 1, 40},                 {"volume=99999999999\n", 1, 40}, {std::string("volume=1\0\n", 10), 1, 40},
      {"volume=10\nmuted=1\n\x01\x02\n", 3, 10}, {"garbage\nvolume=30\nmore garbage\n", 1, 30},
      {"volume=30;quiet\n", 1, 40},
  };
  for (const DamagedCase& c : cases) {
    Settings s{40, 1, 0, 2};
    int badLine = 0;
    EXPECT_FALSE(ParseSettings(c.text.data(), static_cast<int>(c.text.size()), s, &badLine)) << c.text;
    EXPECT_EQ(badLine, c.badLine) << c.text;
    EXPECT_EQ(s.volume, c.volume) << c.text;
  }
}

// What editors and players put in a settings file beside the values: a byte order mark at the start, a comment
// after a value. Such a file is understood whole.
TEST(Settings, AByteOrderMarkAndCommentsAfterValuesAreUnderstood) {
  struct Case {
    std::string text;
    int volume;
    int muted;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBFvolume=30\n", 30, 0},
      {"\xEF\xBB\xBF# mine\r\nmuted=1\r\n", 100, 1},
      {"volume=30 ; quiet please\n", 30, 0},
      {"volume = 30\t# quiet please\nmuted=1 ;\n", 30, 1},
  };
  for (const Case& c : cases) {
    Settings s;
    int badLines = -1;
    EXPECT_TRUE(ParseSettings(c.text.data(), static_cast<int>(c.text.size()), s, nullptr, &badLines)) << c.text;
    EXPECT_EQ(badLines, 0) << c.text;
    EXPECT_EQ(s.volume, c.volume) << c.text;
    EXPECT_EQ(s.muted, c.muted) << c.text;
  }
  int badLines = 0;
  Settings s;
  const std::string two = "nonsense\nlanguage=en_US\nvolume=20\n";
  EXPECT_FALSE(ParseSettings(two.data(), static_cast<int>(two.size()), s, nullptr, &badLines));
  EXPECT_EQ(badLines, 2);
  EXPECT_EQ(s.volume, 20);
  EXPECT_EQ(s.language[0], '\0') << "en_US is no table's name";
}

// The language the player chose is kept as language=CODE; a file without one writes none, so older files
// and the files of players who never chose keep their shape.
TEST(Settings, TheLanguageIsReadAndWrittenOnlyOnceChosen) {
  char text[512];
  Settings none;
  ASSERT_GT(FormatSettings(none, text, sizeof text), 0);
  EXPECT_EQ(std::strstr(text, "language"), nullptr) << text;
  Settings chosen;
  std::strcpy(chosen.language, "en");
  const int size = FormatSettings(chosen, text, sizeof text);
  ASSERT_GT(size, 0);
  EXPECT_NE(std::strstr(text, "\nlanguage=en\n"), nullptr) << text;
  Settings read;
  ASSERT_TRUE(ParseSettings(text, size, read, nullptr)) << text;
  EXPECT_STREQ(read.language, "en");
  // A language of a later version is kept (and shows Japanese); what is not a language code is damage.
  const std::string later = "language=fr\n";
  Settings s;
  ASSERT_TRUE(ParseSettings(later.data(), static_cast<int>(later.size()), s, nullptr));
  EXPECT_STREQ(s.language, "fr");
  for (const std::string bad : {"language=\n", "language=../x\n", "language=English1\n", "language=E\n"}) {
    Settings b;
    int badLine = 0;
    EXPECT_FALSE(ParseSettings(bad.data(), static_cast<int>(bad.size()), b, &badLine)) << bad;
    EXPECT_EQ(b.language[0], '\0') << bad;
  }
}

TEST(Settings, ScalingIsFitOrWhole) {
  Settings whole;
  whole.scaling = kScalingWhole;
  char text[512];
  const int size = FormatSettings(whole, text, sizeof text);
  ASSERT_GT(size, 0);
  EXPECT_NE(std::strstr(text, "scaling=whole\n"), nullptr) << text;
  Settings read;
  ASSERT_TRUE(ParseSettings(text, size, read, nullptr));
  EXPECT_EQ(read.scaling, kScalingWhole);
  EXPECT_EQ(Settings{}.scaling, kScalingFit);

  const std::string fit = "scaling = fit\n";
  ASSERT_TRUE(ParseSettings(fit.data(), static_cast<int>(fit.size()), read, nullptr));
  EXPECT_EQ(read.scaling, kScalingFit);
  for (const std::string bad : {"scaling=smooth\n", "scaling=\n", "scaling=fitx\n", "scaling=1\n"}) {
    Settings s;
    s.scaling = kScalingWhole;
    int badLine = 0;
    EXPECT_FALSE(ParseSettings(bad.data(), static_cast<int>(bad.size()), s, &badLine)) << bad;
    EXPECT_EQ(badLine, 1) << bad;
    EXPECT_EQ(s.scaling, kScalingWhole) << bad;
  }
}

TEST(SettingsFile, AChangeKeepsEveryLineItDoesNotOwn) {
  Settings s;
  s.volume = 90;
  s.muted = 1;
  const std::string old =
      "; kept by hand\r\n[settings]\r\nvolume = 30\r\nfuture=abc\n\n[other]\nname=x # not ours\nscale=2";
  const std::string merged = Merged(old, s);
  EXPECT_EQ(merged,
            "; kept by hand\r\n[settings]\r\nvolume=90\r\nfuture=abc\n\n[other]\nname=x # not ours\nscale=0\n"
            "muted=1\nfullscreen=0\nscaling=fit\n");
  Settings back;
  ASSERT_TRUE(ParseSettings(merged.data(), static_cast<int>(merged.size()), back, nullptr)) << merged;
  EXPECT_EQ(back.volume, 90);
  EXPECT_EQ(back.muted, 1);
  // No file yet: the programs' own text.
  char fresh[512];
  const int n = FormatSettings(s, fresh, sizeof fresh);
  EXPECT_EQ(Merged("", s), std::string(fresh, static_cast<std::size_t>(n)));
  // What does not fit the file's limit is not written at all.
  EXPECT_EQ(Merged("# " + std::string(kMaxSettingsBytes - 10, 'x') + "\n", s), "(does not fit)");
}

// A change rewrites the lines whose values it changes, and those alone: the byte order mark, a comment after a
// value, lines not understood and values it does not change stay as the player wrote them.
TEST(SettingsFile, AChangeRewritesOnlyTheLinesItChanges) {
  Settings s;
  s.volume = 40;
  const std::string old =
      "\xEF\xBB\xBF# mine\r\nvolume=30 ; quiet please\r\nthis is not a setting\nlanguage=en_US\n"
      "muted = 0   # loud\nscale=9\n";
  const std::string merged = Merged(old, s);
  EXPECT_EQ(merged,
            "\xEF\xBB\xBF# mine\r\nvolume=40 ; quiet please\r\nthis is not a setting\nlanguage=en_US\n"
            "muted = 0   # loud\nscale=9\nfullscreen=0\nscale=0\nscaling=fit\n");
  Settings back;
  int badLines = 0;
  ParseSettings(merged.data(), static_cast<int>(merged.size()), back, nullptr, &badLines);
  EXPECT_EQ(back.volume, 40);
  EXPECT_EQ(badLines, 3) << "the lines not understood are still there, and no other";
}

class SettingsOnDisk : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(NUBERA_TEST_WORK_ROOT) / "settings_file" /
           testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "nubera-shooter");
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    path_ = (dir_ / "nubera-shooter" / "settings.ini").string();
    SettingsFile().writeFailed = false;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  // Start-up's read, then one change by the player (volume down a step).
  void ReadAndChange() {
    Settings settings;
    ASSERT_TRUE(ReadSettingsFile(&settings));
    settings.volume -= 10;
    WriteSettingsFile(settings);
  }
  fs::path dir_;
  std::string path_;
};

TEST_F(SettingsOnDisk, AReadFileKeepsItsUnknownLines) {
  WriteText(path_, "# mine\n[settings]\nvolume=30\nfuture=smooth\n");
  ReadAndChange();
  EXPECT_EQ(ReadAll(path_), "# mine\n[settings]\nvolume=20\nfuture=smooth\nmuted=0\nfullscreen=0\nscale=0\nscaling=fit\n");
  ReadAndChange();  // the next run merges into what the last one wrote
  EXPECT_EQ(ReadAll(path_), "# mine\n[settings]\nvolume=10\nfuture=smooth\nmuted=0\nfullscreen=0\nscale=0\nscaling=fit\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "nubera-shooter"), fs::directory_iterator()), 1)
      << "a temporary file was left beside settings.ini";
}

// A file with lines the programs cannot understand: every other line is applied, the lines are said once
// (at the start, not at each change) and kept through every change.
TEST_F(SettingsOnDisk, LinesNotUnderstoodAreSaidOnceAndKept) {
  const std::string mine = "\xEF\xBB\xBF[settings]\nvolume=30 ; quiet please\nthis is not a setting\nlanguage=en_US\n";
  WriteText(path_, mine);
  testing::internal::CaptureStderr();
  Settings settings;
  ASSERT_TRUE(ReadSettingsFile(&settings));
  EXPECT_EQ(settings.volume, 30);
  EXPECT_EQ(settings.language[0], '\0');
  settings.volume = 20;
  WriteSettingsFile(settings);
  settings.muted = 1;
  WriteSettingsFile(settings);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadAll(path_),
            "\xEF\xBB\xBF[settings]\nvolume=20 ; quiet please\nthis is not a setting\nlanguage=en_US\n"
            "muted=1\nfullscreen=0\nscale=0\nscaling=fit\n");
  const std::size_t said = err.find("not understood");
  ASSERT_NE(said, std::string::npos) << err;
  EXPECT_EQ(err.find("not understood", said + 1), std::string::npos) << "said more than once: " << err;
  EXPECT_NE(err.find("line 3"), std::string::npos) << "the first such line is named: " << err;
}

// What a write killed between its temporary file and the rename left beside settings.ini is removed at the next
// start; a write of a program still running is left alone.
TEST_F(SettingsOnDisk, LeftoversOfAKilledWriteAreRemovedAtTheStart) {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::string dead = path_ + ".tmp" + std::to_string(child) + "-0123456789abcdef";
  const std::string live = path_ + ".tmp" + std::to_string(getpid()) + "-fedcba9876543210";
  const std::string other = (dir_ / "nubera-shooter" / "notes.tmp1").string();
  WriteText(path_, "volume=30\n");
  for (const std::string& name : {dead, live, other}) WriteText(name, "volume=");
  Settings settings;
  ASSERT_TRUE(ReadSettingsFile(&settings));
  EXPECT_EQ(settings.volume, 30);
  EXPECT_FALSE(fs::exists(dead)) << "the leftover of a dead writer was kept";
  EXPECT_TRUE(fs::exists(live)) << "the file of a running writer was removed";
  EXPECT_TRUE(fs::exists(other)) << "a file not the settings' was removed";
}

TEST_F(SettingsOnDisk, AFileThatCouldNotBeReadOrMayNotBeWrittenIsNeverReplaced) {
  struct Case {
    const char* what;
    fs::perms perms;
  };
  const Case cases[] = {{"mode 000", fs::perms::none}, {"mode 444", fs::perms::owner_read | fs::perms::group_read |
                                                                        fs::perms::others_read}};
  for (const Case& c : cases) {
    WriteText(path_, "volume=30\n# mine\n");
    fs::permissions(path_, c.perms);
    SettingsFile().writeFailed = false;  // a new run
    testing::internal::CaptureStderr();
    ReadAndChange();
    ReadAndChange();
    const std::string err = testing::internal::GetCapturedStderr();
    fs::permissions(path_, fs::perms::owner_all);
    EXPECT_EQ(ReadAll(path_), "volume=30\n# mine\n") << c.what;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "nubera-shooter"), fs::directory_iterator()), 1) << c.what;
    EXPECT_NE(err.find("nubera platform: "), std::string::npos) << c.what << ": nothing said";
  }
  // Longer than a settings file may be: not read, so not written either.
  const std::string longText = "volume=30\n" + std::string(kMaxSettingsBytes, '#') + "\n";
  WriteText(path_, longText);
  testing::internal::CaptureStderr();
  ReadAndChange();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadAll(path_), longText);
}

// With nowhere to keep them (a relative XDG_CONFIG_HOME is invalid, and no HOME) settings are neither read nor
// written: the relative folder is never made.
TEST_F(SettingsOnDisk, NowhereToKeepThemMeansNothingReadOrWritten) {
  const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  setenv("XDG_CONFIG_HOME", "relative", 1);
  unsetenv("HOME");
  Settings settings;
  settings.volume = 10;
  const bool found = ReadSettingsFile(&settings);
  EXPECT_EQ(settings.volume, kVolumeMax) << "defaults, as with no file";
  settings.volume = 20;
  WriteSettingsFile(settings);
  fs::current_path(before);
  if (!home.empty()) setenv("HOME", home.c_str(), 1);
  EXPECT_FALSE(found);
  EXPECT_FALSE(fs::exists(dir_ / "relative"));
}

TEST_F(SettingsOnDisk, NothingPlantedIsFollowedOrWaitedOn) {
  // A FIFO as settings.ini: start-up reads on at once and the FIFO is left as it is.
  ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
  testing::internal::CaptureStderr();
  const auto start = std::chrono::steady_clock::now();
  ReadAndChange();
  const auto took = std::chrono::steady_clock::now() - start;
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_LT(took, std::chrono::seconds(5)) << "blocked on the FIFO";
  struct stat st;
  ASSERT_EQ(lstat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
  EXPECT_NE(err.find("settings not read"), std::string::npos) << err;
  fs::remove(path_);

  // The old temporary name, planted as a link and as a FIFO: never opened.
  const std::string victim = (dir_ / "victim").string();
  WriteText(victim, "the player's own\n");
  fs::create_symlink(victim, path_ + ".new");
  WriteText(path_, "volume=30\n");
  ReadAndChange();
  EXPECT_EQ(ReadAll(victim), "the player's own\n");
  EXPECT_EQ(ReadAll(path_), "volume=20\nmuted=0\nfullscreen=0\nscale=0\nscaling=fit\n");
  fs::remove(path_ + ".new");
  ASSERT_EQ(mkfifo((path_ + ".new").c_str(), 0600), 0);
  ReadAndChange();
  EXPECT_EQ(ReadAll(path_), "volume=10\nmuted=0\nfullscreen=0\nscale=0\nscaling=fit\n");
}

}  // namespace

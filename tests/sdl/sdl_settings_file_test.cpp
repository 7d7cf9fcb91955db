// settings.ini on disk, without a display: what the player wrote in it that the programs do not know is kept,
// and a file that could not be read, or may not be written, is never replaced; nothing planted beside it or in
// its place (a link, a FIFO) is followed or waited on.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/sdl/sdl_internal.h"

namespace fs = std::filesystem;
using namespace sdl_detail;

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

class SettingsOnDisk : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(NUBERA_TEST_WORK_ROOT) / "settings_file" /
           testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "nubera-shooter");
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    path_ = (dir_ / "nubera-shooter" / "settings.ini").string();
    State().settings.settingsWriteFailed = false;
    SetStartOptions(StartOptions{});
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  // Start-up's read, then one change by the player (volume down a step).
  void ReadAndChange() {
    ReadSettings();
    State().settings.stored.volume = State().settings.stored.volume - 10;
    WriteSettings();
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
    State().settings.settingsWriteFailed = false;  // a new run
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

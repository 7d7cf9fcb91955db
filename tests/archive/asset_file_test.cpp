// Asset files through archives: which archive covers a path, what it hides, and reading like a plain file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/archive.h"
#include "common/asset_file.h"
#include "tools/pack/archive_writer.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

void Pack(const fs::path& folder, const fs::path& archive, bool fallbackKey = false) {
  std::uint8_t key[kArchiveKeyBytes];
  if (fallbackKey) FallbackArchiveKey(key);
  else DefaultArchiveKey(key);
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(BuildArchive(folder.string(), key, bytes, error)) << error;
  Write(archive, bytes);
}

std::string ReadAsset(const char* path) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeAsset(path, bytes)) return "<missing>";
  return {bytes.begin(), bytes.end()};
}

class AssetFileTest : public testing::Test {
 protected:
  void SetUp() override {
    CloseAllAssetArchives();
    SetAssetArchiveExtension("pack");
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::path(testing::TempDir()) / ("asset_file_" + std::to_string(getpid())) / info->name();
    fs::remove_all(root_);
    fs::create_directories(root_);
    oldDir_ = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(oldDir_);
    CloseAllAssetArchives();
  }
  fs::path root_, oldDir_;
};

}  // namespace

TEST_F(AssetFileTest, ArchiveWinsOverTheFolderAndHidesWhatItLacks) {
  Write(root_ / "src" / "haikei01.png", Bytes("from the archive"));
  Pack(root_ / "src", root_ / "work" / "イメージパック.pack");
  Write(root_ / "work" / "イメージパック" / "haikei01.png", Bytes("from the folder"));
  Write(root_ / "work" / "イメージパック" / "haikei02.png", Bytes("only in the folder"));
  fs::current_path(root_ / "work");
  EXPECT_EQ(ReadAsset("イメージパック\\haikei01.png"), "from the archive");
  EXPECT_EQ(ReadAsset("イメージパック/haikei02.png"), "<missing>");
  fs::remove(root_ / "work" / "イメージパック.pack");
  CloseAllAssetArchives();
  EXPECT_EQ(ReadAsset("イメージパック\\haikei01.png"), "from the folder");
  EXPECT_EQ(ReadAsset("イメージパック\\haikei02.png"), "only in the folder");
}

TEST_F(AssetFileTest, NamesMatchWithoutCaseForAToZOnly) {
  Write(root_ / "src" / "haikei01.png", Bytes("png"));
  Write(root_ / "src" / "ａ.txt", Bytes("fullwidth"));  // double-byte letters keep their case
  Pack(root_ / "src", root_ / "work" / "イメージパック.pack");
  fs::current_path(root_ / "work");
  EXPECT_EQ(ReadAsset("イメージパック\\HaiKei01.PNG"), "png");
  EXPECT_EQ(ReadAsset("イメージパック\\ａ.TXT"), "fullwidth");
  EXPECT_EQ(ReadAsset("イメージパック\\Ａ.txt"), "<missing>");
}

TEST_F(AssetFileTest, LevelsAreTriedFromTheTop) {
  // zettai.mid from the working folder GAMES/SHOOTER: GAMES.pack is tried before GAMES/SHOOTER.pack.
  Write(root_ / "outer" / "SHOOTER" / "zettai.mid", Bytes("outer"));
  Pack(root_ / "outer", root_ / "GAMES.pack");
  Write(root_ / "inner" / "zettai.mid", Bytes("inner"));
  Pack(root_ / "inner", root_ / "GAMES" / "SHOOTER.pack");
  Write(root_ / "GAMES" / "SHOOTER" / "zettai.mid", Bytes("plain"));
  fs::current_path(root_ / "GAMES" / "SHOOTER");
  EXPECT_EQ(ReadAsset("zettai.mid"), "outer");
  fs::remove(root_ / "GAMES.pack");
  CloseAllAssetArchives();
  EXPECT_EQ(ReadAsset("zettai.mid"), "inner");
  fs::remove(root_ / "GAMES" / "SHOOTER.pack");
  CloseAllAssetArchives();
  EXPECT_EQ(ReadAsset("zettai.mid"), "plain");
  EXPECT_EQ(ReadAsset("./sub/../zettai.mid"), "plain");
}

TEST_F(AssetFileTest, RoundTripsNestedFoldersNamesSizesAndBothKeys) {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {
      {"empty.bin", {}},
      {"escape.bin", {0xFF}},
      {"サウンド/効果音/koukaonn01.wav", Bytes("nested shift-jis folders")},
      {"a/b/c/d.txt", Bytes("deep")},
  };
  std::vector<std::uint8_t> big;
  for (std::uint32_t i = 0; i < 300000; ++i) big.push_back(static_cast<std::uint8_t>((i * 7919u) >> (i % 5)));
  files.push_back({"big.bin", big});
  for (const auto& [name, bytes] : files) Write(root_ / "src" / name, bytes);
  for (bool fallback : {false, true}) {
    CloseAllAssetArchives();
    const fs::path work = root_ / (fallback ? "work2" : "work1");
    Pack(root_ / "src", work / "data.pack", fallback);
    fs::create_directories(work);
    fs::current_path(work);
    for (const auto& [name, bytes] : files) {
      std::vector<std::uint8_t> got;
      ASSERT_TRUE(ReadWholeAsset(("data/" + name).c_str(), got)) << name;
      EXPECT_EQ(got, bytes) << name;
    }
    EXPECT_EQ(ReadAsset("data/a/b"), "<missing>");  // a folder is not a file
  }
}

TEST_F(AssetFileTest, ReadSeekTellAndEndBehaveLikeAPlainFile) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<std::uint8_t>(i % 10));  // packs well
  Write(root_ / "src" / "packed.bin", bytes);
  Write(root_ / "src" / "stored.bin", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  Pack(root_ / "src", root_ / "work" / "d.pack");
  fs::current_path(root_ / "work");
  for (const char* name : {"d/packed.bin", "d/stored.bin"}) {
    AssetFile* f = OpenAssetFile(name);
    ASSERT_NE(f, nullptr) << name;
    const std::int64_t size = AssetFileSize(f);
    EXPECT_EQ(SeekAssetFile(f, -5, SEEK_SET), 0);
    EXPECT_EQ(SeekAssetFile(f, 3, SEEK_CUR), 3);
    std::uint8_t b[4];
    EXPECT_EQ(ReadAssetFile(f, b, 4), 4u);
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(TellAssetFile(f), 7);
    EXPECT_FALSE(AssetFileAtEnd(f));
    EXPECT_EQ(SeekAssetFile(f, 100000, SEEK_CUR), size);
    EXPECT_EQ(SeekAssetFile(f, -2, SEEK_END), size - 2);
    EXPECT_EQ(ReadAssetFile(f, b, 4), 2u);
    EXPECT_TRUE(AssetFileAtEnd(f));
    EXPECT_EQ(ReadAssetFile(f, b, 4), 0u);
    CloseAssetFile(f);
  }
}

TEST_F(AssetFileTest, AFileThatIsNotAnArchiveLeavesTheFolderInCharge) {
  Write(root_ / "work" / "イメージパック.pack", Bytes("this is not an archive at all, just text"));
  Write(root_ / "work" / "イメージパック" / "kidou.wav", Bytes("wav"));
  fs::current_path(root_ / "work");
  EXPECT_EQ(ReadAsset("イメージパック\\kidou.wav"), "wav");
}

TEST_F(AssetFileTest, CorruptArchivesAreRefusedNotTrusted) {
  Write(root_ / "src" / "f.bin", Bytes("payload payload payload payload"));
  Pack(root_ / "src", root_ / "good.pack");
  std::ifstream in(root_ / "good.pack", std::ios::binary);
  const std::vector<std::uint8_t> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::uint8_t key[kArchiveKeyBytes];
  DefaultArchiveKey(key);
  // Each header field in turn set to a huge value, every name table byte flipped, and truncations.
  std::vector<std::vector<std::uint8_t>> bad;
  for (int field = 4; field < 24; field += 4) {
    std::vector<std::uint8_t> b = good;
    ScrambleArchiveBytes(b.data(), 24, 0, key);
    b[field + 3] = 0x7F;
    ScrambleArchiveBytes(b.data(), 24, 0, key);
    bad.push_back(b);
  }
  for (std::size_t cut : {std::size_t{10}, std::size_t{30}, good.size() - 1}) bad.emplace_back(good.begin(), good.begin() + static_cast<long>(cut));
  for (std::size_t i = 24; i < good.size(); ++i) {
    std::vector<std::uint8_t> b = good;
    b[i] ^= 0x5A;
    bad.push_back(b);
  }
  int index = 0;
  for (const auto& b : bad) {
    const fs::path work = root_ / ("w" + std::to_string(index++));
    Write(work / "d.pack", b);
    fs::current_path(work);
    std::vector<std::uint8_t> got;
    // Either refused, or a file of the claimed size that never reads outside its buffers.
    if (ReadWholeAsset("d/f.bin", got)) {
      EXPECT_LE(got.size(), 1u << 20);
    }
  }
}

TEST_F(AssetFileTest, EveryGeneratedAssetRoundTrips) {
  const fs::path assets = fs::path(NUBERA_RUN_DIR) / "イメージパック";
  if (!fs::is_directory(assets)) GTEST_SKIP() << "assets not generated in this build";
  Pack(assets, root_ / "work" / "イメージパック.pack");
  fs::current_path(root_ / "work");
  int count = 0;
  for (const auto& e : fs::directory_iterator(assets)) {
    std::ifstream in(e.path(), std::ios::binary);
    const std::vector<std::uint8_t> want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::uint8_t> got;
    const std::string inner = "イメージパック\\" + e.path().filename().string();
    ASSERT_TRUE(ReadWholeAsset(inner.c_str(), got)) << inner;
    EXPECT_EQ(got, want) << inner;
    ++count;
  }
  EXPECT_GT(count, 10);
}

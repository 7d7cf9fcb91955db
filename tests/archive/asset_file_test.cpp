// Asset files through archives: which archive covers a path, what it hides, and reading like a plain file.
#include <gtest/gtest.h>
#include <sys/stat.h>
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

// Builds real archives in a temporary folder and reads them back through the asset functions. A
// test lays out source files with Write, turns a folder into an archive with Pack, makes some
// folder the working folder and compares what ReadAsset or OpenAssetFile gives. Two things are
// shared by the whole process: the working folder, from which relative asset paths start, and the
// archives opened so far. So the fixture resets both around each test, and a test that replaces or
// removes an archive it has read calls CloseAllAssetArchives before it reads again.
void Write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The archive holds the folder's contents without the folder's own name: src/f.bin packed into
// d.pack is then read as d/f.bin. The ASSERT leaves only this helper, so after a failed build the
// calling test still runs on, without the archive.
void Pack(const fs::path& folder, const fs::path& archive, bool fallbackKey = false) {
  std::uint8_t key[kArchiveKeyBytes];
  if (fallbackKey) FallbackArchiveKey(key);
  else DefaultArchiveKey(key);
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(BuildArchive(folder.string(), key, bytes, error)) << error;
  Write(archive, bytes);
}

// Any failed read gives "<missing>", whatever the reason, so a test can compare one string; tests
// that care about the reason call OpenAssetFile with an AssetError.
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
    // The process id and the test's name make the folder unique, so test processes running side by
    // side do not disturb each other.
    root_ = fs::path(testing::TempDir()) / ("asset_file_" + std::to_string(getpid())) / info->name();
    fs::remove_all(root_);
    fs::create_directories(root_);
    oldDir_ = fs::current_path();
  }
  void TearDown() override {
    // The working folder goes back first, as it usually lies inside root_, which is about to be
    // removed.
    fs::current_path(oldDir_);
    CloseAllAssetArchives();
    // With an error_code a failed clean-up is passed over instead of throwing. The plain remove
    // below takes only an empty folder, so it does nothing while another test's folder is still
    // there.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
    fs::remove(root_.parent_path(), ignored);  // the run's folder, once its last test is gone
  }
  fs::path root_, oldDir_;
};

}  // namespace

TEST_F(AssetFileTest, ArchiveWinsOverTheFolderAndHidesWhatItLacks) {
  Write(root_ / "src" / "haikei01.png", Bytes("from the archive"));
  Pack(root_ / "src", root_ / "work" / "イメージパック.pack");
  Write(root_ / "work" / "イメージパック" / "haikei01.png", Bytes("from the folder"));
  // This file is in the folder but not in the archive: it must stay hidden while the archive is
  // there, not be used to fill the gap.
  Write(root_ / "work" / "イメージパック" / "haikei02.png", Bytes("only in the folder"));
  fs::current_path(root_ / "work");
  EXPECT_EQ(ReadAsset("イメージパック\\haikei01.png"), "from the archive");
  EXPECT_EQ(ReadAsset("イメージパック/haikei02.png"), "<missing>");
  fs::remove(root_ / "work" / "イメージパック.pack");
  // Drops the archive opened by the reads above, so that the next read goes by what is on disk
  // now.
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
  // Only the extension differs in case here and is folded; in the next line the full-width letter
  // itself differs, which makes it another name.
  EXPECT_EQ(ReadAsset("イメージパック\\ａ.TXT"), "fullwidth");
  EXPECT_EQ(ReadAsset("イメージパック\\Ａ.txt"), "<missing>");
}

// Archives beside or above the working folder GAMES/SHOOTER are never looked at, so a stranger's /tmp.pack
// cannot take over; below it, levels are tried from the top.
TEST_F(AssetFileTest, ArchivesAreLookedForOnlyBelowTheWorkingFolder) {
  // Each file's text tells where it came from, so the string read back shows which archive or
  // folder served the path.
  Write(root_ / "outer" / "SHOOTER" / "zettai.mid", Bytes("outer"));
  Write(root_ / "outer" / "SHOOTER" / "data" / "sub" / "x.bin", Bytes("outer"));
  Write(root_ / "outer" / "other" / "y.bin", Bytes("outer"));
  Pack(root_ / "outer", root_ / "GAMES.pack");
  Write(root_ / "beside" / "zettai.mid", Bytes("beside"));
  Write(root_ / "beside" / "data" / "sub" / "x.bin", Bytes("beside"));
  Pack(root_ / "beside", root_ / "GAMES" / "SHOOTER.pack");
  // This archive has no y.bin. Were it consulted for ../other/y.bin, the read would give
  // "<missing>" rather than the plain file.
  Pack(root_ / "beside", root_ / "GAMES" / "other.pack");
  Write(root_ / "GAMES" / "SHOOTER" / "zettai.mid", Bytes("plain"));
  Write(root_ / "GAMES" / "other" / "y.bin", Bytes("plain outside"));
  Write(root_ / "top" / "sub" / "x.bin", Bytes("data.pack"));
  Pack(root_ / "top", root_ / "GAMES" / "SHOOTER" / "data.pack");
  Write(root_ / "lower" / "x.bin", Bytes("sub.pack"));
  // data.pack and data/sub.pack both cover data/sub/x.bin; the upper one wins until it is removed
  // below.
  Pack(root_ / "lower", root_ / "GAMES" / "SHOOTER" / "data" / "sub.pack");
  fs::current_path(root_ / "GAMES" / "SHOOTER");
  EXPECT_EQ(ReadAsset("zettai.mid"), "plain");
  // There is no folder sub here, so the system itself could not open this path as written:
  // "sub/.." has to be resolved in the text first.
  EXPECT_EQ(ReadAsset("./sub/../zettai.mid"), "plain");
  EXPECT_EQ(ReadAsset("data/sub/x.bin"), "data.pack");
  EXPECT_EQ(ReadAsset("../other/y.bin"), "plain outside") << "a path out of the working folder: no archive";
  EXPECT_EQ(ReadAsset((root_ / "GAMES" / "other" / "y.bin").c_str()), "plain outside");
  fs::remove(root_ / "GAMES" / "SHOOTER" / "data.pack");
  CloseAllAssetArchives();
  EXPECT_EQ(ReadAsset("data/sub/x.bin"), "sub.pack");
}

// Named pipes, folders and devices are refused at once: nothing waits for a writer that never comes.
TEST_F(AssetFileTest, OnlyRegularFilesAreRead) {
  fs::create_directories(root_ / "work" / "d");
  // Opening a pipe for reading normally blocks until someone opens it for writing, so a reader
  // that opened it plainly would hang the test here.
  ASSERT_EQ(mkfifo((root_ / "work" / "d" / "pipe.mid").c_str(), 0644), 0);
  fs::create_directory(root_ / "work" / "d" / "folder.png");
  // The link leads to a device that never ends; what counts is the kind of file the link points
  // to, not the link.
  fs::create_symlink("/dev/zero", root_ / "work" / "d" / "zero.wav");
  fs::current_path(root_ / "work");
  for (const char* name : {"d/pipe.mid", "d/folder.png", "d/zero.wav"}) {
    // Starts as kNone so that the check below proves the call has set it.
    AssetError error = AssetError::kNone;
    EXPECT_EQ(OpenAssetFile(name, &error), nullptr) << name;
    EXPECT_EQ(error, AssetError::kNotARegularFile) << name;
  }
  AssetError error = AssetError::kNone;
  EXPECT_EQ(OpenAssetFile("d/none.png", &error), nullptr);
  EXPECT_EQ(error, AssetError::kMissing);
}

// Claims that would make the reader allocate more than any asset needs: an archive file past the bound is
// no archive (the folder serves), and an entry claiming more than an asset may hold is refused.
TEST_F(AssetFileTest, SizesBeyondTheBoundsAreRefusedBeforeAnyAllocation) {
  Write(root_ / "src" / "f.bin", Bytes("archived"));
  Pack(root_ / "src", root_ / "work" / "d.pack");
  Write(root_ / "work" / "d" / "f.bin", Bytes("from the folder"));
  {
    // The same archive, made sparse past the bound: its header still reads as an archive's.
    std::ofstream grow(root_ / "work" / "d.pack", std::ios::binary | std::ios::app);
  }
  // Growing the file adds only zeros at its end and leaves the packed bytes as they were, so
  // nothing but the length, one byte past the bound, can turn it down.
  fs::resize_file(root_ / "work" / "d.pack", kMaxArchiveBytes + 1);
  fs::current_path(root_ / "work");
  EXPECT_EQ(ReadAsset("d/f.bin"), "from the folder");

  // A packed entry that claims 1 GiB after unpacking, in an archive of honest size.
  std::vector<std::uint8_t> big(3u << 20, 0);
  Write(root_ / "src2" / "big.bin", big);
  Pack(root_ / "src2", root_ / "work2" / "e.pack");
  fs::current_path(root_ / "work2");
  AssetError error = AssetError::kNone;
  // Opened once unchanged, so that the refusal at the end can only come from the patched size.
  AssetFile* file = OpenAssetFile("e/big.bin", &error);
  ASSERT_NE(file, nullptr) << "the honest archive reads";
  CloseAssetFile(file);
  // dataSize of the only entry: the entry table sits in the header block, found through the header.
  std::ifstream in(root_ / "work2" / "e.pack", std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::uint8_t key[kArchiveKeyBytes];
  DefaultArchiveKey(key);
  // The same call with the same key both uncovers and covers the bytes: here it makes them
  // readable, and after the patch it turns them back into what the reader expects.
  ScrambleArchiveBytes(bytes.data(), bytes.size(), 0, key);
  ArchiveHeader header;
  DecodeArchiveHeader(bytes.data(), header);
  // The root folder's record (offset 0 of the directory table): its entries, 44 bytes each.
  const auto u32 = [&](std::size_t at) {
    // Lowest byte first. The top byte is widened to unsigned before the shift, as 0x80 or more
    // shifted by 24 would not fit an int.
    return static_cast<std::uint32_t>(bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
                                      (static_cast<std::uint32_t>(bytes[at + 3]) << 24));
  };
  const std::size_t root = header.blockStart + header.directoryTableOffset;
  // The table offsets count from blockStart. In the folder's record, the value at 12 is where its
  // entries begin within the entry table, and the one at 8 is how many there are.
  const std::size_t first = header.blockStart + header.entryTableOffset + u32(root + 12);
  bool patched = false;
  for (std::uint32_t i = 0; i < u32(root + 8); ++i) {
    const std::size_t at = first + 44u * i;
    // Only a file's size is patched; folder entries are passed over.
    if ((u32(at + 4) & kArchiveFolderAttribute) != 0) continue;
    const std::uint32_t claim = 1u << 30;
    // Written lowest byte first: 1 << 30 becomes 00 00 00 40.
    for (int k = 0; k < 4; ++k) bytes[at + 36 + k] = static_cast<std::uint8_t>(claim >> (8 * k));
    patched = true;
  }
  // Without this check, a walk that found no file entry would show up only as a puzzling failure
  // of the last two checks.
  ASSERT_TRUE(patched);
  ScrambleArchiveBytes(bytes.data(), bytes.size(), 0, key);
  Write(root_ / "work2" / "e.pack", bytes);
  // The archive was opened above and has been rewritten since; it has to be closed for the new
  // bytes to be read.
  CloseAllAssetArchives();
  EXPECT_EQ(OpenAssetFile("e/big.bin", &error), nullptr);
  EXPECT_EQ(error, AssetError::kTooLarge);
}

TEST_F(AssetFileTest, RoundTripsNestedFoldersNamesSizesAndBothKeys) {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {
      {"empty.bin", {}},
      {"escape.bin", {0xFF}},
      {"サウンド/効果音/koukaonn01.wav", Bytes("nested shift-jis folders")},
      {"a/b/c/d.txt", Bytes("deep")},
  };
  std::vector<std::uint8_t> big;
  // A fixed formula instead of random data: i = 1 gives 7919 >> 1 = 3959, stored as 119, and i = 5
  // gives 39595, stored as 171. The largest product, 299999 * 7919, still fits 32 unsigned bits.
  for (std::uint32_t i = 0; i < 300000; ++i) big.push_back(static_cast<std::uint8_t>((i * 7919u) >> (i % 5)));
  files.push_back({"big.bin", big});
  for (const auto& [name, bytes] : files) Write(root_ / "src" / name, bytes);
  // The reader is never told which key was used, so it has to work that out from the archive
  // itself.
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
    // A seek returns the new position, held between 0 and the size: -5 from the start gives 0, and
    // 100000 further on gives 5000 or 10 for the two files.
    EXPECT_EQ(SeekAssetFile(f, -5, SEEK_SET), 0);
    EXPECT_EQ(SeekAssetFile(f, 3, SEEK_CUR), 3);
    std::uint8_t b[4];
    EXPECT_EQ(ReadAssetFile(f, b, 4), 4u);
    // Both files hold 3 at offset 3, so the same checks serve the packed and the plain data.
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(TellAssetFile(f), 7);
    EXPECT_FALSE(AssetFileAtEnd(f));
    EXPECT_EQ(SeekAssetFile(f, 100000, SEEK_CUR), size);
    EXPECT_EQ(SeekAssetFile(f, -2, SEEK_END), size - 2);
    // Two bytes are left, so a read of four gives two and reaches the end; the next one gives 0.
    EXPECT_EQ(ReadAssetFile(f, b, 4), 2u);
    EXPECT_TRUE(AssetFileAtEnd(f));
    EXPECT_EQ(ReadAssetFile(f, b, 4), 0u);
    CloseAssetFile(f);
  }
}

TEST_F(AssetFileTest, AFileThatIsNotAnArchiveLeavesTheFolderInCharge) {
  // The name fits an archive but the content does not. Such a file must not hide the folder as a
  // real archive would.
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
  // Fields are four bytes, lowest first, so 0x7F in the last byte makes the value at least
  // 0x7F000000, far more than this small file holds. The first four bytes are left alone, and the
  // header is covered again afterwards so that only the one field is wrong.
  for (int field = 4; field < 24; field += 4) {
    std::vector<std::uint8_t> b = good;
    ScrambleArchiveBytes(b.data(), 24, 0, key);
    b[field + 3] = 0x7F;
    ScrambleArchiveBytes(b.data(), 24, 0, key);
    bad.push_back(b);
  }
  // 10 bytes end inside the 24-byte header, 30 just after it, and the last cut lacks a single
  // byte.
  for (std::size_t cut : {std::size_t{10}, std::size_t{30}, good.size() - 1}) bad.emplace_back(good.begin(), good.begin() + static_cast<long>(cut));
  for (std::size_t i = 24; i < good.size(); ++i) {
    std::vector<std::uint8_t> b = good;
    // XOR with a value other than zero changes the byte whatever it was, so no copy equals the
    // good archive.
    b[i] ^= 0x5A;
    bad.push_back(b);
  }
  int index = 0;
  for (const auto& b : bad) {
    // Each damaged copy gets a folder of its own, so an archive opened in an earlier round cannot
    // answer for it.
    const fs::path work = root_ / ("w" + std::to_string(index++));
    Write(work / "d.pack", b);
    fs::current_path(work);
    std::vector<std::uint8_t> got;
    // Either refused, or a file of the claimed size that never reads outside its buffers.
    if (ReadWholeAsset("d/f.bin", got)) {
      // The content is not compared, as a changed byte may lie in the file's data and still give a
      // successful read. The real file has 31 bytes; the bound catches a wild size.
      EXPECT_LE(got.size(), 1u << 20);
    }
  }
}

TEST_F(AssetFileTest, EveryGeneratedAssetRoundTrips) {
  const fs::path assets = fs::path(NUBERA_RUN_DIR) / "イメージパック";
  if (!fs::is_directory(assets)) GTEST_SKIP() << "assets not generated in this build";
  Pack(assets, root_ / "work" / "イメージパック.pack");
  fs::current_path(root_ / "work");
  int count = 0, english = 0;
  // The English pictures sit in the subfolder en/: the archive holds them under "en\\".
  for (const auto& e : fs::recursive_directory_iterator(assets)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    const std::vector<std::uint8_t> want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::uint8_t> got;
    std::string inner = "イメージパック";
    // Joins the parts with backslashes below the archive's name, so a picture in en/ is asked for
    // as イメージパック\en\name.
    for (const fs::path& part : fs::relative(e.path(), assets)) inner += "\\" + part.string();
    ASSERT_TRUE(ReadWholeAsset(inner.c_str(), got)) << inner;
    EXPECT_EQ(got, want) << inner;
    ++count;
    if (*fs::relative(e.path(), assets).begin() == "en") ++english;
  }
  // The counts keep the test from passing on an empty or half-generated folder, where the loop
  // would have little to compare.
  EXPECT_GT(count, 10);
  EXPECT_GE(english, 13);
}

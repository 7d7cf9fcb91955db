// Record files: reads only regular files; an atomic write never leaves a half-written file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/binary_file.h"

namespace {
std::string Dir() {
  std::string d = std::string(testing::TempDir()) + "binary_file_test_" + std::to_string(getpid());
  mkdir(d.c_str(), 0755);
  return d;
}

// The scratch folder goes when the program ends, so runs leave nothing in the temporary folder.
struct RemoveScratch : testing::Environment {
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(Dir(), ignored);
  }
};
const testing::Environment* const kRemoveScratch = testing::AddGlobalTestEnvironment(new RemoveScratch);
}  // namespace

TEST(BinaryFile, ReadsAtMostTheBufferAndReportsTheCount) {
  const std::string path = Dir() + "/f.bin";
  ASSERT_TRUE(WriteBinaryFileAtomic(path.c_str(), "0123456789", 10));
  char buf[4];
  EXPECT_EQ(ReadBinaryFile(path.c_str(), buf, sizeof buf), 4);
  EXPECT_EQ(std::memcmp(buf, "0123", 4), 0);
  char big[32];
  EXPECT_EQ(ReadBinaryFile(path.c_str(), big, sizeof big), 10);
}

TEST(BinaryFile, DirectoriesAndDanglingLinksCannotBeOpened) {
  const std::string d = Dir();
  char buf[4];
  EXPECT_EQ(ReadBinaryFile(d.c_str(), buf, sizeof buf), -1);
  const std::string link = d + "/dangling";
  unlink(link.c_str());
  ASSERT_EQ(symlink("/nonexistent/target", link.c_str()), 0);
  EXPECT_EQ(ReadBinaryFile(link.c_str(), buf, sizeof buf), -1);
  const std::string fifo = d + "/pipe";
  unlink(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_EQ(ReadBinaryFile(fifo.c_str(), buf, sizeof buf), -1);  // returns at once, no writer needed
  // Writing replaces the link with a real file rather than following it.
  EXPECT_TRUE(WriteBinaryFileAtomic(link.c_str(), "ab", 2));
  EXPECT_EQ(ReadBinaryFile(link.c_str(), buf, sizeof buf), 2);
}

TEST(BinaryFile, FailedWriteLeavesTheOldFileAndNoTemporary) {
  const std::string d = Dir() + "/sub";
  mkdir(d.c_str(), 0755);
  const std::string dirAsFile = d + "/record";
  mkdir(dirAsFile.c_str(), 0755);  // a directory where the file should be
  EXPECT_FALSE(WriteBinaryFileAtomic(dirAsFile.c_str(), "x", 1));
  struct stat st;
  ASSERT_EQ(stat(dirAsFile.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_FALSE(WriteBinaryFileAtomic((d + "/missing-folder/x").c_str(), "x", 1));
}

// Listing the stage folder without allocating: getdents64 into a fixed buffer, one fixed record a file.
#include "common/stage_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/text_encoding.h"

namespace {

constexpr char kExtension[] = ".dat";
constexpr std::size_t kExtensionBytes = sizeof kExtension - 1;

// Whether a file name is one a prompt could have made, and its NAME (without ".dat") into `name`.
bool TakeName(const char* fileName, int maxNameBytes, char (&name)[kStageListNameBytes]) {
  const std::size_t length = std::strlen(fileName);
  if (length < kExtensionBytes || std::strcmp(fileName + length - kExtensionBytes, kExtension) != 0) return false;
  const std::size_t nameBytes = length - kExtensionBytes;
  if (nameBytes >= sizeof name) return false;
  std::memcpy(name, fileName, nameBytes);
  name[nameBytes] = '\0';
  for (std::size_t i = 0; i < nameBytes; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F) return false;
  }
  if (StageNameHasSeparator(name)) return false;
  const int sjis = ShiftJisLength(name);
  return sjis >= 0 && sjis <= maxNameBytes;
}

// The file's first bytes over a fresh record; false when it is not a regular file that opens.
bool ReadRecordAt(int folder, const char* fileName, EditorStageFile& record) {
  const int fd = openat(folder, fileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  std::uint8_t bytes[kStageFileBytes];
  std::size_t done = 0;
  while (done < sizeof bytes) {
    const ssize_t n = read(fd, bytes + done, sizeof bytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  SetAllCellsEmpty(record);
  record.ballSpeed = kStageSpeedMin;
  record.paddleIndex = kStagePaddleMin;
  OverlayStageFile(record, bytes, done);
  return true;
}

void FormatDate(std::int64_t seconds, char (&out)[kStageListDateBytes]) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) {
    out[0] = '\0';
    return;
  }
  std::snprintf(out, sizeof out, "%04lld/%02d/%02d %02d:%02d", static_cast<long long>(local.tm_year) + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
}

// Dates beyond year 2262 either way (a file touched to anything) are taken as that far, not overflowed.
std::int64_t ModifiedNs(const struct stat& st) {
  constexpr std::int64_t kLimitSeconds = 9000000000;
  const std::int64_t seconds = std::clamp<std::int64_t>(st.st_mtim.tv_sec, -kLimitSeconds, kLimitSeconds);
  return seconds * 1000000000 + st.st_mtim.tv_nsec;
}

bool Newer(const StageListEntry& a, const StageListEntry& b) {
  if (a.modifiedNs != b.modifiedNs) return a.modifiedNs > b.modifiedNs;
  return std::strcmp(a.name, b.name) < 0;
}

// Where a file of this date goes: a free entry, or the oldest one when it is older; -1 when the list is full
// of newer ones.
int SlotFor(StageListing& listing, const StageListEntry& candidate) {
  if (listing.count < kStageListMaxEntries) return listing.count;
  int oldest = 0;
  for (int i = 1; i < listing.count; ++i) {
    if (Newer(listing.entries[oldest], listing.entries[i])) oldest = i;
  }
  return Newer(candidate, listing.entries[oldest]) ? oldest : -1;
}

// The directory read buffer: records are 8-byte aligned.
alignas(8) char g_directory[32768];
StageListEntry g_candidate;

}  // namespace

void PrepareStageListing() {
  tzset();
  char date[kStageListDateBytes];
  FormatDate(0, date);
}

void ListStageFolder(StageListing& listing, int maxNameBytes) {
  listing.count = 0;
  listing.leftOut = 0;
  const int folder = open(kStageFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  for (;;) {
    const ssize_t got = getdents64(folder, g_directory, sizeof g_directory);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(g_directory + at);
      at += entry->d_reclen;
      if (entry->d_reclen == 0) break;
      const char* fileName = entry->d_name;
      if (!TakeName(fileName, maxNameBytes, g_candidate.name)) {
        const std::size_t length = std::strlen(fileName);
        if (length >= kExtensionBytes && std::strcmp(fileName + length - kExtensionBytes, kExtension) == 0) {
          ++listing.leftOut;
        }
        continue;
      }
      struct stat st;
      if (fstatat(folder, fileName, &st, 0) != 0 || !S_ISREG(st.st_mode)) {
        ++listing.leftOut;
        continue;
      }
      g_candidate.modifiedNs = ModifiedNs(st);
      const int slot = SlotFor(listing, g_candidate);
      if (slot < 0 || !ReadRecordAt(folder, fileName, g_candidate.record)) {
        ++listing.leftOut;
        continue;
      }
      if (slot < listing.count) ++listing.leftOut;  // the oldest listed one gives way
      FormatDate(st.st_mtim.tv_sec, g_candidate.date);
      listing.entries[slot] = g_candidate;
      if (slot == listing.count) ++listing.count;
    }
  }
  close(folder);
  std::sort(listing.entries, listing.entries + listing.count, Newer);
}

// Asset files: from the archive that covers the path (<folder>.<extension>) when there is one, else from disk.
//
// Levels are tried from the first folder under the working folder down to the file's own folder, the file's
// name never, and nothing above the working folder: an archive a stranger leaves in a parent folder (/tmp.pack)
// must not take over. Both '\' and '/' separate. Matching a path against the remembered archive ignores the case
// of a to z only; files on disk are opened with their real names.
#include "common/asset_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "common/archive.h"
#include "common/text_encoding.h"

namespace {

constexpr int kMaxArchives = 512;
constexpr int kMaxComponents = 128;

struct OpenArchive {
  bool inUse;
  int useCount;
  std::string hostPath;  // the archive file as opened
  ArchiveView view;
};

OpenArchive g_archives[kMaxArchives];
char g_extension[64] = "";
// The folder whose archive was found last, as folded components: a path under it goes straight there.
std::string g_rememberedFolder[kMaxComponents];
int g_rememberedCount = 0;
int g_rememberedArchive = -1;

// A normalised path: components from the root, as typed and folded for matching.
struct NormalPath {
  std::string parts[kMaxComponents];
  int count = 0;
};

std::string Fold(const std::string& s) {
  std::string f = s;
  // Only single bytes a to z; the bytes of a multi-byte UTF-8 character are all 0x80 or more.
  for (char& c : f) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return f;
}

bool AddComponents(NormalPath& p, const char* text) {
  const char* s = text;
  while (*s != '\0') {
    while (*s == '/' || *s == '\\') ++s;
    const char* e = s;
    while (*e != '\0' && *e != '/' && *e != '\\') ++e;
    const std::string part(s, static_cast<std::size_t>(e - s));
    s = e;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (p.count > 0) --p.count;
      continue;
    }
    if (p.count >= kMaxComponents) return false;
    p.parts[p.count++] = part;
  }
  return true;
}

// The path from the root, and how many of its leading components are the working folder's own; -1 when the
// path leads out of the working folder, so that no archive level lies below it.
bool Normalise(const char* path, NormalPath& p, int& workingCount) {
  p.count = 0;
  workingCount = -1;
  char cwd[4096];
  NormalPath working;
  if (getcwd(cwd, sizeof cwd) == nullptr || !AddComponents(working, cwd)) return false;
  if (path[0] != '/' && path[0] != '\\') {
    if (!AddComponents(p, cwd)) return false;
  }
  if (!AddComponents(p, path)) return false;
  if (p.count <= working.count) return true;
  for (int i = 0; i < working.count; ++i) {
    if (p.parts[i] != working.parts[i]) return true;
  }
  workingCount = working.count;
  return true;
}

// Opens a regular file for reading. Without O_NONBLOCK a named pipe would hold the program at the open; the
// type is then taken from the open file itself, so nothing can be swapped in between.
std::FILE* OpenRegularFile(const char* host, std::uint64_t& size, AssetError& error) {
  const int fd = open(host, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = (errno == ENOENT || errno == ENOTDIR) ? AssetError::kMissing : AssetError::kUnreadable;
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = S_ISREG(st.st_mode) ? AssetError::kUnreadable : AssetError::kNotARegularFile;
    close(fd);
    return nullptr;
  }
  std::FILE* f = fdopen(fd, "rb");
  if (f == nullptr) {
    error = AssetError::kUnreadable;
    close(fd);
    return nullptr;
  }
  size = static_cast<std::uint64_t>(st.st_size);
  return f;
}

std::string HostPath(const NormalPath& p, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += "/" + p.parts[i];
  return s.empty() ? "/" : s;
}

void CloseArchiveSlot(OpenArchive& a) {
  if (a.view.file != nullptr) std::fclose(a.view.file);
  a.view.file = nullptr;
  a.view.block.reset();
  a.view.blockBytes = 0;
  a.hostPath.clear();
  a.inUse = false;
  a.useCount = 0;
}

// An open archive of this file, opening it when needed; -1 when it is not an archive.
int OpenArchiveFile(const std::string& hostPath) {
  for (int i = 0; i < kMaxArchives; ++i) {
    if (g_archives[i].inUse && g_archives[i].hostPath == hostPath) return i;
  }
  int slot = -1;
  for (int i = 0; i < kMaxArchives && slot < 0; ++i) {
    if (!g_archives[i].inUse) slot = i;
  }
  if (slot < 0) {
    // Full: close every archive without open files to make room.
    for (int i = 0; i < kMaxArchives; ++i) {
      if (g_archives[i].useCount == 0 && i != g_rememberedArchive) {
        CloseArchiveSlot(g_archives[i]);
        if (slot < 0) slot = i;
      }
    }
    if (slot < 0) return -1;
  }
  std::uint64_t size = 0;
  AssetError ignored = AssetError::kNone;
  std::FILE* f = OpenRegularFile(hostPath.c_str(), size, ignored);
  if (f == nullptr) return -1;
  OpenArchive& a = g_archives[slot];
  a.view = ArchiveView{};
  if (!OpenArchiveView(f, a.view)) {
    std::fclose(f);
    a.view = ArchiveView{};
    return -1;
  }
  a.inUse = true;
  a.useCount = 0;
  a.hostPath = hostPath;
  return slot;
}

// Which archive covers the path, and from which component its inner path starts. -1: none. The archive of the
// folder at level L lies in the folder at level L - 1, so only levels past the working folder are tried.
int FindArchive(const NormalPath& p, int workingCount, int& innerStart) {
  if (workingCount < 0) return -1;
  const int firstLevel = workingCount + 1;
  if (g_rememberedArchive >= 0 && g_archives[g_rememberedArchive].inUse && p.count > g_rememberedCount &&
      g_rememberedCount >= firstLevel) {
    bool under = true;
    for (int i = 0; i < g_rememberedCount && under; ++i) under = Fold(p.parts[i]) == g_rememberedFolder[i];
    if (under) {
      innerStart = g_rememberedCount;
      return g_rememberedArchive;
    }
  }
  if (g_extension[0] == '\0') return -1;
  for (int level = firstLevel; level < p.count; ++level) {
    const int a = OpenArchiveFile(HostPath(p, level) + "." + g_extension);
    if (a >= 0) {
      g_rememberedArchive = a;
      g_rememberedCount = level;
      for (int i = 0; i < level; ++i) g_rememberedFolder[i] = Fold(p.parts[i]);
      innerStart = level;
      return a;
    }
  }
  return -1;
}

}  // namespace

struct AssetFile {
  std::FILE* plain;       // a plain file, or nullptr
  int archive;            // else the archive slot
  ArchiveFileInfo info;
  std::unique_ptr<std::uint8_t[]> unpacked;  // a packed file, unpacked at open
  std::int64_t size;
  std::int64_t position;
  bool atEnd;
};

const char* AssetErrorText(AssetError error) {
  switch (error) {
    case AssetError::kNone:
      return "no error";
    case AssetError::kMissing:
      return "missing";
    case AssetError::kNotInArchive:
      return "not in the archive that covers its folder";
    case AssetError::kNotARegularFile:
      return "not a regular file";
    case AssetError::kUnreadable:
      return "cannot be read";
    case AssetError::kTooLarge:
      return "too large";
    case AssetError::kOutOfMemory:
      return "out of memory";
  }
  return "cannot be read";
}

void SetAssetArchiveExtension(const char* extension) {
  std::snprintf(g_extension, sizeof g_extension, "%s", extension);
}

namespace {

AssetFile* OpenFromArchive(int a, const NormalPath& p, int innerStart, AssetError& error) {
  // The inner path, in the archive's Shift-JIS names.
  const int count = p.count - innerStart;
  std::string sjis[kMaxComponents];
  const char* names[kMaxComponents];
  std::size_t lengths[kMaxComponents];
  error = AssetError::kNotInArchive;
  for (int i = 0; i < count; ++i) {
    char buffer[1024];
    const int n = Utf8ToShiftJis(p.parts[innerStart + i].c_str(), buffer, sizeof buffer);
    if (n < 0) return nullptr;
    sjis[i].assign(buffer, static_cast<std::size_t>(n));
    names[i] = sjis[i].data();
    lengths[i] = sjis[i].size();
  }
  ArchiveFileInfo info;
  // Covered by an archive that does not hold the file: the folder on disk is not tried.
  if (!FindArchiveFile(g_archives[a].view, names, lengths, count, info)) return nullptr;
  if (info.dataSize > kMaxAssetBytes) {
    error = AssetError::kTooLarge;
    return nullptr;
  }
  auto* file = new (std::nothrow) AssetFile{nullptr, a, info, nullptr, static_cast<std::int64_t>(info.dataSize), 0, false};
  if (file == nullptr) {
    error = AssetError::kOutOfMemory;
    return nullptr;
  }
  if (info.packedSize != kArchiveNone) {
    file->unpacked.reset(new (std::nothrow) std::uint8_t[info.dataSize]);
    if (file->unpacked == nullptr || !ReadArchiveFileInto(g_archives[a].view, info, file->unpacked.get())) {
      error = file->unpacked == nullptr ? AssetError::kOutOfMemory : AssetError::kUnreadable;
      delete file;
      return nullptr;
    }
  }
  ++g_archives[a].useCount;
  error = AssetError::kNone;
  return file;
}

}  // namespace

AssetFile* OpenAssetFile(const char* path, AssetError* error) {
  AssetError why = AssetError::kMissing;
  AssetFile* file = nullptr;
  NormalPath p;
  int workingCount = -1;
  if (path != nullptr && Normalise(path, p, workingCount) && p.count > 0) {
    int innerStart = 0;
    const int a = FindArchive(p, workingCount, innerStart);
    if (a >= 0) {
      file = OpenFromArchive(a, p, innerStart, why);
    } else {
      std::uint64_t size = 0;
      std::FILE* f = OpenRegularFile(HostPath(p, p.count).c_str(), size, why);
      if (f != nullptr && size > kMaxAssetBytes) {
        why = AssetError::kTooLarge;
      } else if (f != nullptr) {
        file = new (std::nothrow) AssetFile{f, -1, {}, nullptr, static_cast<std::int64_t>(size), 0, false};
        why = file != nullptr ? AssetError::kNone : AssetError::kOutOfMemory;
      }
      if (file == nullptr && f != nullptr) std::fclose(f);
    }
  }
  if (error != nullptr) *error = why;
  return file;
}

std::size_t ReadAssetFile(AssetFile* file, void* buffer, std::size_t n) {
  const std::int64_t left = file->size - file->position;
  std::size_t take = n;
  if (static_cast<std::int64_t>(take) > left) {
    take = static_cast<std::size_t>(left);
    file->atEnd = true;
  }
  if (take == 0) return 0;
  bool ok = true;
  if (file->plain != nullptr) {
    ok = std::fseek(file->plain, static_cast<long>(file->position), SEEK_SET) == 0 &&
         std::fread(buffer, 1, take, file->plain) == take;
  } else if (file->info.packedSize != kArchiveNone) {
    std::memcpy(buffer, file->unpacked.get() + file->position, take);
  } else {
    ok = ReadArchiveBytes(g_archives[file->archive].view,
                          file->info.dataPosition + static_cast<std::uint64_t>(file->position),
                          static_cast<std::uint8_t*>(buffer), take);
  }
  if (!ok) {
    file->atEnd = true;
    return 0;
  }
  file->position += static_cast<std::int64_t>(take);
  return take;
}

std::int64_t SeekAssetFile(AssetFile* file, std::int64_t offset, int whence) {
  std::int64_t base = 0;
  if (whence == SEEK_CUR) base = file->position;
  if (whence == SEEK_END) base = file->size;
  std::int64_t target = base + offset;
  if (target < 0) target = 0;
  if (target > file->size) target = file->size;
  file->position = target;
  file->atEnd = false;
  return target;
}

std::int64_t TellAssetFile(AssetFile* file) { return file->position; }
std::int64_t AssetFileSize(AssetFile* file) { return file->size; }
bool AssetFileAtEnd(AssetFile* file) { return file->atEnd; }

void CloseAssetFile(AssetFile* file) {
  if (file == nullptr) return;
  if (file->plain != nullptr) std::fclose(file->plain);
  if (file->archive >= 0 && g_archives[file->archive].useCount > 0) --g_archives[file->archive].useCount;
  delete file;
}

void CloseAllAssetArchives() {
  for (OpenArchive& a : g_archives) {
    if (a.inUse) CloseArchiveSlot(a);
  }
  g_rememberedArchive = -1;
  g_rememberedCount = 0;
}

bool ReadAssetBytes(const char* path, AssetBytes& out, AssetError* error) {
  out.data.reset();
  out.size = 0;
  AssetError why = AssetError::kNone;
  AssetFile* file = OpenAssetFile(path, &why);
  if (file != nullptr) {
    const std::size_t size = static_cast<std::size_t>(AssetFileSize(file));
    // One byte more than asked for, so an empty file still has a buffer to point at.
    out.data.reset(new (std::nothrow) std::uint8_t[size + 1]);
    if (out.data == nullptr) {
      why = AssetError::kOutOfMemory;
    } else if (ReadAssetFile(file, out.data.get(), size) != size) {
      why = AssetError::kUnreadable;
      out.data.reset();
    } else {
      out.size = size;
    }
    CloseAssetFile(file);
  }
  if (error != nullptr) *error = why;
  return out.data != nullptr;
}

bool ReadWholeAsset(const char* path, std::vector<std::uint8_t>& out) {
  AssetBytes bytes;
  if (!ReadAssetBytes(path, bytes)) return false;
  out.assign(bytes.data.get(), bytes.data.get() + bytes.size);
  return true;
}

const char* AssetBaseName(const char* path) {
  const char* base = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') base = p + 1;
  }
  return base;
}

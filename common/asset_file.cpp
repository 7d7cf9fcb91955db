// Asset files read from the plain folder. (The archive lookup is layered on top of this.)
#include "common/asset_file.h"

#include <cstdio>
#include <cstring>
#include <string>

struct AssetFile {
  std::FILE* fp;
  std::int64_t size;
  bool atEnd;
};

static char g_extension[64] = "";

void SetAssetArchiveExtension(const char* extension) {
  std::snprintf(g_extension, sizeof g_extension, "%s", extension);
}

static std::string ToHostPath(const char* path) {
  std::string s(path);
  for (char& c : s) {
    if (c == '\\') c = '/';
  }
  return s;
}

AssetFile* OpenAssetFile(const char* path) {
  std::FILE* fp = std::fopen(ToHostPath(path).c_str(), "rb");
  if (fp == nullptr) return nullptr;
  if (std::fseek(fp, 0, SEEK_END) != 0) {
    std::fclose(fp);
    return nullptr;
  }
  const long size = std::ftell(fp);
  std::fseek(fp, 0, SEEK_SET);
  if (size < 0) {
    std::fclose(fp);
    return nullptr;
  }
  return new AssetFile{fp, size, false};
}

std::size_t ReadAssetFile(AssetFile* file, void* buffer, std::size_t n) {
  const std::size_t got = std::fread(buffer, 1, n, file->fp);
  if (got < n) file->atEnd = true;
  return got;
}

std::int64_t SeekAssetFile(AssetFile* file, std::int64_t offset, int whence) {
  std::int64_t base = 0;
  if (whence == SEEK_CUR) base = TellAssetFile(file);
  if (whence == SEEK_END) base = file->size;
  std::int64_t target = base + offset;
  if (target < 0) target = 0;
  if (target > file->size) target = file->size;
  std::fseek(file->fp, static_cast<long>(target), SEEK_SET);
  file->atEnd = false;
  return target;
}

std::int64_t TellAssetFile(AssetFile* file) { return std::ftell(file->fp); }
std::int64_t AssetFileSize(AssetFile* file) { return file->size; }
bool AssetFileAtEnd(AssetFile* file) { return file->atEnd; }

void CloseAssetFile(AssetFile* file) {
  if (file == nullptr) return;
  std::fclose(file->fp);
  delete file;
}

void CloseAllAssetArchives() {}

bool ReadWholeAsset(const char* path, std::vector<std::uint8_t>& out) {
  AssetFile* file = OpenAssetFile(path);
  if (file == nullptr) return false;
  out.resize(static_cast<std::size_t>(AssetFileSize(file)));
  const std::size_t got = out.empty() ? 0 : ReadAssetFile(file, out.data(), out.size());
  CloseAssetFile(file);
  return got == out.size();
}

const char* AssetBaseName(const char* path) {
  const char* base = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') base = p + 1;
  }
  return base;
}

// The English variants of the pictures with words: found quietly beside the Japanese ones, chosen per draw.
#include "game/play/worded_picture.h"

#include <cstdio>
#include <cstring>

#include "common/asset_file.h"
#include "ui/ui_text.h"

namespace play {

namespace {

constexpr int kPathBytes = 512;

// "folder\\name" -> "folder\\en\\name" in out; false when it would not fit.
bool EnglishPath(const char* path, char (&out)[kPathBytes]) {
  if (path == nullptr) return false;
  const char* name = AssetBaseName(path);
  const int folderBytes = static_cast<int>(name - path);
  const int n = std::snprintf(out, sizeof out, "%.*sen\\%s", folderBytes, path, name);
  return n > 0 && n < kPathBytes;
}

// Whether the English file is there at all (plain file or inside the archive), asked without a message.
bool EnglishFileThere(const char* path, char (&english)[kPathBytes]) {
  if (!EnglishPath(path, english)) return false;
  AssetFile* file = OpenAssetFile(english);
  if (file == nullptr) return false;
  CloseAssetFile(file);
  return true;
}

}  // namespace

int LoadEnglishImage(const char* path, int japanese) {
  char english[kPathBytes];
  return EnglishFileThere(path, english) ? LoadImageVariant(english, japanese) : kInvalidHandle;
}

int LoadEnglishImageSheet(const char* path, int japanese, int cells, int columns, int rows, int cellWidth,
                          int cellHeight, int* handles) {
  char english[kPathBytes];
  if (!EnglishFileThere(path, english)) return -1;
  return LoadImageSheetVariant(english, japanese, cells, columns, rows, cellWidth, cellHeight, handles);
}

int PictureInUse(int japanese, int english) {
  return english != kInvalidHandle && std::strcmp(ui::CurrentLanguage(), "en") == 0 ? english : japanese;
}

}  // namespace play

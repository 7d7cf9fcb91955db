// The file layer through which every picture, sound and piece of music is read: a plain file, or the
// same file inside an asset archive (<folder>.<extension>) that covers its path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct AssetFile;

// The archive extension without the dot ("pack"); used from the next lookup on. At most 63 bytes.
void SetAssetArchiveExtension(const char* extension);

// Opens an asset for reading; '\' and '/' both separate. nullptr when it cannot be opened.
AssetFile* OpenAssetFile(const char* path);
// Reads up to n bytes at the current position; returns the number read (0 at the end).
std::size_t ReadAssetFile(AssetFile* file, void* buffer, std::size_t n);
// whence: SEEK_SET, SEEK_CUR or SEEK_END. The position is kept within 0 and the size; returns it.
std::int64_t SeekAssetFile(AssetFile* file, std::int64_t offset, int whence);
std::int64_t TellAssetFile(AssetFile* file);
std::int64_t AssetFileSize(AssetFile* file);
// True once a read has run into the end.
bool AssetFileAtEnd(AssetFile* file);
void CloseAssetFile(AssetFile* file);

// Closes every archive (PlatformEnd).
void CloseAllAssetArchives();

// Convenience for the loaders, which run before the frame loop: the whole asset into `out`.
bool ReadWholeAsset(const char* path, std::vector<std::uint8_t>& out);

// The asset's own file name (after the last separator), for logs: "kidou.wav".
const char* AssetBaseName(const char* path);

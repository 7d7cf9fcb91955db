// The file layer through which every picture, sound and piece of music is read: a plain file, or the
// same file inside an asset archive (<folder>.<extension>) that covers its path.
//
// Archives are looked for only from the working folder down: for "イメージパック\x.png" that is
// イメージパック.pack in the working folder, never an archive in a folder above it. Every file is opened
// without blocking and read only when it is a regular file; nothing read here is larger than kMaxAssetBytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct AssetFile;

// No asset of either program comes near this; a larger one is refused before anything is allocated for it.
inline constexpr std::uint64_t kMaxAssetBytes = 256ull << 20;

// Why an asset could not be read, for the one stderr line each loader writes.
enum class AssetError {
  kNone,
  kMissing,          // no such file (or a folder on its way is missing)
  kNotInArchive,     // an archive covers the path and does not hold the file
  kNotARegularFile,  // a folder, a named pipe, a device...
  kUnreadable,       // no permission, or a read failed
  kTooLarge,         // larger than kMaxAssetBytes
  kOutOfMemory,      // its bytes could not be allocated
};
// A few English words for the stderr line: "missing", "not a regular file"...
const char* AssetErrorText(AssetError error);

// The archive extension without the dot ("pack"); used from the next lookup on. At most 63 bytes.
void SetAssetArchiveExtension(const char* extension);

// Opens an asset for reading; '\' and '/' both separate. nullptr (and the reason in *error when given) when
// it cannot be opened.
AssetFile* OpenAssetFile(const char* path, AssetError* error = nullptr);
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

// A whole asset in memory, allocated without throwing.
struct AssetBytes {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t size = 0;
};

// For the loaders, which run before the frame loop: the whole asset. False (and the reason in *error when
// given) when it cannot be read; an allocation that fails is such a failure, never the end of the program.
bool ReadAssetBytes(const char* path, AssetBytes& out, AssetError* error = nullptr);

// The same into a vector, for the tools and tests.
bool ReadWholeAsset(const char* path, std::vector<std::uint8_t>& out);

// The asset's own file name (after the last separator), for logs: "kidou.wav".
const char* AssetBaseName(const char* path);

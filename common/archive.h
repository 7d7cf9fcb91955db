// The asset archive format: a scrambled header, a header block of names, entries and folders, and file data
// that is stored as it is or packed with back references. The reader here treats every archive as outside
// input: any inconsistency makes the file "not an archive" or the entry "not found", never a bad read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

// ---- Keys ---------------------------------------------------------------------------------------------
inline constexpr int kArchiveKeyBytes = 12;
// The key the programs read with and the packer writes with: built from a constant by a fixed
// transformation of each byte. Kept in one place: archive_key.cpp.
void DefaultArchiveKey(std::uint8_t key[kArchiveKeyBytes]);
// The second key every reader also tries: twelve equal bytes.
void FallbackArchiveKey(std::uint8_t key[kArchiveKeyBytes]);
// XORs bytes that lie at absolute file offset `offset` on.
void ScrambleArchiveBytes(std::uint8_t* bytes, std::size_t size, std::uint64_t offset,
                          const std::uint8_t key[kArchiveKeyBytes]);

// ---- Layout -------------------------------------------------------------------------------------------
inline constexpr std::uint16_t kArchiveSignature = 0x5844;
inline constexpr int kArchiveHeaderBytes = 24;
inline constexpr int kArchiveDirectoryBytes = 16;
inline constexpr std::uint32_t kArchiveNone = 0xFFFFFFFFu;
inline constexpr std::uint32_t kArchiveFolderAttribute = 16;
inline constexpr int kPackedStreamHeaderBytes = 9;

struct ArchiveHeader {
  std::uint16_t signature;
  std::uint16_t version;
  std::uint32_t blockSize;
  std::uint32_t dataStart;
  std::uint32_t blockStart;
  std::uint32_t entryTableOffset;
  std::uint32_t directoryTableOffset;
};

inline int ArchiveEntryBytes(int version) { return version >= 2 ? 44 : 40; }

void DecodeArchiveHeader(const std::uint8_t bytes[kArchiveHeaderBytes], ArchiveHeader& header);
void EncodeArchiveHeader(const ArchiveHeader& header, std::uint8_t bytes[kArchiveHeaderBytes]);

// ---- Names --------------------------------------------------------------------------------------------
// Packs one Shift-JIS name component: a to z made capitals (double-byte characters copied as they are),
// then 1 to 4 zero bytes up to a multiple of 4. Returns the number of 4-byte units, or -1 when it does
// not fit in `capacity` bytes.
int PackArchiveName(const char* sjis, std::size_t length, std::uint8_t* out, std::size_t capacity);
std::uint16_t ArchiveNameCheckSum(const std::uint8_t* packed, int units);

// ---- Packed streams -----------------------------------------------------------------------------------
// Unpacks the codes of a stream (everything after its 9-byte header) into exactly outSize bytes.
// False on any inconsistency: a reference before the start, output too long or too short, codes cut off.
bool UnpackArchiveStream(const std::uint8_t* codes, std::size_t codeSize, std::uint8_t escapeByte,
                         std::uint8_t* out, std::size_t outSize);

// Packs data into a whole stream (9-byte header included) with a hash-chain match finder.
std::vector<std::uint8_t> PackArchiveStream(const std::uint8_t* data, std::size_t size);

// ---- Reading an archive -------------------------------------------------------------------------------
// No archive the programs ship comes near this; a larger file is not taken for an archive, so no claim in
// one can make the reader hold more than this in memory.
inline constexpr std::uint64_t kMaxArchiveBytes = 256ull << 20;

// An archive opened for reading: its header and its unscrambled header block.
struct ArchiveView {
  std::FILE* file;
  std::uint64_t fileSize;
  std::uint8_t key[kArchiveKeyBytes];
  ArchiveHeader header;
  std::unique_ptr<std::uint8_t[]> block;  // allocated without throwing: a failed allocation is "not an archive"
  std::size_t blockBytes;
};

// Reads the header (default key, then fallback key) and the header block. False: not an archive (also when
// the file is larger than kMaxArchiveBytes).
bool OpenArchiveView(std::FILE* file, ArchiveView& view);

struct ArchiveFileInfo {
  std::uint64_t dataPosition;  // absolute file offset of the data or stream
  std::uint32_t dataSize;      // size after unpacking
  std::uint32_t packedSize;    // kArchiveNone: stored as it is
};

// Finds a file by its inner path, given as Shift-JIS components (folders, then the file name).
bool FindArchiveFile(const ArchiveView& view, const char* const* components, const std::size_t* lengths,
                     int count, ArchiveFileInfo& info);

// Reads bytes of the archive at an absolute offset and unscrambles them. False when they are not all there.
bool ReadArchiveBytes(const ArchiveView& view, std::uint64_t offset, std::uint8_t* out, std::size_t size);

// The whole file, unpacked when it is packed, into `out` of info.dataSize bytes. False when its data is
// inconsistent or memory for a packed stream cannot be had; nothing here throws.
bool ReadArchiveFileInto(const ArchiveView& view, const ArchiveFileInfo& info, std::uint8_t* out);
// The same into a vector, for the tools and tests.
bool ReadArchiveFile(const ArchiveView& view, const ArchiveFileInfo& info, std::vector<std::uint8_t>& out);

// Calls `visit` for every file of the archive with its Shift-JIS path ('\' between components).
using ArchiveVisitor = void (*)(void* context, const char* sjisPath, const ArchiveFileInfo& info);
bool ListArchive(const ArchiveView& view, ArchiveVisitor visit, void* context);

// Asset archive format: header, names, entry lookup and the packed-stream codec, every read bounds-checked.
#include "common/archive.h"

#include <cstring>
#include <new>

#include "common/little_endian.h"

// ---- Header -------------------------------------------------------------------------------------------

void DecodeArchiveHeader(const std::uint8_t b[kArchiveHeaderBytes], ArchiveHeader& h) {
  // Each field is loaded from its own fixed offset, so struct padding and the host's byte order
  // play no part. Nothing is judged here: TryKey checks the signature, OpenArchiveView the version
  // and the block's range.
  h.signature = LoadLeU16(b);
  h.version = LoadLeU16(b + 2);
  h.blockSize = LoadLeU32(b + 4);
  h.dataStart = LoadLeU32(b + 8);
  h.blockStart = LoadLeU32(b + 12);
  h.entryTableOffset = LoadLeU32(b + 16);
  h.directoryTableOffset = LoadLeU32(b + 20);
}

// Must mirror the offsets in DecodeArchiveHeader. The casts only suit StoreLe32's signed
// parameter; the 32 bits stay the same.
void EncodeArchiveHeader(const ArchiveHeader& h, std::uint8_t b[kArchiveHeaderBytes]) {
  StoreLeU16(b, h.signature);
  StoreLeU16(b + 2, h.version);
  StoreLe32(b + 4, static_cast<std::int32_t>(h.blockSize));
  StoreLe32(b + 8, static_cast<std::int32_t>(h.dataStart));
  StoreLe32(b + 12, static_cast<std::int32_t>(h.blockStart));
  StoreLe32(b + 16, static_cast<std::int32_t>(h.entryTableOffset));
  StoreLe32(b + 20, static_cast<std::int32_t>(h.directoryTableOffset));
}

// ---- Names --------------------------------------------------------------------------------------------

static bool IsShiftJisLead(std::uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

int PackArchiveName(const char* sjis, std::size_t length, std::uint8_t* out, std::size_t capacity) {
  // The extra unit guarantees at least one zero byte: a 3-byte name takes 1 unit, a 4-byte name
  // takes 2, an empty one still takes 1. Units must also fit the 16-bit count in a name record.
  const std::size_t units = length / 4 + 1;
  if (units * 4 > capacity || units > 0xFFFF) return -1;
  std::size_t i = 0;
  while (i < length) {
    const auto c = static_cast<std::uint8_t>(sjis[i]);
    // The second byte of a double-byte character may itself lie in a to z, as in 0x83 0x61, so the
    // pair is copied untouched; making it a capital would change the character. A lead byte at the
    // very end has no partner and is copied alone.
    if (IsShiftJisLead(c) && i + 1 < length) {
      out[i] = c;
      out[i + 1] = static_cast<std::uint8_t>(sjis[i + 1]);
      i += 2;
    } else {
      out[i] = (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
      i += 1;
    }
  }
  std::memset(out + length, 0, units * 4 - length);
  return static_cast<int>(units);
}

// The byte sum modulo 65536, taken after the name was made capitals: "AB" gives 0x41 + 0x42 =
// 0x83. The zero padding adds nothing. NameMatches uses it to reject most names before comparing
// bytes.
std::uint16_t ArchiveNameCheckSum(const std::uint8_t* packed, int units) {
  std::uint32_t sum = 0;
  for (int i = 0; i < units * 4; ++i) sum += packed[i];
  return static_cast<std::uint16_t>(sum);
}

// ---- Packed streams -----------------------------------------------------------------------------------

bool UnpackArchiveStream(const std::uint8_t* codes, std::size_t codeSize, std::uint8_t escape, std::uint8_t* out,
                         std::size_t outSize) {
  // Throughout the loop pos stays at or below outSize, so outSize - pos further down cannot wrap.
  // A byte other than the escape is a literal, a doubled escape is one literal escape, and an
  // escape followed by anything else starts a back reference.
  std::size_t in = 0, pos = 0;
  while (in < codeSize) {
    const std::uint8_t b = codes[in++];
    if (b != escape) {
      if (pos >= outSize) return false;
      out[pos++] = b;
      continue;
    }
    if (in >= codeSize) return false;
    std::uint32_t c = codes[in++];
    if (c == escape) {
      if (pos >= outSize) return false;
      out[pos++] = escape;
      continue;
    }
    // Undoes the shift made in EmitReference, which skips the escape value: with escape 0x10, a
    // stored 0x11 means 0x10.
    if (c > escape) c -= 1;
    // The code byte holds the distance width less one in bits 0 and 1, a flag for an extra length
    // byte in bit 2, and the low five bits of the length in bits 3 to 7.
    std::size_t length = c >> 3;
    if (c & 4) {
      if (in >= codeSize) return false;
      length |= static_cast<std::size_t>(codes[in++]) << 5;
    }
    // Lengths are stored less 4, the shortest match. The largest is 31 + 255 * 32 + 4 = 8195,
    // which is kMaxMatch.
    length += 4;
    const std::uint32_t width = c & 3;
    // Width 3 has no meaning in the format. The other test makes sure that all width + 1 distance
    // bytes are there before the loop reads them.
    if (width == 3 || in + width + 1 > codeSize) return false;
    std::size_t distance = 0;
    for (std::uint32_t k = 0; k <= width; ++k) distance |= static_cast<std::size_t>(codes[in++]) << (8 * k);
    distance += 1;
    if (distance > pos || length > outSize - pos) return false;
    // Byte by byte on purpose: a length beyond the distance repeats what it has just written.
    const std::uint8_t* from = out + pos - distance;
    for (std::size_t k = 0; k < length; ++k) out[pos + k] = from[k];
    pos += length;
  }
  // Codes that run out early are an error too, so a true result means every byte of out was
  // written.
  return pos == outSize;
}

namespace {

// These limits follow from the code layout: the length is stored less 4, and 16777216 is the
// furthest distance that three bytes can hold once 1 is taken off.
constexpr int kMinMatch = 4;
constexpr std::size_t kMaxMatch = 8195;
constexpr std::size_t kMaxDistance = 16777216;
constexpr int kHashBits = 16;
// Caps the candidates tried at each position, so that highly repetitive data does not make packing
// crawl. A higher value may find longer matches but never changes the format.
constexpr int kChainDepth = 48;

// Equal groups of four bytes share a hash, so no candidate is lost here. Different groups may
// share one too, which is harmless because the match finder compares the bytes themselves.
std::uint32_t Hash4(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return (v * 2654435761u) >> (32 - kHashBits);
}

// Bytes a back reference takes.
int ReferenceCost(std::size_t length, std::size_t distance) {
  // These thresholds must agree with EmitReference, or the choice between reference and literals
  // goes wrong. Length 40 at distance 300 costs 2 + 1 + 2 = 5 bytes.
  const int width = distance <= 256 ? 1 : distance <= 65536 ? 2 : 3;
  return 2 + (length - 4 >= 32 ? 1 : 0) + width;
}

// For length 40 and distance 300, l is 36 and d is 299 (0x12B). The code byte is 4 << 3 | 1 | 4 =
// 0x25, the extra length byte is 1, and the distance follows as 0x2B 0x01. With an escape of 0x25
// or less the code byte becomes 0x26. The highest code is 254, so adding 1 still fits a byte.
void EmitReference(std::vector<std::uint8_t>& s, std::uint8_t escape, std::size_t length, std::size_t distance) {
  const std::size_t l = length - 4;
  const std::size_t d = distance - 1;
  const std::uint32_t width = d < 0x100 ? 0 : d < 0x10000 ? 1 : 2;
  std::uint32_t c = static_cast<std::uint32_t>((l & 31) << 3) | width | (l >= 32 ? 4u : 0u);
  if (c >= escape) c += 1;  // never the escape byte itself; the reader subtracts it again
  s.push_back(escape);
  s.push_back(static_cast<std::uint8_t>(c));
  if (l >= 32) s.push_back(static_cast<std::uint8_t>(l >> 5));
  for (std::uint32_t k = 0; k <= width; ++k) s.push_back(static_cast<std::uint8_t>(d >> (8 * k)));
}

}  // namespace

std::vector<std::uint8_t> PackArchiveStream(const std::uint8_t* data, std::size_t size) {
  // The rarest byte value as escape: every literal equal to it costs two bytes.
  std::size_t counts[256] = {};
  for (std::size_t i = 0; i < size; ++i) ++counts[data[i]];
  std::uint8_t escape = 0;
  for (int v = 1; v < 256; ++v) {
    if (counts[v] < counts[escape]) escape = static_cast<std::uint8_t>(v);
  }

  // Room for the stream header, which is filled in last because the total size is not known before
  // then.
  std::vector<std::uint8_t> s(kPackedStreamHeaderBytes);
  s.reserve(size / 2 + 16);
  // head holds the latest position for each hash, and prev links each position to the one before
  // it with the same hash; -1 ends a chain. Chains therefore run from near to far.
  std::vector<std::int64_t> head(std::size_t{1} << kHashBits, -1);
  std::vector<std::int64_t> prev(size, -1);
  auto insert = [&](std::size_t i) {
    // Hash4 reads four bytes, so the last three positions are never entered.
    if (i + kMinMatch > size) return;
    const std::uint32_t h = Hash4(data + i);
    prev[i] = head[h];
    head[h] = static_cast<std::int64_t>(i);
  };
  auto longest = [&](std::size_t i, std::size_t& bestDistance) {
    std::size_t best = 0;
    if (i + kMinMatch > size) return best;
    std::int64_t cand = head[Hash4(data + i)];
    const std::size_t limit = size - i < kMaxMatch ? size - i : kMaxMatch;
    for (int depth = 0; cand >= 0 && depth < kChainDepth; ++depth, cand = prev[static_cast<std::size_t>(cand)]) {
      const std::size_t distance = i - static_cast<std::size_t>(cand);
      // Positions further along the chain are older still, so none of them can be within reach.
      if (distance > kMaxDistance) break;
      std::size_t n = 0;
      const std::uint8_t* a = data + cand;
      const std::uint8_t* b = data + i;
      while (n < limit && a[n] == b[n]) ++n;
      if (n > best || (n == best && n > 0 && distance < bestDistance)) {
        best = n;
        bestDistance = distance;
        if (n == limit) break;
      }
    }
    return best;
  };

  std::size_t i = 0;
  while (i < size) {
    std::size_t distance = 0;
    std::size_t length = longest(i, distance);
    if (length >= kMinMatch) {
      // One step of lazy matching: a longer match at the next byte is worth a literal.
      std::size_t nextDistance = 0;
      // The order matters: position i goes in after its own search, or it would match itself at
      // distance 0, and before the search at i + 1, which may then use distance 1. Each position
      // must be inserted just once, or its prev link would point to itself.
      insert(i);
      const std::size_t next = longest(i + 1, nextDistance);
      // With a match of 5 here, the next one must reach at least 7 to win. The next round of the
      // loop searches that position again and emits it.
      if (next > length + 1) {
        if (data[i] == escape) s.push_back(escape);
        s.push_back(data[i]);
        ++i;
        continue;
      }
      // A match of 4 at distance 300 costs 4 bytes and gains nothing, so it falls through to a
      // literal; at distance 100 it costs 3 and is used.
      if (static_cast<std::size_t>(ReferenceCost(length, distance)) < length) {
        EmitReference(s, escape, length, distance);
        // Covered positions are entered as well, so later matches can start inside this one.
        // Counting begins at 1 because i is already in.
        for (std::size_t k = 1; k < length; ++k) insert(i + k);
        i += length;
        continue;
      }
    } else {
      insert(i);
    }
    if (data[i] == escape) s.push_back(escape);
    s.push_back(data[i]);
    ++i;
  }
  StoreLe32(s.data(), static_cast<std::int32_t>(size));
  // The second size counts the 9 header bytes too. ReadArchiveFileInto compares both sizes with
  // the entry and refuses the file when either differs.
  StoreLe32(s.data() + 4, static_cast<std::int32_t>(s.size()));
  s[8] = escape;
  return s;
}

// ---- Reading ------------------------------------------------------------------------------------------

bool ReadArchiveBytes(const ArchiveView& view, std::uint64_t offset, std::uint8_t* out, std::size_t size) {
  // Subtracting rather than adding keeps a huge offset or size from wrapping past the test.
  if (offset > view.fileSize || size > view.fileSize - offset) return false;
  if (std::fseek(view.file, static_cast<long>(offset), SEEK_SET) != 0) return false;
  if (size > 0 && std::fread(out, 1, size, view.file) != size) return false;
  // The key position comes from the absolute offset, so any range can be read by itself: a read at
  // offset 26 starts with key byte 2.
  ScrambleArchiveBytes(out, size, offset, view.key);
  return true;
}

// Reads the header afresh for each key, since unscrambling works in place. The signature alone
// decides whether the key fits, and header is overwritten even when it does not.
static bool TryKey(std::FILE* file, std::uint64_t fileSize, const std::uint8_t key[kArchiveKeyBytes],
                   ArchiveHeader& header) {
  std::uint8_t bytes[kArchiveHeaderBytes];
  if (fileSize < kArchiveHeaderBytes || std::fseek(file, 0, SEEK_SET) != 0 ||
      std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) {
    return false;
  }
  ScrambleArchiveBytes(bytes, sizeof bytes, 0, key);
  DecodeArchiveHeader(bytes, header);
  return header.signature == kArchiveSignature;
}

bool OpenArchiveView(std::FILE* file, ArchiveView& view) {
  // The file stays the caller's to close when this returns false; OpenArchiveFile does so and then
  // clears the view.
  view.file = file;
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  const long end = std::ftell(file);
  if (end < 0) return false;
  view.fileSize = static_cast<std::uint64_t>(end);
  if (view.fileSize > kMaxArchiveBytes) return false;
  DefaultArchiveKey(view.key);
  if (!TryKey(file, view.fileSize, view.key, view.header)) {
    FallbackArchiveKey(view.key);
    if (!TryKey(file, view.fileSize, view.key, view.header)) return false;
  }
  const ArchiveHeader& h = view.header;
  if (h.version > 3) return false;
  // The block must lie inside the file: this also bounds the allocation by the file's real size.
  if (h.blockStart > view.fileSize || h.blockSize > view.fileSize - h.blockStart) return false;
  view.block.reset(new (std::nothrow) std::uint8_t[h.blockSize]);
  view.blockBytes = view.block != nullptr ? h.blockSize : 0;
  if (view.block == nullptr) return false;
  // Needs the file, size and key set above. An empty block is accepted here, but every later
  // lookup in it fails its range check.
  return ReadArchiveBytes(view, h.blockStart, view.block.get(), h.blockSize);
}

namespace {

// A bounds-checked look at the header block.
struct Block {
  // Borrowed from the ArchiveView, which must outlive this.
  const std::uint8_t* bytes;
  std::size_t size;
  bool Has(std::uint64_t offset, std::uint64_t length) const { return offset <= size && length <= size - offset; }
  // Neither reader checks its range: call Has for the bytes first.
  std::uint32_t U32(std::uint64_t offset) const { return LoadLeU32(bytes + offset); }
  std::uint16_t U16(std::uint64_t offset) const { return LoadLeU16(bytes + offset); }
};

// The fields the reader uses; bytes 8 to 31 of the record are skipped. dataOffset has two
// meanings: for a file it counts from dataStart, for a folder it is the offset of its record in
// the directory table.
struct Entry {
  std::uint32_t nameOffset, attributes, dataOffset, dataSize, packedSize;
};

bool ReadEntry(const ArchiveView& view, const Block& b, std::uint64_t entryOffset, Entry& e) {
  // Added in 64 bits, so two large 32-bit offsets cannot wrap round to a place inside the block.
  const std::uint64_t at = static_cast<std::uint64_t>(view.header.entryTableOffset) + entryOffset;
  const int size = ArchiveEntryBytes(view.header.version);
  if (!b.Has(at, static_cast<std::uint64_t>(size))) return false;
  e.nameOffset = b.U32(at);
  e.attributes = b.U32(at + 4);
  e.dataOffset = b.U32(at + 32);
  e.dataSize = b.U32(at + 36);
  // Records before version 2 are 40 bytes long, so offset 40 would already be the next entry.
  // Their files count as stored unpacked.
  e.packedSize = view.header.version >= 2 ? b.U32(at + 40) : kArchiveNone;
  return true;
}

struct Directory {
  std::uint32_t entryOffset, parentOffset, entryCount, firstEntryOffset;
};

bool ReadDirectory(const ArchiveView& view, const Block& b, std::uint64_t dirOffset, Directory& d) {
  const std::uint64_t at = static_cast<std::uint64_t>(view.header.directoryTableOffset) + dirOffset;
  if (!b.Has(at, kArchiveDirectoryBytes)) return false;
  d.entryOffset = b.U32(at);
  d.parentOffset = b.U32(at + 4);
  d.entryCount = b.U32(at + 8);
  d.firstEntryOffset = b.U32(at + 12);
  // More entries than the block can hold cannot be real.
  const std::uint64_t size = static_cast<std::uint64_t>(ArchiveEntryBytes(view.header.version));
  // Keeps a false count from driving a long loop: a 4400-byte block with 44-byte entries allows at
  // most 100.
  return d.entryCount <= b.size / size;
}

// The entry's name record, checked to lie inside the block.
bool NameMatches(const Block& b, std::uint32_t nameOffset, const std::uint8_t* packed, int units,
                 std::uint16_t checkSum) {
  if (!b.Has(nameOffset, 4)) return false;
  const std::uint16_t storedUnits = b.U16(nameOffset);
  // The count must match before the comparison below, which reads as many bytes as the searched
  // name has.
  if (storedUnits != units || b.U16(nameOffset + 2) != checkSum) return false;
  if (!b.Has(static_cast<std::uint64_t>(nameOffset) + 4, static_cast<std::uint64_t>(units) * 4)) return false;
  return std::memcmp(b.bytes + nameOffset + 4, packed, static_cast<std::size_t>(units) * 4) == 0;
}

// Searches one folder for an entry of the given kind. Returns true and the entry when found.
bool FindInDirectory(const ArchiveView& view, const Block& b, const Directory& d, const char* name,
                     std::size_t length, bool wantFolder, Entry& found) {
  // Takes names of up to 1023 bytes; a longer one counts as not found.
  std::uint8_t packed[1024];
  const int units = PackArchiveName(name, length, packed, sizeof packed);
  if (units < 0) return false;
  const std::uint16_t sum = ArchiveNameCheckSum(packed, units);
  const std::uint64_t step = static_cast<std::uint64_t>(ArchiveEntryBytes(view.header.version));
  for (std::uint32_t i = 0; i < d.entryCount; ++i) {
    Entry e;
    if (!ReadEntry(view, b, d.firstEntryOffset + i * step, e)) return false;
    const bool isFolder = (e.attributes & kArchiveFolderAttribute) != 0;
    // A file and a folder may share a name, so the kind is compared as well.
    if (isFolder != wantFolder) continue;
    if (NameMatches(b, e.nameOffset, packed, units, sum)) {
      found = e;
      return true;
    }
  }
  return false;
}

}  // namespace

bool FindArchiveFile(const ArchiveView& view, const char* const* components, const std::size_t* lengths, int count,
                     ArchiveFileInfo& info) {
  if (count < 1) return false;
  const Block b{view.block.get(), view.blockBytes};
  Directory dir;
  // The record at offset 0 is the root folder.
  if (!ReadDirectory(view, b, 0, dir)) return false;
  // Each step goes down by one named component, so a folder record that points back up cannot loop.
  for (int i = 0; i + 1 < count; ++i) {
    Entry folder;
    if (!FindInDirectory(view, b, dir, components[i], lengths[i], true, folder)) return false;
    if (!ReadDirectory(view, b, folder.dataOffset, dir)) return false;
  }
  Entry file;
  if (!FindInDirectory(view, b, dir, components[count - 1], lengths[count - 1], false, file)) return false;
  info.dataPosition = static_cast<std::uint64_t>(view.header.dataStart) + file.dataOffset;
  info.dataSize = file.dataSize;
  info.packedSize = file.packedSize;
  const std::uint64_t stored = info.packedSize == kArchiveNone ? info.dataSize : info.packedSize;
  return info.dataPosition <= view.fileSize && stored <= view.fileSize - info.dataPosition;
}

// Whether the entry's claims can be honest: its bytes lie in the file, and a packed stream can fill what it
// claims. Checked before anything is allocated for it.
static bool PlausibleFile(const ArchiveView& view, const ArchiveFileInfo& info) {
  const std::uint64_t stored = info.packedSize == kArchiveNone ? info.dataSize : info.packedSize;
  // Checked again although FindArchiveFile did so, because ListArchive hands out entries whose
  // ranges it has not checked.
  if (info.dataPosition > view.fileSize || stored > view.fileSize - info.dataPosition) return false;
  if (info.packedSize == kArchiveNone) return true;
  if (info.packedSize < kPackedStreamHeaderBytes) return false;
  // Each reference of at least 3 code bytes makes at most 8195 bytes: a larger claim cannot be honest.
  const std::uint64_t codeBytes = info.packedSize - kPackedStreamHeaderBytes;
  // 2732 is 8195 / 3 rounded up. A 109-byte stream has 100 code bytes and may claim at most 273200
  // bytes.
  return info.dataSize <= codeBytes * 2732u;
}

// out may be partly written when this returns false, so its contents count only on true.
bool ReadArchiveFileInto(const ArchiveView& view, const ArchiveFileInfo& info, std::uint8_t* out) {
  if (!PlausibleFile(view, info)) return false;
  if (info.packedSize == kArchiveNone) return ReadArchiveBytes(view, info.dataPosition, out, info.dataSize);
  const std::unique_ptr<std::uint8_t[]> stream(new (std::nothrow) std::uint8_t[info.packedSize]);
  if (stream == nullptr || !ReadArchiveBytes(view, info.dataPosition, stream.get(), info.packedSize)) return false;
  if (LoadLeU32(stream.get()) != info.dataSize || LoadLeU32(stream.get() + 4) != info.packedSize) return false;
  return UnpackArchiveStream(stream.get() + kPackedStreamHeaderBytes, info.packedSize - kPackedStreamHeaderBytes,
                             stream[8], out, info.dataSize);
}

bool ReadArchiveFile(const ArchiveView& view, const ArchiveFileInfo& info, std::vector<std::uint8_t>& out) {
  // Nothing is allocated for bytes the file does not have.
  if (!PlausibleFile(view, info)) return false;
  // Unlike ReadArchiveFileInto, this can throw when memory runs out. After a failed read the
  // vector keeps its new size.
  out.resize(info.dataSize);
  return ReadArchiveFileInto(view, info, out.data());
}

namespace {

// One state is shared by the whole recursion. Each level adds its component to path and cuts it
// off again, so a visitor must copy the path if it wants to keep it.
struct ListState {
  const ArchiveView& view;
  const Block& b;
  ArchiveVisitor visit;
  void* context;
  std::vector<bool> listed;  // by directory record: a folder listed twice means the records loop
  char path[4096];
};

bool ListDirectory(ListState& st, std::uint64_t dirOffset, std::size_t pathLength, int depth) {
  if (depth > 64) return false;  // folders deeper than any real tree
  const std::uint64_t record = dirOffset / kArchiveDirectoryBytes;
  // Marks are never cleared, so a folder reached from two different parents is refused as well as
  // a true loop.
  if (dirOffset % kArchiveDirectoryBytes != 0 || record >= st.listed.size() || st.listed[record]) return false;
  st.listed[record] = true;
  Directory d;
  if (!ReadDirectory(st.view, st.b, dirOffset, d)) return false;
  const std::uint64_t step = static_cast<std::uint64_t>(ArchiveEntryBytes(st.view.header.version));
  for (std::uint32_t i = 0; i < d.entryCount; ++i) {
    Entry e;
    if (!ReadEntry(st.view, st.b, d.firstEntryOffset + i * step, e)) return false;
    if (!st.b.Has(e.nameOffset, 4)) return false;
    const std::uint64_t units = st.b.U16(e.nameOffset);
    // A second copy of the name follows the packed one, and paths are built from it. With 2 units
    // it starts 12 bytes into the record.
    const std::uint64_t stored = static_cast<std::uint64_t>(e.nameOffset) + 4 + units * 4;
    if (!st.b.Has(stored, units * 4)) return false;
    const char* name = reinterpret_cast<const char*>(st.b.bytes + stored);
    // Bounded by the field's length, since the stored name need not end in a zero byte.
    const std::size_t nameLength = strnlen(name, static_cast<std::size_t>(units * 4));
    // The 2 leaves room for the separator and the closing zero.
    if (pathLength + nameLength + 2 > sizeof st.path) return false;
    std::size_t length = pathLength;
    if (length > 0) st.path[length++] = '\\';
    std::memcpy(st.path + length, name, nameLength);
    length += nameLength;
    st.path[length] = '\0';
    if (e.attributes & kArchiveFolderAttribute) {
      if (!ListDirectory(st, e.dataOffset, length, depth + 1)) return false;
    } else {
      ArchiveFileInfo info{static_cast<std::uint64_t>(st.view.header.dataStart) + e.dataOffset, e.dataSize,
                           e.packedSize};
      // Files are reported as they are met, so a listing that ends in false may already have
      // called visit.
      st.visit(st.context, st.path, info);
    }
    st.path[pathLength] = '\0';
  }
  return true;
}

}  // namespace

bool ListArchive(const ArchiveView& view, ArchiveVisitor visit, void* context) {
  const Block b{view.block.get(), view.blockBytes};
  // One mark for each directory record the block could hold, rounded up.
  ListState st{view, b, visit, context, std::vector<bool>(view.blockBytes / kArchiveDirectoryBytes + 1), {}};
  return ListDirectory(st, 0, 0, 0);
}

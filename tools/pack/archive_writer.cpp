// Archive writer: folders breadth first, each folder's entries side by side, data first and the header
// block last, so the reader can keep the block in memory while it streams the data.
#include "tools/pack/archive_writer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/little_endian.h"
#include "common/text_encoding.h"

namespace fs = std::filesystem;

namespace {

// A folder waiting for its directory record. Both positions are byte offsets, not pointers,
// because the tables they refer to move in memory as they grow: entryOffset counts within the
// entry table, parentOffset within the directory table.
struct PendingFolder {
  fs::path path;
  std::uint32_t entryOffset;  // the folder's own entry
  std::uint32_t parentOffset;
};

// Overwrites four bytes in place and does not grow the vector, so the caller must have resized it
// to at least at + 4.
void Put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t value) {
  StoreLe32(v.data() + at, static_cast<std::int32_t>(value));
}

// Appends one name record and returns its position in the name table through `offset`. The record
// holds the unit count, a checksum, the packed name and the name as given, both names taking 4
// bytes per unit. With 2 units that is 4 + 16 = 20 bytes, with the packed name at 4 and the plain
// one at 12. On failure `names` is left unchanged.
bool AddName(std::vector<std::uint8_t>& names, const std::string& utf8, std::uint32_t& offset, std::string& error) {
  char sjis[1024];
  const int n = utf8.empty() ? 0 : Utf8ToShiftJis(utf8.c_str(), sjis, sizeof sjis);
  if (n < 0) {
    error = "name cannot be stored in Shift-JIS: " + utf8;
    return false;
  }
  std::uint8_t packed[1024];
  const int units = PackArchiveName(sjis, static_cast<std::size_t>(n), packed, sizeof packed);
  if (units < 0) {
    error = "name too long: " + utf8;
    return false;
  }
  offset = static_cast<std::uint32_t>(names.size());
  const std::size_t at = names.size();
  names.resize(at + 4 + 8 * static_cast<std::size_t>(units), 0);
  StoreLeU16(names.data() + at, static_cast<std::uint16_t>(units));
  StoreLeU16(names.data() + at + 2, ArchiveNameCheckSum(packed, units));
  std::memcpy(names.data() + at + 4, packed, 4 * static_cast<std::size_t>(units));
  // Only the n real bytes are copied; the zeros from the resize pad the rest of the field.
  std::memcpy(names.data() + at + 4 + 4 * static_cast<std::size_t>(units), sjis, static_cast<std::size_t>(n));
  return true;
}

}  // namespace

// Builds names, entries, directory records and file data in separate buffers, so each stored
// offset counts from the start of its own buffer, and joins them only at the end. Until then `out`
// is not touched, so a failure leaves it as it was.
bool BuildArchive(const std::string& folder, const std::uint8_t key[kArchiveKeyBytes], std::vector<std::uint8_t>& out,
                  std::string& error) {
  constexpr int kVersion = 3;
  const std::uint32_t entryBytes = static_cast<std::uint32_t>(ArchiveEntryBytes(kVersion));
  std::vector<std::uint8_t> names, entries, dirs;
  std::vector<std::uint8_t> data;

  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    error = "not a folder: " + folder;
    return false;
  }
  // The root's own entry comes first; its name is empty.
  std::uint32_t rootName = 0;
  if (!AddName(names, "", rootName, error)) return false;
  entries.resize(entryBytes, 0);
  Put32(entries, 0, rootName);
  Put32(entries, 4, kArchiveFolderAttribute);
  Put32(entries, 40, kArchiveNone);

  std::vector<PendingFolder> queue{{fs::path(folder), 0, kArchiveNone}};
  // The queue grows while it is walked, which is what gives the breadth-first order. The loop
  // therefore goes by index and copies the item, as push_back may move the elements.
  for (std::size_t q = 0; q < queue.size(); ++q) {
    const PendingFolder folderNow = queue[q];
    const std::uint32_t dirOffset = static_cast<std::uint32_t>(dirs.size());
    // The folder's entry points at its directory record.
    Put32(entries, folderNow.entryOffset + 32, dirOffset);

    std::vector<fs::directory_entry> children;
    for (const auto& e : fs::directory_iterator(folderNow.path, ec)) children.push_back(e);
    if (ec) {
      error = "cannot read folder: " + folderNow.path.string();
      return false;
    }
    // A directory iterator promises no order; sorting gives the same folder the same entry order
    // on every run.
    std::sort(children.begin(), children.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });

    // Taken before the table grows, so it is the offset of the first child. All children are
    // reserved at once and stay adjacent, which lets the record describe them by count and first
    // offset alone. An empty folder gets count 0.
    const std::uint32_t first = static_cast<std::uint32_t>(entries.size());
    dirs.resize(dirs.size() + kArchiveDirectoryBytes, 0);
    Put32(dirs, dirOffset, folderNow.entryOffset);
    Put32(dirs, dirOffset + 4, folderNow.parentOffset);
    Put32(dirs, dirOffset + 8, static_cast<std::uint32_t>(children.size()));
    Put32(dirs, dirOffset + 12, first);
    entries.resize(entries.size() + children.size() * entryBytes, 0);

    for (std::size_t i = 0; i < children.size(); ++i) {
      const fs::directory_entry& child = children[i];
      const std::uint32_t at = first + static_cast<std::uint32_t>(i) * entryBytes;
      std::uint32_t nameOffset = 0;
      if (!AddName(names, child.path().filename().string(), nameOffset, error)) return false;
      Put32(entries, at, nameOffset);
      if (child.is_directory()) {
        Put32(entries, at + 4, kArchiveFolderAttribute);
        Put32(entries, at + 40, kArchiveNone);
        // The child's entry still lacks its directory offset at +32; that is filled in when the
        // queue reaches it.
        queue.push_back({child.path(), at, dirOffset});
        continue;
      }
      std::ifstream in(child.path(), std::ios::binary);
      std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // The iterators read the buffer directly and do not change the stream's state, so a file
      // that failed to open is neither good nor at its end here.
      if (!in.good() && !in.eof()) {
        error = "cannot read file: " + child.path().string();
        return false;
      }
      const std::vector<std::uint8_t> packed = PackArchiveStream(bytes.data(), bytes.size());
      // Packing must win outright. A 100-byte file that packs to 99 is stored packed with 99 at
      // +40; one that packs to 100 is stored as it is with kArchiveNone there, and so is an empty
      // file.
      const bool usePacked = packed.size() < bytes.size();
      const std::vector<std::uint8_t>& stored = usePacked ? packed : bytes;
      // Offsets are 32 bits wide. Stopping the data at 0xF0000000 bytes leaves 256 MiB of that
      // range for the header and the tables behind it.
      if (data.size() + stored.size() > 0xF0000000u) {
        error = "archive over 4 GiB";
        return false;
      }
      Put32(entries, at + 4, 0x20);  // an ordinary file
      Put32(entries, at + 32, static_cast<std::uint32_t>(data.size()));
      Put32(entries, at + 36, static_cast<std::uint32_t>(bytes.size()));
      Put32(entries, at + 40, usePacked ? static_cast<std::uint32_t>(packed.size()) : kArchiveNone);
      data.insert(data.end(), stored.begin(), stored.end());
    }
  }

  ArchiveHeader h{};
  h.signature = kArchiveSignature;
  h.version = kVersion;
  h.dataStart = kArchiveHeaderBytes;
  // The block is names, entries and directories, in that order, and the table offsets count from
  // its start. With 100, 200 and 32 bytes they are 100 and 300, and the block size is 332. The
  // insertions below must keep this order.
  h.blockStart = static_cast<std::uint32_t>(kArchiveHeaderBytes + data.size());
  h.entryTableOffset = static_cast<std::uint32_t>(names.size());
  h.directoryTableOffset = static_cast<std::uint32_t>(names.size() + entries.size());
  h.blockSize = static_cast<std::uint32_t>(names.size() + entries.size() + dirs.size());

  out.assign(kArchiveHeaderBytes, 0);
  EncodeArchiveHeader(h, out.data());
  out.insert(out.end(), data.begin(), data.end());
  out.insert(out.end(), names.begin(), names.end());
  out.insert(out.end(), entries.begin(), entries.end());
  out.insert(out.end(), dirs.begin(), dirs.end());
  // Runs over the whole archive, header included, so it has to come after the last byte is in
  // place.
  ScrambleArchiveBytes(out.data(), out.size(), 0, key);
  return true;
}

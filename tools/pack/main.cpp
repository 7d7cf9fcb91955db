// nubera-pack: makes, lists and extracts asset archives.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/archive.h"
#include "common/text_encoding.h"
#include "tools/pack/archive_writer.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: nubera-pack create FOLDER ARCHIVE [--fallback-key]\n"
               "       nubera-pack list ARCHIVE\n"
               "       nubera-pack extract ARCHIVE INNER-PATH OUT-FILE\n");
  return 2;
}

// Builds the whole archive in memory, writes it to a .part file beside the target and then renames
// it, so a failed build or write leaves an existing archive alone.
int Create(const char* folder, const char* archive, bool fallback) {
  std::uint8_t key[kArchiveKeyBytes];
  if (fallback) FallbackArchiveKey(key);
  else DefaultArchiveKey(key);
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!BuildArchive(folder, key, bytes, error)) {
    std::fprintf(stderr, "nubera-pack: %s\n", error.c_str());
    return 1;
  }
  const std::string temp = std::string(archive) + ".part";
  std::ofstream out(temp, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the last buffered bytes, so it must come before the test for a late write
  // error to be noticed.
  out.close();
  if (!out || std::rename(temp.c_str(), archive) != 0) {
    std::remove(temp.c_str());
    std::fprintf(stderr, "nubera-pack: cannot write %s\n", archive);
    return 1;
  }
  return 0;
}

// On success the file stays open for reading through the view, and the caller must close
// view.file. On failure it is closed here, and a missing file gives the same message as a wrong
// format.
bool OpenView(const char* archive, ArchiveView& view) {
  std::FILE* f = std::fopen(archive, "rb");
  if (f == nullptr || !OpenArchiveView(f, view)) {
    if (f != nullptr) std::fclose(f);
    std::fprintf(stderr, "nubera-pack: not an archive: %s\n", archive);
    return false;
  }
  return true;
}

// Called by ListArchive for its entries. A path that cannot be turned into UTF-8 is shown as "?",
// so its sizes still appear in the list.
void PrintEntry(void*, const char* sjisPath, const ArchiveFileInfo& info) {
  char utf8[4096];
  if (ShiftJisToUtf8(sjisPath, std::strlen(sjisPath), utf8, sizeof utf8) < 0) std::snprintf(utf8, sizeof utf8, "?");
  // kArchiveNone marks a file kept unpacked, as BuildArchive writes it.
  if (info.packedSize == kArchiveNone) {
    std::printf("%10u %10s  %s\n", info.dataSize, "stored", utf8);
  } else {
    std::printf("%10u %10u  %s\n", info.dataSize, info.packedSize, utf8);
  }
}

int List(const char* archive) {
  ArchiveView view;
  if (!OpenView(archive, view)) return 1;
  const bool ok = ListArchive(view, PrintEntry, nullptr);
  std::fclose(view.file);
  return ok ? 0 : 1;
}

int Extract(const char* archive, const char* inner, const char* outPath) {
  ArchiveView view;
  if (!OpenView(archive, view)) return 1;
  std::vector<std::string> parts;
  std::string part;
  // The loop has no end condition because the terminating zero must first act as a separator, or
  // the last part would be lost. Empty parts are dropped, so "/a//b" gives a and b.
  for (const char* p = inner;; ++p) {
    // The split is done on the UTF-8 text, before conversion: in Shift-JIS the second byte of a
    // character can equal a backslash, and splitting there would cut the character in two.
    if (*p == '/' || *p == '\\' || *p == '\0') {
      if (!part.empty()) {
        char sjis[1024];
        const int n = Utf8ToShiftJis(part.c_str(), sjis, sizeof sjis);
        if (n < 0) return 1;
        parts.emplace_back(sjis, static_cast<std::size_t>(n));
      }
      part.clear();
      if (*p == '\0') break;
    } else {
      part += *p;
    }
  }
  // These pointers refer to the strings in `parts`, which must not change until the lookup is
  // done.
  std::vector<const char*> names;
  std::vector<std::size_t> lengths;
  for (const std::string& s : parts) {
    names.push_back(s.data());
    lengths.push_back(s.size());
  }
  ArchiveFileInfo info;
  std::vector<std::uint8_t> bytes;
  const bool found = FindArchiveFile(view, names.data(), lengths.data(), static_cast<int>(names.size()), info) &&
                     ReadArchiveFile(view, info, bytes);
  std::fclose(view.file);
  if (!found) {
    std::fprintf(stderr, "nubera-pack: %s is not in %s\n", inner, archive);
    return 1;
  }
  // Opened only once the content has been read, so a failed lookup does not empty an existing
  // output file.
  std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : 1;
}

}  // namespace

// Each command needs its exact argument count; anything else ends in Usage and exit code 2. For
// create, a fifth argument is accepted only if it is --fallback-key.
int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "create") == 0) {
    const bool fallback = argc == 5 && std::strcmp(argv[4], "--fallback-key") == 0;
    if (argc > 5 || (argc == 5 && !fallback)) return Usage();
    return Create(argv[2], argv[3], fallback);
  }
  if (argc == 3 && std::strcmp(argv[1], "list") == 0) return List(argv[2]);
  if (argc == 5 && std::strcmp(argv[1], "extract") == 0) return Extract(argv[2], argv[3], argv[4]);
  return Usage();
}

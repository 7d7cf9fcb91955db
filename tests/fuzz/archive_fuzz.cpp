// libFuzzer target: any bytes as an archive file, then a lookup and a full read of what it claims to hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (f == nullptr) return 0;
  ArchiveView view{};
  if (OpenArchiveView(f, view)) {
    const char* names[] = {"IMAGE", "haikei01.png"};
    const std::size_t lengths[] = {5, 12};
    ArchiveFileInfo info;
    std::vector<std::uint8_t> bytes;
    for (int count = 1; count <= 2; ++count) {
      if (FindArchiveFile(view, names + 2 - count, lengths + 2 - count, count, info)) ReadArchiveFile(view, info, bytes);
    }
    ListArchive(
        view,
        [](void* ctx, const char*, const ArchiveFileInfo& i) {
          std::vector<std::uint8_t> out;
          ReadArchiveFile(*static_cast<ArchiveView*>(ctx), i, out);
        },
        &view);
  }
  std::fclose(f);
  // The same bytes as the codes of a packed stream.
  if (size > 2) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(data[0]) * 64);
    UnpackArchiveStream(data + 2, size - 2, data[1], out.data(), out.size());
  }
  return 0;
}

// nubera-icon-array: writes the programs' window icons as C++ arrays at build time, so each program hands its
// icon to the platform as plain pixels and carries none of the drawing code.
// Usage: nubera-icon-array OUT.cpp
#include <cstdint>
#include <cstdio>

#include "assets/icons.h"
#include "assets/program_icons.h"

namespace {

std::uint32_t g_pixels[kProgramIconSize * kProgramIconSize];

void WriteArray(std::FILE* out, const char* name, void (*draw)(std::uint32_t*, int)) {
  draw(g_pixels, kProgramIconSize);
  std::fprintf(out, "\nconst std::uint32_t %s[kProgramIconSize * kProgramIconSize] = {", name);
  for (int i = 0; i < kProgramIconSize * kProgramIconSize; ++i) {
    std::fprintf(out, "%s0x%08Xu,", i % 8 == 0 ? "\n    " : " ", static_cast<unsigned>(g_pixels[i]));
  }
  std::fputs("\n};\n", out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.cpp\n", argv[0]);
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fputs("// Made by nubera-icon-array from assets/icons.cpp at build time.\n"
             "#include \"assets/program_icons.h\"\n",
             out);
  WriteArray(out, "kGameIconPixels", DrawGameIcon);
  WriteArray(out, "kEditorIconPixels", DrawEditorIcon);
  const bool written = std::ferror(out) == 0;
  if (std::fclose(out) != 0 || !written) {
    std::fprintf(stderr, "%s: cannot write\n", argv[1]);
    return 1;
  }
  return 0;
}

// nubera-assetgen: writes every picture, sound and piece of music of both programs, the icons and a contact sheet.
// Usage: nubera-assetgen <image-pack folder> <icon folder> <contact sheet file>
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "assets/icons.h"
#include "assets/midi.h"
#include "assets/pictures.h"
#include "assets/synth.h"

namespace fs = std::filesystem;

namespace {

// Copies the canvas pixel by pixel into a surface whose bytes lie in memory as R, G, B, A, so the
// row can be filled by plain byte index on any machine. Only a failed write prints a message; main
// folds the result into its exit code.
bool SavePng(const art::Canvas& c, const fs::path& path) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.Width(), c.Height(), 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  for (int y = 0; y < c.Height(); ++y) {
    // Rows are found through pitch, the surface's own byte count per row, because SDL may pad a
    // row beyond width * 4.
    auto* row = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < c.Width(); ++x) {
      art::Rgba p = c.Get(x, y);
      if (p.a == 0) p = art::kClear;  // fully transparent pixels are black too, for colour-key drawing
      row[x * 4] = p.r; row[x * 4 + 1] = p.g; row[x * 4 + 2] = p.b; row[x * 4 + 3] = p.a;
    }
  }
  const bool ok = IMG_SavePNG(s, path.string().c_str()) == 0;
  SDL_FreeSurface(s);
  if (!ok) std::fprintf(stderr, "nubera-assetgen: cannot write %s: %s\n", path.string().c_str(), IMG_GetError());
  return ok;
}

bool SaveBytes(const std::vector<std::uint8_t>& bytes, const fs::path& path) {
  // A failed open leaves the stream in a failed state and the write then does nothing, so the one
  // test below reports both cases.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::fprintf(stderr, "nubera-assetgen: cannot write %s\n", path.string().c_str());
  return static_cast<bool>(out);
}

// Lets `draw` fill a size by size array of 0xAARRGGBB values, row by row, and unpacks it into a
// canvas. For example 0xFF102030 becomes r 0x10, g 0x20, b 0x30, a 0xFF, and at size 16 index 17
// lands on x 1, y 1.
art::Canvas Icon(void (*draw)(std::uint32_t*, int), int size) {
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(size) * size);
  draw(argb.data(), size);
  art::Canvas c(size, size);
  for (int i = 0; i < size * size; ++i) {
    const std::uint32_t v = argb[i];
    c.Set(i % size, i / size, art::Rgba{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                                        static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 24)});
  }
  return c;
}

// Every picture at 1:1 on a checkerboard (so transparency shows), in a grid, for looking at them all at once.
art::Canvas ContactSheet(const std::vector<std::pair<std::string, art::Canvas>>& pictures) {
  // A picture starts 10 pixels right of and 24 below its cell's corner, so up to 810 x 806 pixels
  // fit before it runs into the next cell. The label sits in the strip above it.
  const int cellW = 820, cellH = 830, columns = 4;
  // Rounds up so that a partly filled last row is still counted: 34 pictures give (34 + 3) / 4 = 9
  // rows.
  const int rows = static_cast<int>((pictures.size() + columns - 1) / columns);
  art::Canvas sheet(columns * cellW, rows * cellH, art::Opaque(40, 40, 48));
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const int x0 = static_cast<int>(i % columns) * cellW + 10, y0 = static_cast<int>(i / columns) * cellH + 24;
    const art::Canvas& p = pictures[i].second;
    // The checkerboard of 8-pixel squares covers just the picture's own area and has to be laid
    // down before the Blit, which draws over it.
    for (int y = 0; y < p.Height(); ++y)
      for (int x = 0; x < p.Width(); ++x)
        sheet.Set(x0 + x, y0 + y, ((x / 8 + y / 8) % 2) ? art::Opaque(150, 150, 160) : art::Opaque(110, 110, 120));
    sheet.Blit(p, x0, y0);
    art::DrawText(sheet, x0, y0 - 20, pictures[i].first, 16, art::kPaper);
  }
  return sheet;
}

}  // namespace

// Exit code 2 means wrong arguments, 1 a missing font or at least one file that could not be
// written, 0 success.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: nubera-assetgen <image-pack folder> <icon folder> <contact sheet file>\n");
    return 2;
  }
  const fs::path pack = fs::u8path(argv[1]), icons = fs::u8path(argv[2]), contact = fs::u8path(argv[3]);
  // Folder errors are not tested here. A folder that already exists is no error, and one that
  // could not be made shows up when the first file in it fails to save.
  std::error_code ec;
  fs::create_directories(pack, ec);
  fs::create_directories(icons, ec);
  // Text must be ready before ContactSheet draws its labels. Checking it this early also means a
  // missing font ends the run before any picture is written.
  if (!art::InitText()) {
    std::fprintf(stderr, "nubera-assetgen: no Japanese gothic font found (install fonts-ipafont-gothic)\n");
    return 1;
  }

  // The pictures stay in memory after saving because the contact sheet shows them again, in the
  // order of this list.
  std::vector<std::pair<std::string, art::Canvas>> pictures = {
      {"haikei01.png", art::MakeTitleBackground()},    {"haikei02.png", art::MakeSelectBackground()},
      {"haikei03.png", art::MakeEntryBackground()},
  };
  // The name has a fixed 0 before the number, which suits the single digits 1 to 7: senntou01.png
  // to senntou07.png.
  for (int s = 1; s <= 7; ++s) pictures.push_back({"senntou0" + std::to_string(s) + ".png", art::MakeStageBackground(s)});
  pictures.push_back({"aitemu01.png", art::MakeTitlePicture()});
  pictures.push_back({"aitemu02.png", art::MakeBallSheet()});
  pictures.push_back({"waku01.png", art::MakeSelectRing()});
  pictures.push_back({"burokku01.png", art::MakeTileSheet()});
  pictures.push_back({"zibunn.png", art::MakePaddleSheet()});
  pictures.push_back({"kuria.png", art::MakeEndPictures()});
  pictures.push_back({"edhaikei01.png", art::MakeEditorBackground()});

  // The pictures with words again in English, same names, in en/; the programs fall back to the Japanese
  // picture for any name missing there.
  const art::Wording en = art::Wording::kEnglish;
  // A name listed here must match its counterpart above exactly, since the file name is what links
  // the two. The ball, ring, tile and paddle pictures have no entry.
  std::vector<std::pair<std::string, art::Canvas>> english = {
      {"haikei01.png", art::MakeTitleBackground(en)},    {"haikei02.png", art::MakeSelectBackground(en)},
      {"haikei03.png", art::MakeEntryBackground(en)},
  };
  for (int s = 1; s <= 7; ++s) english.push_back({"senntou0" + std::to_string(s) + ".png", art::MakeStageBackground(s, en)});
  english.push_back({"aitemu01.png", art::MakeTitlePicture(en)});
  english.push_back({"kuria.png", art::MakeEndPictures(en)});
  english.push_back({"edhaikei01.png", art::MakeEditorBackground(en)});
  fs::create_directories(pack / "en", ec);

  // `ok &= f()` calls f even when ok is already false, unlike `ok = ok && f()`, so one failed file
  // does not keep the rest from being written.
  bool ok = true;
  for (const auto& [name, canvas] : pictures) ok &= SavePng(canvas, pack / name);
  for (const auto& [name, canvas] : english) ok &= SavePng(canvas, pack / "en" / name);

  const std::pair<const char*, audio::Buffer> sounds[] = {
      {"kidou.wav", audio::MakeStartupJingle()},         {"koukaonn01.wav", audio::MakeBounceSound()},
      {"koukaonn02.wav", audio::MakeStageStartSound()},  {"koukaonn04.wav", audio::MakeBreakSound()},
      {"koukaonn05.wav", audio::MakeClearSound()},       {"koukaonn06.wav", audio::MakeTitleConfirmSound()},
  };
  for (const auto& [name, buffer] : sounds) ok &= SaveBytes(audio::EncodeWav(buffer), pack / name);
  ok &= SaveBytes(music::EncodeMidi(music::MakeSelectMusic()), pack / "onngaku01.mid");

  std::vector<std::pair<std::string, art::Canvas>> iconPictures;
  // Each size is drawn afresh by the icon functions instead of being scaled from a larger one.
  // Sizes 32 and 256 are also kept for the contact sheet.
  for (int size : {16, 32, 48, 64, 128, 256}) {
    art::Canvas game = Icon(DrawGameIcon, size), editor = Icon(DrawEditorIcon, size);
    ok &= SavePng(game, icons / ("nubera-shooter-" + std::to_string(size) + ".png"));
    ok &= SavePng(editor, icons / ("nubera-editor-" + std::to_string(size) + ".png"));
    if (size == 256 || size == 32) {
      iconPictures.push_back({"icon " + std::to_string(size), game});
      iconPictures.push_back({"editor icon " + std::to_string(size), editor});
    }
  }
  // The canvases are moved out, so this must come after the English files are saved. The en/
  // prefix tells their labels apart from the Japanese pictures of the same name.
  for (auto& [name, canvas] : english) pictures.push_back({"en/" + name, std::move(canvas)});
  pictures.insert(pictures.end(), iconPictures.begin(), iconPictures.end());
  // The sheet needs the complete list and working text, hence its place after the insertions and
  // before QuitText.
  ok &= SavePng(ContactSheet(pictures), contact);
  art::QuitText();
  return ok ? 0 : 1;
}

// Stage file record: encoding, partial reads and the game's transposing copy.
#include "common/stage_file.h"

#include <cstdio>
#include <cstring>

#include "common/binary_file.h"
#include "common/little_endian.h"

// Converts between the in-memory stage record and its 1452-byte file image, and reads, writes and
// copies records. EncodeStageFile fixes the layout and OverlayStageFile reads it back at the same
// offsets, so the two must change together. ReadStageFile and WriteStageFile add the file access
// around them.
void SetAllCellsEmpty(EditorStageFile& record) {
  for (TileCode& cell : record.cells) cell = kTileEmpty;
}

void EncodeStageFile(const EditorStageFile& record, std::uint8_t out[kStageFileBytes]) {
  for (int i = 0; i < kGridCells; ++i) StoreLe32(out + 4 * i, record.cells[i]);
  StoreLe32(out + 4 * kGridCells, record.ballSpeed);
  StoreLe32(out + 4 * kGridCells + 4, record.paddleIndex);
}

void OverlayStageFile(EditorStageFile& record, const std::uint8_t* bytes, std::size_t size) {
  if (size > static_cast<std::size_t>(kStageFileBytes)) size = kStageFileBytes;
  std::uint8_t image[kStageFileBytes];
  // Starting from the record's own bytes is what keeps the part a short file does not reach: 1448
  // bytes replace the 361 cells and ballSpeed, and paddleIndex stays as it was.
  EncodeStageFile(record, image);
  std::memcpy(image, bytes, size);
  for (int i = 0; i < kGridCells; ++i) record.cells[i] = LoadLe32(image + 4 * i);
  record.ballSpeed = LoadLe32(image + 4 * kGridCells);
  record.paddleIndex = LoadLe32(image + 4 * kGridCells + 4);
}

bool ReadStageFile(const char* path, EditorStageFile& record) {
  std::uint8_t bytes[kStageFileBytes];
  const long got = ReadBinaryFile(path, bytes, sizeof bytes);
  if (got < 0) return false;
  OverlayStageFile(record, bytes, static_cast<std::size_t>(got));
  return true;
}

bool WriteStageFile(const char* path, const EditorStageFile& record) {
  std::uint8_t bytes[kStageFileBytes];
  EncodeStageFile(record, bytes);
  return WriteBinaryFileAtomic(path, bytes, sizeof bytes);
}

void CopyStageFileToGrid(const EditorStageFile& record, StageGrid& grid) {
  for (int row = 0; row < kGridRows; ++row) {
    for (int column = 0; column < kGridColumns; ++column) {
      // Column 2, row 3 is read from cells[19 * 2 + 3], which is cells[41].
      grid.cell[GridIndex(column, row)] = record.cells[StageFileIndex(column, row)];
    }
  }
}

bool StageNameHasSeparator(const char* name) {
  return std::strchr(name, '/') != nullptr || std::strchr(name, '\\') != nullptr;
}

bool MakeStagePath(const char* name, char* out, std::size_t outSize) {
  const int n = std::snprintf(out, outSize, "%s/%s.dat", kStageFolder, name);
  // snprintf returns the length the whole path needed, so a result of outSize or more means it was
  // cut.
  return n >= 0 && static_cast<std::size_t>(n) < outSize;
}
